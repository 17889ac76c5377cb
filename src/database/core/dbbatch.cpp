#include "core/dbbatch.h"

#include "core/dbconnectpool.h"
#include "core/dbsql.h"
#include "core/dbwritefailure.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace {

// The batches open on the calling thread, outermost first.
thread_local std::vector<DBBatch *> openBatches;

DBBatch *openBatchOf(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    // Connections that are not open are all one (no file): a query made on
    // one gets a driver of its own from Qt, and belongs to the batch made on
    // such a connection.
    const bool closed = !driver->isOpen();
    const auto it = std::find_if(
        openBatches.begin(), openBatches.end(), [driver, closed](const DBBatch *batch) {
            return batch->driver() == driver
                || (closed && batch->driver() && !batch->driver()->isOpen());
        });
    return it == openBatches.end() ? nullptr : *it;
}

// The lock of one file's batches in this process; kept to the end.
QRecursiveMutex *fileLockOf(const QString &path)
{
    static QMutex mapLock;
    static QHash<QString, QRecursiveMutex *> *const locks = new QHash<QString, QRecursiveMutex *>;
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker locker(&mapLock);
    QRecursiveMutex *&lock = (*locks)[key];
    if (!lock)
        lock = new QRecursiveMutex;
    return lock;
}

} // namespace

DBBatch::DBBatch(const QSqlDatabase &db, const QString &store, bool wanted)
    : m_db(db)
    , m_store(store)
{
    // Part of a batch already open on the connection: that one commits.
    if (openBatchOf(m_db.driver()) || inTransaction(m_db))
        return;
    openBatches.push_back(this);
    m_registered = true;
    // Its statements fail; the store records the failures, reported whole.
    if (!m_db.isOpen())
        return;
    // Past the time-out the batch goes on to SQLite's own wait.
    QRecursiveMutex *lock = fileLockOf(m_db.databaseName());
    if (lock->tryLock(DBConnectPool::busyTimeout()))
        m_fileLock = lock;
    if (!wanted || !m_db.driver()->hasFeature(QSqlDriver::Transactions))
        return;
    const DBSql::Result begun = DBSql::run(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    m_began = begun.ok;
    if (!begun.ok)
        fail(QString(), begun.error);
}

DBBatch::~DBBatch()
{
    if (!m_ended)
        commit();
}

bool DBBatch::ok()
{
    // Statements after such an ending would each commit on their own.
    if (!m_failed && m_began && !m_ended && !inTransaction(m_db))
        fail(QString(),
             QSqlError(QStringLiteral("the transaction ended before its commit"), QString(),
                       QSqlError::TransactionError));
    return !m_failed;
}

void DBBatch::fail(const QString &table, const QSqlError &error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_failedTable = table;
    m_error = error;
}

void DBBatch::failOn(const QSqlQuery &query)
{
    fail(DBSql::writtenTable(query.lastQuery()), query.lastError());
}

bool DBBatch::check(bool succeeded, const QString &table, const QSqlError &error)
{
    if (!succeeded)
        fail(table, error);
    return succeeded;
}

bool DBBatch::commit()
{
    if (m_ended)
        return !m_failed;
    unregister();
    if (m_began && !m_failed) {
        const DBSql::Result committed = DBSql::run(m_db, QStringLiteral("COMMIT"));
        if (!committed.ok)
            fail(QString(), committed.error);
    }
    end(!m_failed);
    // A failure of the whole (its begin or its commit) names every table.
    if (m_failed)
        DBWriteFailure::report(m_store,
                               m_failedTable.isEmpty() ? m_tables.join(QLatin1String(", "))
                                                       : m_failedTable,
                               m_error);
    return !m_failed;
}

void DBBatch::rollback()
{
    if (m_ended)
        return;
    unregister();
    end(false);
}

void DBBatch::afterCommit(std::function<void()> action)
{
    if (!m_began || m_ended) {
        if (!m_failed)
            action();
        return;
    }
    m_afterCommit.push_back(std::move(action));
}

void DBBatch::end(bool keep)
{
    m_ended = true;
    // A failed statement may have ended the transaction already (SQLite
    // rolls back by itself on a full disk or an I/O error).
    if (!keep && m_began && inTransaction(m_db))
        DBSql::run(m_db, QStringLiteral("ROLLBACK"));
    if (m_fileLock) {
        m_fileLock->unlock();
        m_fileLock = nullptr;
    }
    std::vector<std::function<void()>> actions;
    actions.swap(m_afterCommit);
    if (keep) {
        for (const std::function<void()> &action : actions)
            action();
    }
}

void DBBatch::unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    const auto it = std::find(openBatches.begin(), openBatches.end(), this);
    if (it != openBatches.end())
        openBatches.erase(it);
}

bool DBBatch::inTransaction(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!db.isOpen() || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *const connection = *static_cast<sqlite3 *const *>(handle.data());
    return connection && !sqlite3_get_autocommit(connection);
}

bool DBBatch::refuses(const QSqlDriver *driver)
{
    const DBBatch *batch = openBatchOf(driver);
    return batch && batch->m_failed;
}

void DBBatch::addTable(const QString &table)
{
    if (!table.isEmpty() && !m_tables.contains(table))
        m_tables.append(table);
}

void DBBatch::noteTable(const QSqlDriver *driver, const QString &table)
{
    if (DBBatch *batch = openBatchOf(driver))
        batch->addTable(table);
}

void DBBatch::noteWrite(const QSqlDriver *driver, const QString &sql)
{
    if (openBatchOf(driver))
        noteTable(driver, DBSql::writtenTable(sql));
}

void DBBatch::noteFailure(const QSqlDriver *driver, const QString &sql, const QSqlError &error)
{
    DBBatch *batch = openBatchOf(driver);
    if (!batch || !DBSql::isStorageError(error))
        return;
    const QString written = DBSql::writtenTable(sql);
    // A lookup that fails (a closed file fails the first statement) names
    // the table the batch would have written after it.
    if (written.isEmpty())
        batch->addTable(DBSql::readTable(sql));
    batch->fail(written, error);
}
