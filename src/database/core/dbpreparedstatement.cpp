#include "core/dbpreparedstatement.h"

#include "core/dbbatch.h"
#include "core/dbsql.h"
#include "core/dbstatementfailure.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

DBPreparedStatement::DBPreparedStatement(const QSqlDatabase &db, const QString &sql)
    : m_driver(db.driver())
    , m_sql(sql)
    , m_table(DBSql::writtenTable(sql))
{
    sqlite3 *handle = DBSql::acceptsStatements(m_driver) ? DBSql::nativeHandle(m_driver) : nullptr;
    if (!handle) {
        m_error = DBSql::notOpenError(m_driver);
        return;
    }
    const int prepared
        = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size()) * 2, &m_statement, nullptr);
    if (prepared != SQLITE_OK) {
        fail(QStringLiteral("Unable to execute statement"), QSqlError::StatementError, prepared);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

DBPreparedStatement::~DBPreparedStatement()
{
    sqlite3_finalize(m_statement);
}

bool DBPreparedStatement::run(const QVariantList &values, bool *gaveRow)
{
    if (gaveRow)
        *gaveRow = false;
    DBBatch::noteTable(m_driver, m_table);
    if (!m_statement)
        return false;
    if (!DBSql::acceptsStatements(m_driver)) {
        m_error = DBSql::notOpenError(m_driver);
        return false;
    }
    // A failed batch runs nothing more (see DBSql::exec).
    if (DBBatch::refuses(m_driver)) {
        m_error = QSqlError(QStringLiteral("not run: its batch failed before"), QString(),
                            QSqlError::TransactionError);
        return false;
    }
    const bool alone = !DBStatementFailure::inTransaction(m_driver);
    m_error = QSqlError();
    if (sqlite3_bind_parameter_count(m_statement) != values.size()) {
        m_error = QSqlError(QString(), QStringLiteral("Parameter count mismatch"),
                            QSqlError::StatementError);
        DBSql::noteFailure(m_driver, m_sql, m_error, alone);
        return false;
    }
    for (int index = 0; index < values.size(); ++index) {
        const int bound = bind(index + 1, values.at(index));
        if (bound != SQLITE_OK) {
            fail(QStringLiteral("Unable to bind parameters"), QSqlError::StatementError, bound);
            sqlite3_clear_bindings(m_statement);
            DBSql::noteFailure(m_driver, m_sql, m_error, alone);
            return false;
        }
    }
    const int stepped = sqlite3_step(m_statement);
    const bool ran = stepped == SQLITE_ROW || stepped == SQLITE_DONE;
    if (!ran)
        fail(QStringLiteral("Unable to fetch row"), QSqlError::ConnectionError, stepped);
    // Reset at once: a read statement left on its row would keep the file
    // locked, and a batch must end with none of its statements pending. The
    // texts bound without a copy go with the caller's values: no binding
    // outlives the run.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    if (!ran) {
        DBSql::noteFailure(m_driver, m_sql, m_error, alone);
        return false;
    }
    if (gaveRow)
        *gaveRow = stepped == SQLITE_ROW;
    return true;
}

int DBPreparedStatement::bind(int index, const QVariant &value)
{
    // A valid text is bound as the caller's own UTF-16, without a copy (as
    // Qt's driver binds it): `value` lives until the statement has run, and
    // the run clears its bindings before it returns.
    if (value.userType() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (!text.isNull() && !DBSql::hasLoneSurrogate(text))
            return sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size()) * 2,
                                       SQLITE_STATIC);
    }
    return DBSql::bindOnHandle(m_statement, index, value);
}

void DBPreparedStatement::fail(const QString &what, QSqlError::ErrorType type, int code)
{
    sqlite3 *handle = m_statement ? sqlite3_db_handle(m_statement)
                                  : DBSql::nativeHandle(m_driver);
    m_error = QSqlError(what, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString(),
                        type, QString::number(code));
}
