#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

// The object of two tables that start-up allocates, empty, for the plug-ins.
class ContextHashTables
{
public:
    QHash<QString, QVariant> first;
    QHash<QString, QVariant> second;
};
