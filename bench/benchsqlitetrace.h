/*
 * Collects the SQL text of statements as they start on a Qt SQLite connection, through a trace
 * callback set on the driver's own handle. attach() hands SQLite the object's address, so the
 * object has to outlive the tracing and stay in place until detach().
 */
#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

// The driver's sqlite3 handle of a Qt connection.
inline sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The statements SQLite saw on a connection, as prepared, while attached.
struct StatementTrace
{
    QMutex mutex;
    QStringList statements;

    void attach(const QSqlDatabase &db)
    {
        sqlite3_trace_v2(sqliteHandleOf(db), SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
    }
    static void detach(const QSqlDatabase &db)
    {
        sqlite3_trace_v2(sqliteHandleOf(db), 0, nullptr, nullptr);
    }

    static int onStatement(unsigned type, void *self, void *statement, void *text)
    {
        // Text starting with "--" marks a statement run by a trigger. sqlite3_sql() gives the text
        // with its placeholders.
        if (type == SQLITE_TRACE_STMT && qstrncmp(static_cast<const char *>(text), "--", 2) != 0) {
            auto *trace = static_cast<StatementTrace *>(self);
            QMutexLocker locker(&trace->mutex);
            trace->statements << QString::fromUtf8(
                sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        }
        return 0;
    }
};
