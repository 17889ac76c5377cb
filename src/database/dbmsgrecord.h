#pragma once

#include <QSqlDatabase>

// The connections to "localDataNew.db": the main connection for its readers and the
// calling thread's pooled one for its writers.
class DBMsgRecord
{
public:
    // The main connection on the thread that opened it, the caller's pooled
    // connection to the same file elsewhere; invalid while the file is closed.
    static QSqlDatabase getDB();
    // The calling thread's pooled connection.
    static QSqlDatabase getThreadDB();
};
