#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What a new application-task map changes against the stored one: the keys
// to delete and the entries to save.
class AppTaskDiff
{
public:
    AppTaskDiff(const QMap<QString, QString> &stored, const QMap<QString, QString> &received);

    // Keys of the stored map the new one lacks, once each, in key order.
    const QStringList &removedKeys() const { return m_removed; }
    // Entries of the new map that are new or whose value differs
    // (case-sensitive).
    const QMap<QString, QString> &changedEntries() const { return m_changed; }

private:
    QStringList m_removed;
    QMap<QString, QString> m_changed;
};
