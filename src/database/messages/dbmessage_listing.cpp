/*
 * Lists the per-chat message tables from SQLite's schema and builds on that list to name the chats
 * and to search the whole store for one row id. Reading several chats does not use the list: it
 * takes chat ids and joins each chat's msgrecord rows with those of its own table. Listed names
 * may carry quotes, so code that needs the plain name strips them with bareTableName first.
 */
#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/dbrowreader.h"
#include "core/dbsql.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmessagesql.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QSqlQuery>

namespace {

const QString kWhereId = QStringLiteral(" WHERE id = ?");

} // namespace

// The message store as a whole: its chat tables, their chat ids, the
// messages of several chats and a message found by its row id anywhere.

QStringList DBMessage::getAllMessageTableNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query = DBMessageSql::reader(db);
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT name FROM sqlite_master where type = 'table' "
                                    "and name like '%msgrecord%' and name != 'msgrecord' ")))
        return names;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (name.isEmpty())
            continue;
        // A '-' would break an unquoted name in SQL, so msgrecord_a-b is listed inside double
        // quotes and msgrecord_ab as it is.
        names.append(name.contains(QLatin1Char('-')) ? QLatin1Char('"') + name + QLatin1Char('"')
                                                     : name);
    }
    return names;
}

QStringList DBMessage::getAllMessageChatIds()
{
    QStringList chatIds;
    const QString prefix = QStringLiteral("msgrecord_");
    for (const QString &listed : getAllMessageTableNames(DBMsgRecord::getDB())) {
        // Only the quotes the listing put around the name, and the prefix once:
        // an id keeps every quote, bracket and "msgrecord_" of its own.
        const QString name = AppContext::bareTableName(listed);
        // A table that merely contains "msgrecord" is listed too; without the prefix its whole
        // name becomes the id.
        chatIds.append(name.startsWith(prefix) ? name.mid(prefix.size()) : name);
    }
    return chatIds;
}

// Follows the order of chatIds and reads without a limit, msgrecord before the chat's table.
// Nothing is merged, so an id given twice yields its messages twice.
QList<DBMessageSave> DBMessage::getMessagesOfChats(const QString &strMyJid,
                                                   const QStringList &chatIds)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    QList<DBMessageSave> records;
    for (const QString &chatId : chatIds) {
        records += DBMessageSql::readAll(
            db,
            kSelectMessageBase + QStringLiteral("msgrecord WHERE unique_jid = ? AND readed != 3"),
            { DBMessageSql::pairId(strMyJid, chatId) });
        if (DBMessageSql::chatTableExists(chatId))
            records += DBMessageSql::readAll(
                db,
                kSelectMessage + DBSql::quoteIdentifier(DBMessageSql::chatTableName(chatId))
                    + QStringLiteral(" WHERE readed != 3"));
    }
    return records;
}

// Tries msgrecord first, then the chat tables in batches; deleted rows are found too. When nothing
// matches, a default-built record is returned.
DBMessageSave DBMessage::getMessageById(const QString &strId)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    const QString id = DBSql::nonNull(strId);
    {
        // The block ends this query before the batches start on the same connection.
        QSqlQuery query = DBMessageSql::reader(db);
        if (DBSql::exec(query, kSelectMessageBase + QStringLiteral("msgrecord WHERE id = ?"),
                        { id })
            && query.next())
            return readMessageSaveFromQuery(query);
    }
    DBMessageSave found;
    DBMessageSql::runUnionBatches(
        db, getAllMessageTableNames(db),
        [&id](const QString &table, QVariantList &values) {
            // Each table's select holds one placeholder, so the id is added once per table to keep
            // values and placeholders in step.
            values << id;
            return kSelectMessage + DBSql::quoteIdentifier(table) + kWhereId;
        },
        [&found](DBRowReader &rows) {
            // A later batch's row replaces an earlier one's.
            if (rows.next())
                found = readMessageSaveFromRow(rows);
        });
    return found;
}
