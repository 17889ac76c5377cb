// The agent's chat tables: their names, creation and upgrade, and saving.
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbbatch.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "messages/dbmessagelayout.h"
#include "records/messages/dbmessagesave.h"

#include <QSqlError>
#include <QSqlQuery>

QString DBAgentMessage::getMessageTableName(const QString &chatId)
{
    const QString name = QStringLiteral("agentMessage_") + DBSql::identifierText(chatId);
    return name.contains(QLatin1Char('-')) ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}

void DBAgentMessage::createMessageTableByChatUid(const QString &tableName, QSqlDatabase db)
{
    const QString bare = AppContext::bareTableName(tableName);
    if (isMessageTableExist(tableName)) {
        // A table of an older program lacks the two newest columns.
        if (!isColumnExist(bare, QStringLiteral("picSubDir")))
            DBSql::run(db,
                       QStringLiteral("ALTER TABLE ") + DBSql::quoteIdentifier(bare)
                           + QStringLiteral(" ADD picSubDir VARCHAR(10)"));
        if (!isColumnExist(bare, QStringLiteral("bIsSecurity")))
            DBSql::run(db,
                       QStringLiteral("ALTER TABLE ") + DBSql::quoteIdentifier(bare)
                           + QStringLiteral(" ADD bIsSecurity INT"));
        return;
    }
    if (!DBSql::run(
             db, QStringLiteral("CREATE TABLE ") + DBSql::quoteIdentifier(bare) + kMessageColumns)
             .ok)
        return;
    DBMessageLayout::createIndexes(db, bare);
    addMessageTable(tableName);
}

void DBAgentMessage::saveMessage(const QString &myjid, const QList<DBMessageSave> &saveList)
{
    Q_UNUSED(myjid)
    if (saveList.isEmpty())
        return;
    const QSqlDatabase db = getAgentDB();
    // Each chat's table once per batch, before the transaction: the schema
    // statements stay out of it.
    QStringList tables;
    for (const DBMessageSave &record : saveList) {
        const QString table = AppContext::bareTableName(getMessageTableName(record.unique_jid));
        if (tables.contains(table))
            continue;
        tables.append(table);
        if (db.isOpen())
            createMessageTableByChatUid(getMessageTableName(record.unique_jid), db);
    }
    // All rows or none: a file that refuses a row (full, locked, I/O, not
    // open) fails the batch; a row refused for itself or its chat's table (a
    // constraint, a table of another shape) is logged and skipped.
    DBBatch batch(db, QStringLiteral("DBAgentMessage::saveMessage"), saveList.size() > 1);
    for (const DBMessageSave &record : saveList) {
        if (!batch.ok())
            break;
        QSqlQuery insert(db);
        const QString table = AppContext::bareTableName(getMessageTableName(record.unique_jid));
        const bool stored
            = DBSql::exec(insert,
                          QStringLiteral("INSERT INTO ") + DBSql::quoteIdentifier(table)
                              + DBMessageLayout::kInsertColumns,
                          DBMessageLayout::insertValues(
                              record, DBMessageLayout::agentWriteSide(record.message_type)));
        if (stored)
            continue;
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::saveMessage(myjid, saveList,dataBase),"
                                      "ERROR:保存消息失败.msgid=")
                + record.messageid + QStringLiteral("，数据库错误:") + insert.lastError().text();
        if (DBSql::isStorageError(insert.lastError()) || !db.isOpen())
            batch.fail(table, insert.lastError());
    }
    batch.commit();
}
