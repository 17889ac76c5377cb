/*
 * Decides what follows when a statement fails because of its file. note() drops other errors,
 * reports a write that stood alone, and has the connections reopened when fileMoved() finds the
 * file gone from its path.
 */
#include "core/dbstatementfailure.h"

#include "core/dbconnectpool.h"
#include "core/dbsql.h"
#include "core/dbwritefailure.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

bool DBStatementFailure::inTransaction(const QSqlDriver *driver)
{
    sqlite3 *handle = DBSql::nativeHandle(driver);
    // SQLite turns autocommit off while a transaction is open; without a native handle the answer
    // is false.
    return handle && !sqlite3_get_autocommit(handle);
}

bool DBStatementFailure::fileMoved(const QSqlDriver *driver)
{
    sqlite3 *handle = DBSql::nativeHandle(driver);
    int moved = 0;
    return handle
        && sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK
        && moved != 0;
}

void DBStatementFailure::note(const QSqlDriver *driver, const QString &sql,
                              const QSqlError &error, bool alone)
{
    if (!DBSql::isStorageError(error))
        return;
    sqlite3 *handle = DBSql::nativeHandle(driver);
    const QString table = DBSql::writtenTable(sql);
    // A connection that is not open (closed, or refused to the calling
    // thread) names the file it was meant for.
    const char *path = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    const QString file
        = QFileInfo(path ? QString::fromUtf8(path) : DBConnectPool::unopenedFile(driver))
              .fileName();
    // writtenTable() is empty for a SELECT, so failed reads go unreported here.
    if (alone && !table.isEmpty())
        DBWriteFailure::report(file.isEmpty() ? QStringLiteral("database") : file, table, error);
    // This check applies to reads and batched statements too.
    if (fileMoved(driver))
        DBConnectPool::reopenMovedFile(driver);
}
