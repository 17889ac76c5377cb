#pragma once

#include <QSqlDatabase>

// The connection to "duuInfo.db": readers and writers share the main connection
// on the thread that opened it; any other thread gets its own pooled
// connection to the same file.
class DBDuuMsg
{
public:
    // Invalid while the file is closed.
    static QSqlDatabase getDuuDB();
    static QSqlDatabase getDuuReadDB();
};
