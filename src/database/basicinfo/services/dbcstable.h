#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// What the customer-service table classes share: a failed write is one
// ERROR entry made of the operation's message, the key, "，数据库错误:" and
// the database's error text; the caller gets no result.
class DBCsTable
{
public:
    // Runs the statement; on failure writes message + key + "，数据库错误:" +
    // the error text.
    static bool runLogged(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                          const char *message, const QString &key);
    // The same for an entry without a key: message + the error text.
    static bool runLoggedWithoutKey(const QSqlDatabase &db, const QString &sql,
                                    const QVariantList &values, const char *message);
    // True when the statement, with `key` bound, yields a row.
    static bool hasRow(const QSqlDatabase &db, const QString &sql, const QString &key);
    // The agent-session marks (chat summary, evaluation): stored when the
    // id is not known yet, in one statement, so a writer that stored it
    // first is no failure (an empty or null id is always inserted as the
    // empty one, and fails on the key once stored); the test reads on the
    // read connection and is false for an empty id.
    static bool isMarked(const QString &selectSql, const QString &id);
    static void saveMark(const QString &insertSql, const char *message, const QString &id);
    // The first row's first value, or `missing` without a row.
    static QVariant firstValue(const QSqlDatabase &db, const QString &sql, const QString &key,
                               const QVariant &missing);
};
