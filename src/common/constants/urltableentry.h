#pragma once

#include <QString>
#include <QVector>

// One row of a keyed URL table: a name and its four URLs, indexed by
// environment kind (0 production, 1 SIT, 2 PRE, 3 PREXG).
struct UrlTableEntry
{
    QString key;
    QVector<QString> urls;
};

// Destroys the members of an entry in place, `urls` first and `key` second;
// the storage belongs to whoever holds the entry.
void destroyUrlTableEntry(UrlTableEntry *entry);
