#pragma once

#include <QString>

class QSqlError;

// How a store reports a write that did not land (a full disk, a file still
// locked after the busy time-out, an I/O error): one ERROR line naming the
// store, the table and SQLite's message, and the same as a business error
// of the monitor, posted to the monitor's own thread. The caller's result or
// signal, where its operation has one, says it too.
class DBWriteFailure
{
public:
    static void report(const QString &store, const QString &table, const QSqlError &error);
};
