// Updates of the agent's stored messages: each works on the chat's own table.
#include "agent/dbagentmessage.h"
#include "core/appcontext.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "records/messages/dbmessagesave.h"

#include <QDateTime>

namespace {

// The chat's table name without its double quotes, for quoteIdentifier().
QString agentUpdatedTable(const QString &chatId)
{
    return AppContext::bareTableName(DBAgentMessage::getMessageTableName(chatId));
}

bool runAgentUpdate(const QString &sql, const QVariantList &values)
{
    return DBSql::run(DBAgentMessage::getAgentDB(), sql, values).ok;
}

} // namespace

void DBAgentMessage::updateMessageReadedBySequence(const QString &strMyId, const QString &strChatId,
                                                   const QString &strSequence)
{
    Q_UNUSED(strMyId)
    if (!runAgentUpdate(
            QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(strChatId))
                + QStringLiteral(" SET readed = ? WHERE sequenceId = ? and readed != 3"),
            { 1, DBSql::nonNull(strSequence) }))
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::updateMessageReadedBySequence(),ERROR:"
                                      "更新消息为已读失败2.strSequence=")
                + strSequence;
}

void DBAgentMessage::updateMessagesReaded(const QString &strMyId, const QString &strChatId,
                                          qint64 nStartSequence, qint64 nEndSequence)
{
    Q_UNUSED(strMyId)
    if (!runAgentUpdate(QStringLiteral("UPDATE ")
                            + DBSql::quoteIdentifier(agentUpdatedTable(strChatId))
                            + QStringLiteral(" SET readed = ? WHERE sequenceId >= ? AND "
                                             "sequenceId <= ? AND readed != 3"),
                        { 1, QString::number(nStartSequence), QString::number(nEndSequence) }))
        IMLOG_ERROR << QStringLiteral("DBAgentMessage::updateMessagesReaded(),ERROR:"
                                      "更新消息为已读失败22.nEndSequence=")
                + QString::number(nEndSequence);
}

void DBAgentMessage::updateMessageStatus(const QString &myjid, const QString &friendjid,
                                         const QString &strMessageSequence,
                                         const QString &strMessageStatus)
{
    Q_UNUSED(myjid)
    runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(friendjid))
                       + QStringLiteral(" SET msgStatus = ? WHERE sequenceId = ?"),
                   { DBSql::nonNull(strMessageStatus), DBSql::nonNull(strMessageSequence) });
}

void DBAgentMessage::updateMessagesStatus(const QString &myjid, const QString &friendjid,
                                          qint64 nStartSequence, qint64 nEndSequence,
                                          const QString &strMessageStatus)
{
    Q_UNUSED(myjid)
    runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(friendjid))
                       + QStringLiteral(" SET msgStatus = ? WHERE sequenceId >= ? and "
                                        "sequenceId <= ?"),
                   { DBSql::nonNull(strMessageStatus), QString::number(nStartSequence),
                     QString::number(nEndSequence) });
}

void DBAgentMessage::updateMessageSendSuccess(const QString &myjid, const QString &friendjid,
                                              const QString &strMesageId,
                                              const QString &strSequence,
                                              const QString &strTimeStamp)
{
    Q_UNUSED(myjid)
    const QString time
        = QDateTime::fromString(strTimeStamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
              .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(friendjid))
                       + QStringLiteral(" SET msgStatus = ?, sequenceId = ?, time = ?, ztime = ? "
                                        "WHERE messageid = ?"),
                   { QStringLiteral("receive"), DBSql::nonNull(strSequence), DBSql::nonNull(time),
                     DBSql::nonNull(strTimeStamp), DBSql::nonNull(strMesageId) });
}

void DBAgentMessage::updateMessageContent(const QString &strChatid, const QString &strMessageId,
                                          const QString &strMsgContent)
{
    runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(strChatid))
                       + QStringLiteral(" SET content = ? WHERE messageid = ?"),
                   { DBSql::nonNull(strMsgContent), DBSql::nonNull(strMessageId) });
}

bool DBAgentMessage::updataVideoMessage(const DBMessageSave &messgedata)
{
    // Only these two types keep file details in extension2.
    QString extension2;
    if (messgedata.message_type == 3)
        extension2 = messgedata.typeText7;
    else if (messgedata.message_type == 4)
        extension2 = messgedata.typeText4;
    else
        return false;
    return runAgentUpdate(
        QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(messgedata.unique_jid))
            + QStringLiteral(" SET extension1 = ?, extension2 = ?, "
                             "extension3 = ? WHERE messageid = ?"),
        { DBSql::nonNull(messgedata.typeText3), DBSql::nonNull(extension2),
          DBSql::nonNull(messgedata.typeText5), DBSql::nonNull(messgedata.messageid) });
}

bool DBAgentMessage::updateFileMsgRecevieStatus(const QString &strChatId, const QString &strMsgID,
                                                bool bIsRecevie, const QString &strLocalFilePath,
                                                bool bIsTransmit)
{
    const QString table = agentUpdatedTable(strChatId);
    if (bIsTransmit) {
        if (strLocalFilePath.isEmpty())
            return false;
        return runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                                  + QStringLiteral(" SET extension1 = ? WHERE messageid = ?"),
                              { strLocalFilePath, DBSql::nonNull(strMsgID) });
    }
    const QString received = bIsRecevie ? QStringLiteral("4") : QStringLiteral("6");
    if (strLocalFilePath.isEmpty())
        return runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                                  + QStringLiteral(" SET extension3 = ? WHERE messageid = ?"),
                              { received, DBSql::nonNull(strMsgID) });
    return runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                              + QStringLiteral(" SET extension3 = ?, extension1 = ? WHERE "
                                               "messageid = ?"),
                          { received, strLocalFilePath, DBSql::nonNull(strMsgID) });
}

bool DBAgentMessage::updateCloudFileMessageStatus(const QString &notice, const QString &myjid,
                                                  const QString &strUniqueJid,
                                                  qint64 nMessageSequence)
{
    Q_UNUSED(myjid)
    return runAgentUpdate(QStringLiteral("UPDATE ")
                              + DBSql::quoteIdentifier(agentUpdatedTable(strUniqueJid))
                              + QStringLiteral(" SET atlist = ? WHERE sequenceId = ?"),
                          { DBSql::nonNull(notice), QString::number(nMessageSequence) });
}

void DBAgentMessage::recallMessageBySequence(const QString &myjid, const QString &friendjid,
                                             qint64 nMessageSequence,
                                             const QString &strRecallContent,
                                             const QString &strContent)
{
    Q_UNUSED(myjid)
    Q_UNUSED(strRecallContent)
    Q_UNUSED(strContent)
    runAgentUpdate(QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(agentUpdatedTable(friendjid))
                       + QStringLiteral(" SET message_type = ?, msgStatus = ? WHERE "
                                        "sequenceId = ?"),
                   { 41, QStringLiteral("recall"), QString::number(nMessageSequence) });
}
