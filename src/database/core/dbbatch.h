#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QRecursiveMutex;
class QSqlDriver;
class QSqlQuery;

// A store's batch of writes, kept whole or not at all. When wanted (and the
// driver has transactions) it begins with "BEGIN IMMEDIATE", taking the
// write lock at once: a writer waits there (up to the busy time-out) instead
// of failing half-way when two writers meet. Batches of one file in this
// process first queue on a lock of the file (again up to the time-out), so
// they take turns instead of polling SQLite's lock, where a writer may
// starve while others write.
//
// While the batch is open, a statement of its connection (through DBSql)
// that fails because of the file (locked, full, I/O; DBSql::isStorageError)
// fails the batch, and DBSql refuses the connection's later statements. A
// store records other failures it cannot accept with fail(). A failed batch,
// or one whose commit fails, is rolled back, logged at ERROR with the store,
// the table and SQLite's message, and reported (DBWriteFailure). A batch
// made inside another one on the same connection is part of it.
class DBBatch
{
public:
    // `store` names the operation in the log line and the report.
    DBBatch(const QSqlDatabase &db, const QString &store, bool wanted = true);
    // A batch still open ends as commit() ends it.
    ~DBBatch();

    DBBatch(const DBBatch &) = delete;
    DBBatch &operator=(const DBBatch &) = delete;

    bool began() const { return m_began; }
    // The connection's driver, which tells the batches of one connection apart.
    const QSqlDriver *driver() const { return m_db.driver(); }
    // False once the batch could not take the write lock, a statement
    // failed or SQLite ended the transaction by itself (after a full disk or
    // an I/O error): its owner writes nothing more.
    bool ok();
    // Names a table the batch writes, for the report of a failure of the
    // whole (its begin or its commit); its statements name theirs too.
    void addTable(const QString &table);
    // Records the batch's failure (the first one counts): it will roll back.
    void fail(const QString &table, const QSqlError &error);
    // fail() with the query's last statement and error.
    void failOn(const QSqlQuery &query);
    // fail() unless the statement succeeded; returns its success.
    bool check(bool succeeded, const QString &table, const QSqlError &error);

    // Commits a batch whose statements all succeeded; otherwise, or when the
    // commit fails, rolls it back and reports. True when its writes landed.
    bool commit();
    // Ends the batch keeping nothing, without a report.
    void rollback();
    // Runs `action` once the batch's writes have committed (at once when no
    // transaction is open); dropped when the batch rolls back.
    void afterCommit(std::function<void()> action);

    // Whether a transaction is open on the connection (SQLite's own view).
    static bool inTransaction(const QSqlDatabase &db);

    // For DBSql: whether the calling thread's open batch on `driver` has
    // failed, so that no further statement of it may run.
    static bool refuses(const QSqlDriver *driver);
    // For DBSql: a statement `sql` on `driver` failed with `error`.
    static void noteFailure(const QSqlDriver *driver, const QString &sql, const QSqlError &error);
    // For DBSql: a statement writing `table` is about to run on `driver`;
    // the open batch names its tables when it fails as a whole.
    static void noteTable(const QSqlDriver *driver, const QString &table);
    // The same with the statement's text, its table read from it.
    static void noteWrite(const QSqlDriver *driver, const QString &sql);

private:
    void end(bool keep);
    void unregister();

    QSqlDatabase m_db;
    QString m_store;
    QRecursiveMutex *m_fileLock = nullptr;
    bool m_began = false;
    bool m_registered = false;
    bool m_ended = false;
    bool m_failed = false;
    QString m_failedTable;
    // The tables its statements write, in order.
    QStringList m_tables;
    QSqlError m_error;
    std::vector<std::function<void()>> m_afterCommit;
};
