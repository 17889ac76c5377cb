#include "agent/dbagentunclosesession.h"

#include "agent/dbagentmessage.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "records/contacts/dbagentunclosesessiondata.h"

#include <QSqlQuery>

namespace {

// Runs a write; on failure logs `text`, the session id and the driver's error.
void writeUncloseSession(const QString &sql, const QVariantList &values, const QString &text,
                         const QString &sessionId)
{
    const DBSql::Result result = DBSql::run(DBAgentMessage::getAgentDB(), sql, values);
    if (!result.ok)
        IMLOG_ERROR << text + sessionId + QStringLiteral("，数据库错误:") + result.error.text();
}

void updateUncloseSessionStart(const DBAgentUncloseSessionData &data)
{
    if (!data.startTime.isEmpty())
        DBAgentUncloseSession::updateStartTime(data.sessionId, data.startTime);
}

const QString kUpdateSessionError = QStringLiteral(
    "DBAgentUncloseSession::updateSession(),ERROR:更新未关闭的会话信息失败.sessionId=");
const QString kUpdateSessionMessageError = QStringLiteral(
    "DBAgentUncloseSession::updateSessionMessage(),ERROR:更新未关闭的会话消息失败.sessionId=");

} // namespace

void DBAgentUncloseSession::saveSession(const DBAgentUncloseSessionData &friendData)
{
    if (isSessionExist(friendData.sessionId)) {
        updateSession(friendData);
        return;
    }
    writeUncloseSession(
        QStringLiteral("INSERT INTO uncloseSession (sessionId, uid, name, icon, startTime, "
                       "msgTime, content, workgroupId) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        DBRowValue::texts({ friendData.sessionId, friendData.uid, friendData.name, friendData.icon,
                            friendData.startTime, friendData.msgTime, friendData.content,
                            friendData.workgroupId }),
        QStringLiteral("DBAgentUncloseSession::saveSession(),ERROR:保存会话信息失败.userId="),
        friendData.sessionId);
}

void DBAgentUncloseSession::saveSessionMessage(
    const QList<DBAgentUncloseSessionData> &listAgentUncloseSessionData)
{
    DBBatch batch(DBAgentMessage::getAgentDB(),
                  QStringLiteral("DBAgentUncloseSession::saveSessionMessage"),
                  listAgentUncloseSessionData.size() > 1);
    for (const DBAgentUncloseSessionData &data : listAgentUncloseSessionData) {
        if (!batch.ok())
            break;
        if (isSessionExist(data.sessionId)) {
            updateSessionMessage(data);
            continue;
        }
        writeUncloseSession(
            QStringLiteral("INSERT INTO uncloseSession (sessionId, uid, startTime, msgTime, "
                           "content, workgroupId) VALUES (?, ?, ?, ?, ?, ?)"),
            DBRowValue::texts({ data.sessionId, data.uid, data.startTime, data.msgTime,
                                data.content, data.workgroupId }),
            QStringLiteral("DBAgentUncloseSession::saveSessionMessage(),ERROR:"
                           "保存会话消息失败.userId="),
            data.sessionId);
    }
    batch.commit();
}

void DBAgentUncloseSession::deleteSession(const QString &strSessionId)
{
    writeUncloseSession(QStringLiteral("delete from uncloseSession where sessionId = ?"),
                        { DBSql::nonNull(strSessionId) },
                        QStringLiteral("DBAgentUncloseSession::deleteSession(),ERROR:"
                                       "删除未关闭的会话信息失败.userId="),
                        strSessionId);
}

void DBAgentUncloseSession::updateSession(const DBAgentUncloseSessionData &friendData)
{
    if (!friendData.workgroupId.isEmpty())
        writeUncloseSession(QStringLiteral("UPDATE uncloseSession SET uid=?, name=?, icon=?, "
                                           "msgTime=?, content=?, workgroupId=? WHERE "
                                           "sessionId = ?"),
                            DBRowValue::texts({ friendData.uid, friendData.name, friendData.icon,
                                                friendData.msgTime, friendData.content,
                                                friendData.workgroupId, friendData.sessionId }),
                            kUpdateSessionError, friendData.sessionId);
    else
        writeUncloseSession(
            QStringLiteral("UPDATE uncloseSession SET uid=?, name=?, icon=?, "
                           "msgTime=?, content=? WHERE sessionId = ?"),
            DBRowValue::texts({ friendData.uid, friendData.name, friendData.icon,
                                friendData.msgTime, friendData.content, friendData.sessionId }),
            kUpdateSessionError, friendData.sessionId);
    updateUncloseSessionStart(friendData);
}

void DBAgentUncloseSession::updateSessionMessage(const DBAgentUncloseSessionData &friendData)
{
    if (!friendData.workgroupId.isEmpty())
        writeUncloseSession(
            QStringLiteral("UPDATE uncloseSession SET uid=?, msgTime=?, "
                           "content=?, workgroupId=? WHERE sessionId = ?"),
            DBRowValue::texts({ friendData.uid, friendData.msgTime, friendData.content,
                                friendData.workgroupId, friendData.sessionId }),
            kUpdateSessionMessageError, friendData.sessionId);
    else
        writeUncloseSession(QStringLiteral("UPDATE uncloseSession SET uid=?, msgTime=?, "
                                           "content=? WHERE sessionId = ?"),
                            DBRowValue::texts({ friendData.uid, friendData.msgTime,
                                                friendData.content, friendData.sessionId }),
                            kUpdateSessionMessageError, friendData.sessionId);
    updateUncloseSessionStart(friendData);
}

void DBAgentUncloseSession::updateStartTime(const QString &sessionId, const QString &startTime)
{
    writeUncloseSession(QStringLiteral("UPDATE uncloseSession SET startTime=? WHERE "
                                       "sessionId = ?"),
                        DBRowValue::texts({ startTime, sessionId }),
                        QStringLiteral("DBAgentUncloseSession::updateStartTime(),ERROR:"
                                       "更新未关闭会话的接入时间失败.sessionId="),
                        sessionId);
}

bool DBAgentUncloseSession::isSessionExist(const QString &sessionId)
{
    if (sessionId.isEmpty())
        return false;
    QSqlQuery query(DBAgentMessage::getAgentDB());
    return DBSql::exec(query,
                       QStringLiteral("SELECT sessionId FROM uncloseSession WHERE sessionId = ?"),
                       { sessionId })
        && query.next();
}

QList<DBAgentUncloseSessionData> DBAgentUncloseSession::getAllUncloseSession()
{
    QList<DBAgentUncloseSessionData> list;
    QSqlQuery query(DBAgentMessage::getAgentReadDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT sessionId, uid, name, icon, startTime, msgTime, "
                                    "content, workgroupId FROM uncloseSession")))
        return list;
    while (query.next()) {
        DBAgentUncloseSessionData data;
        data.sessionId = DBRowValue::text(query.value(0));
        data.uid = DBRowValue::text(query.value(1));
        data.name = DBRowValue::text(query.value(2));
        data.icon = DBRowValue::text(query.value(3));
        data.startTime = DBRowValue::text(query.value(4));
        data.msgTime = DBRowValue::text(query.value(5));
        data.content = DBRowValue::text(query.value(6));
        data.setWorkgroupId(DBRowValue::text(query.value(7)));
        list.append(data);
    }
    return list;
}
