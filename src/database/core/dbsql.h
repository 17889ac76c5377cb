#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class QSqlDatabase;
class QSqlDriver;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// The one way statements of the database module reach SQLite: statement text
// is fixed, every value is bound. Table, column and index names that are not
// fixed text go through quoteIdentifier(); LIKE patterns are bound with the
// escape character '!' (likeEscapeClause()).
class DBSql
{
public:
    // Success of one statement and, on failure, its error.
    struct Result
    {
        bool ok = false;
        QSqlError error;
    };

    // Whether statements may run on the connection of `driver`: it is open
    // (a closed file fails quietly; the caller reports it in its own words)
    // and belongs to the calling thread (refused and logged otherwise).
    static bool acceptsStatements(const QSqlDriver *driver);
    // Prepares `sql` on the query's connection, for a statement run more than
    // once with values bound anew; false on a closed connection or on one that
    // belongs to another thread (logged), as for exec().
    static bool prepare(QSqlQuery &query, const QString &sql);
    // Prepares `sql` on the query's connection, binds `values` in order to the
    // "?" placeholders and runs it; the query keeps the rows for reading.
    static bool exec(QSqlQuery &query, const QString &sql, const QVariantList &values = {});
    // The same on a query of its own, for statements whose rows nobody reads.
    static Result run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

    // "?,?,?": one placeholder per element of an IN list (at least one, so an
    // empty list still gives valid SQL that matches nothing when bound with
    // no value: callers skip the statement for an empty list).
    static QString inPlaceholders(int count);

    // A name built from outside text (a chat id) as SQLite can hold it in an
    // identifier: valid UTF-16 without NUL. SQLite's UTF-16 reader joins a
    // lone surrogate with the next character (a quote would end the quoted
    // name early) and a NUL ends the statement, so each becomes "\u" and four
    // upper-case hexadecimal digits ("\uD800", "\u0000"). Every valid name
    // stays exactly as it is; the names of the chat tables go through here.
    static QString identifierText(const QString &name);
    // A table, column or index name as an SQL identifier: identifierText(),
    // in double quotes, inner double quotes doubled.
    static QString quoteIdentifier(const QString &name);
    // Several names, each quoted, joined by ", " (a column list).
    static QString quoteIdentifierList(const QStringList &names);

    // The text with the LIKE wildcards "%" and "_" and the escape character
    // "!" itself escaped by "!", to be bound into a pattern used with
    // likeEscapeClause().
    static QString escapeLike(const QString &text);
    // A bound pattern that matches texts containing `text` literally.
    static QString likeContains(const QString &text);
    static QString likeEscapeClause() { return QStringLiteral(" ESCAPE '!'"); }

    // A value as it is bound: a text with a lone surrogate has U+FFFD in its
    // place (Qt's driver would hand SQLite invalid UTF-16, which joins the
    // surrogate with the next character, so the stored text and every key
    // built from it would differ from the one bound). Every statement's values
    // pass through here, also those bound on SQLite's own handle.
    static QVariant bindable(const QVariant &value);
    // Whether bindable() would mend the text.
    static bool hasLoneSurrogate(const QString &text);

    // A null text binds as SQL NULL; keys that must match a row of the empty
    // text go through this first.
    static QString nonNull(const QString &text)
    {
        return text.isNull() ? QStringLiteral("") : text;
    }

    // The table a write statement (INSERT, REPLACE, UPDATE, DELETE, CREATE
    // TABLE, ALTER TABLE) names, without its quotes; empty for any other.
    static QString writtenTable(const QString &sql);
    // The table named after a SELECT's first "FROM ", without its quotes;
    // empty for any other statement.
    static QString readTable(const QString &sql);
    // SQLite's own handle of an open connection; null for another driver.
    static sqlite3 *nativeHandle(const QSqlDriver *driver);
    // Binds bindable(`value`) to the 1-based `index` of a statement prepared
    // on that handle: null as NULL, integers and booleans as integers,
    // numbers as doubles, anything else as text (so also byte arrays: no
    // such statement binds one, and Qt's driver would bind those as blobs).
    // SQLite's result code.
    static int bindOnHandle(sqlite3_stmt *statement, int index, const QVariant &value);
    // A statement `sql` on `driver` failed with `error`: the open batch takes
    // the failure, or DBStatementFailure when the statement ran `alone`,
    // outside every batch and transaction.
    static void noteFailure(const QSqlDriver *driver, const QString &sql, const QSqlError &error,
                            bool alone);

    // The error of a statement on a connection that is not open (`driver`'s):
    // a failure of the file (isStorageError), which names it
    // (DBConnectPool::unopenedFile), so a write that meets it is reported as
    // any write the file refused. When the calling thread was refused its
    // connection because the open file is missing it is SQLite's CANTOPEN.
    static QSqlError notOpenError(const QSqlDriver *driver);

    // True when a failed statement failed on a constraint (SQLite's primary
    // result code 19, also in its extended forms).
    static bool isConstraintError(const QSqlError &error);
    // True when a statement failed because of the file, not of itself: it
    // was locked past the busy time-out, full, read-only, unreadable or not
    // a database (SQLite's BUSY, LOCKED, NOMEM, READONLY, INTERRUPT, IOERR,
    // CORRUPT, FULL, CANTOPEN, PROTOCOL, NOTADB), or its connection is not
    // open (the file closed or missing: a connection error without SQLite's
    // code).
    static bool isStorageError(const QSqlError &error);
};
