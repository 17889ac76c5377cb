#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
struct sqlite3_stmt;

// A read statement run straight on SQLite's own handle of a connection, for
// the readers that turn thousands of rows into records (history pages and
// searches): rows are read column by column as SQLite holds them, without a
// QVariant per value. The rules are DBSql::exec's: fixed statement text,
// every value bound in order, refused on a closed connection or on one of
// another thread. Columns read outside the current row's range give an
// empty text or 0.
class DBRowReader
{
public:
    DBRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    ~DBRowReader();
    DBRowReader(const DBRowReader &) = delete;
    DBRowReader &operator=(const DBRowReader &) = delete;

    // Whether the statement was prepared and its values bound.
    bool isActive() const { return m_statement != nullptr; }
    // Moves to the next row; false after the last one or on an error, which
    // lastErrorText() then gives.
    bool next();
    // The statement failed to prepare or to step.
    bool failed() const { return !m_errorText.isNull(); }
    QString lastErrorText() const { return m_errorText; }

    // A column of the current row: null text for SQL NULL; an integer as
    // SQLite converts it (a real is truncated, a text gives its leading
    // number), for the integer columns the readers read.
    QString text(int column) const;
    int integer(int column) const;

private:
    sqlite3_stmt *m_statement = nullptr;
    QString m_errorText;
};
