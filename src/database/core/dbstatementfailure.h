#pragma once

#include <QString>

class QSqlDriver;
class QSqlError;

// What a statement that failed because of its file (DBSql::isStorageError)
// means beyond its own caller. A write that ran on its own, outside any batch
// and transaction, is reported as a failed batch is (DBWriteFailure, the
// file's name in place of the store's; for a connection that is not open,
// the file it was meant for), so a single-statement update never gives up
// without a word. A file deleted or replaced under the connection
// (SQLite then refuses every write as "attempt to write a readonly
// database") has its connections reopened (DBConnectPool::reopenMovedFile).
class DBStatementFailure
{
public:
    // Whether a transaction is open on the connection (SQLite's own view).
    static bool inTransaction(const QSqlDriver *driver);
    // A statement `sql` on `driver` failed with `error`; `alone` when it ran
    // outside every batch and transaction.
    static void note(const QSqlDriver *driver, const QString &sql, const QSqlError &error,
                     bool alone);
    // Whether the file the connection has open is no longer the one its path
    // names (deleted, or another file renamed over it).
    static bool fileMoved(const QSqlDriver *driver);
};
