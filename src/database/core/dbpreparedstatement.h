#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlDatabase;
class QSqlDriver;
struct sqlite3_stmt;

// A statement prepared once on SQLite's own handle of a connection and run
// once per row with its values bound anew, for the stores that write
// thousands of rows in a batch (chat messages). Qt's driver spends more on a
// run than SQLite does on a row: it keys every bound value by a name made
// for it and records the result's columns on every run. The rules are
// DBSql::exec's: fixed statement text, every value bound in order through
// DBSql::bindable(), refused on a closed connection, on one of another
// thread and once the connection's batch has failed; a failure goes to the
// open batch and to DBStatementFailure as DBSql::exec's failures do. Errors
// have the driver's form, SQLite's result code as the native code.
class DBPreparedStatement
{
public:
    DBPreparedStatement(const QSqlDatabase &db, const QString &sql);
    ~DBPreparedStatement();
    DBPreparedStatement(const DBPreparedStatement &) = delete;
    DBPreparedStatement &operator=(const DBPreparedStatement &) = delete;

    bool isPrepared() const { return m_statement != nullptr; }
    // Binds `values` in order, runs the statement to its first row and
    // resets it, so that nothing stays pending on the file. True when it ran;
    // `gaveRow` (when given) tells whether it returned a row.
    bool run(const QVariantList &values, bool *gaveRow = nullptr);
    // The last failure to prepare or to run; no error after a run that ran.
    QSqlError lastError() const { return m_error; }

private:
    int bind(int index, const QVariant &value);
    void fail(const QString &what, QSqlError::ErrorType type, int code);

    const QSqlDriver *m_driver = nullptr;
    QString m_sql;
    QString m_table;
    sqlite3_stmt *m_statement = nullptr;
    QSqlError m_error;
};
