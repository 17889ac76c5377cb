#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "messages/dbmessagerow.h"

#include <functional>

class DBRowReader;
class QSqlDatabase;
class QSqlQuery;
struct DBMessageSave;

// The select lists of whole message rows under names the statement checks
// know as fixed text.
inline const QString &kSelectMessage = g_strSelectMessage;
inline const QString &kSelectMessageBase = g_strSelectMessageBase;

// The pieces the message readers and writers build their statements from:
// a chat's table as an SQL identifier, the pair form by which msgrecord
// names a chat, and the message-type filters.
class DBMessageSql
{
public:
    // The chat's table name without the double quotes
    // DBMessage::getMessageTableName may add, for DBSql::quoteIdentifier.
    static QString chatTableName(const QString &chatId);
    // Whether the chat's table exists (the known-table list first).
    static bool chatTableExists(const QString &chatId);
    // How msgrecord names a chat of the user.
    static QString pairId(const QString &myJid, const QString &chatId);
    // The condition nMsgType adds: 1 pictures and files, 2 type-0 rows
    // with an extension1, "" for any other value.
    static QString typeFilter(int nMsgType);
    // A query that reads its rows once, front to back: rows are not kept
    // in the query as they are read.
    static QSqlQuery reader(const QSqlDatabase &db);
    // Runs a statement of whole message rows and reads every row; `ok`, when
    // given, tells whether the statement ran to its end.
    static QList<DBMessageSave> readAll(const QSqlDatabase &db, const QString &sql,
                                        const QVariantList &values = {}, bool *ok = nullptr);

    // One term per table (`term` gives it for the table's bare name and
    // appends its bound values), joined by " union all " into statements of
    // at most 200 terms, the first of 199; `onQuery` reads each statement
    // that ran. Nothing runs for no tables.
    using UnionTerm = std::function<QString(const QString &table, QVariantList &values)>;
    static void runUnionBatches(const QSqlDatabase &db, const QStringList &tableNames,
                                const UnionTerm &term,
                                const std::function<void(DBRowReader &)> &onQuery);
};
