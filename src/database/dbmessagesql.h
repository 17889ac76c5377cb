#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QSqlDatabase;
class QSqlQuery;
struct DBMessageSave;

// The pieces the message readers and writers build their statements from:
// a chat's table as an SQL identifier, the pair form by which msgrecord
// names a chat, and the message-type filters.
class DBMessageSql
{
public:
    // The chat's table, quoted as an identifier.
    static QString chatTable(const QString &chatId);
    // A table name as DBMessage::getMessageTableName formed it (perhaps in
    // its double quotes), quoted as an identifier.
    static QString tableIdentifier(const QString &tableName);
    // Whether the chat's table exists (the known-table list first).
    static bool chatTableExists(const QString &chatId);
    // How msgrecord names a chat of the user.
    static QString pairId(const QString &myJid, const QString &chatId);
    // The condition nMsgType adds: 1 pictures and files, 2 type-0 rows
    // with an extension1, "" for any other value.
    static QString typeFilter(int nMsgType);
    // Every remaining row of the query, read as a message.
    static QList<DBMessageSave> readAll(QSqlQuery &query);

    // One term per table (`term` gives it for the table's identifier and
    // appends its bound values), joined by " union all " into statements of
    // at most 200 terms, the first of 199; `onQuery` reads each statement
    // that ran. Nothing runs for no tables.
    using UnionTerm = std::function<QString(const QString &table, QVariantList &values)>;
    static void runUnionBatches(const QSqlDatabase &db, const QStringList &tableNames,
                                const UnionTerm &term,
                                const std::function<void(QSqlQuery &)> &onQuery);
};
