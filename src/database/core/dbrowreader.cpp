/*
 * Runs one read statement on SQLite's native handle and gives its rows column by column. The
 * constructor prepares and binds, next() steps, and text() and integer() read the row it stands
 * on. The statement pointer is also the state: once it is null, next() answers false and the
 * columns read as empty or 0.
 */
#include "core/dbrowreader.h"

#include "core/dbsql.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

DBRowReader::DBRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    sqlite3 *handle = DBSql::acceptsStatements(db.driver()) ? DBSql::nativeHandle(db.driver()) : nullptr;
    if (!handle) {
        m_errorText = QStringLiteral("database not open");
        return;
    }
    sqlite3_stmt *statement = nullptr;
    // The length counts bytes, two for each UTF-16 unit: 30 units give 60.
    if (sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size()) * 2, &statement, nullptr)
        != SQLITE_OK) {
        m_errorText = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(statement);
        return;
    }
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        m_errorText = QStringLiteral("Parameter count mismatch");
        sqlite3_finalize(statement);
        return;
    }
    for (int index = 0; index < values.size(); ++index) {
        if (DBSql::bindOnHandle(statement, index + 1, values.at(index)) != SQLITE_OK) {
            m_errorText = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(statement);
            return;
        }
    }
    // Set only after every bind worked, so isActive() is false after each failure above.
    m_statement = statement;
}

DBRowReader::~DBRowReader()
{
    sqlite3_finalize(m_statement);
}

bool DBRowReader::next()
{
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        m_errorText = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_statement)));
    // Done or failed: the statement lets go of the file at once.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return false;
}

QString DBRowReader::text(int column) const
{
    if (!m_statement)
        return QString();
    // The text is asked for before its length: the call may convert the value, and the length then
    // counts UTF-8 bytes, 2 for "é".
    const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!value)
        return QString();
    return QString::fromUtf8(value, sqlite3_column_bytes(m_statement, column));
}

int DBRowReader::integer(int column) const
{
    return m_statement ? sqlite3_column_int(m_statement, column) : 0;
}
