/*
 * Maps a chat session id to an agent session id in cs_agent_session. Saving looks for the row
 * first and then either hands over to the update method or inserts. Writes go through the calling
 * thread's connection and log their failures, while the getter reads from DB::getBasicInfoDB().
 */
#include "basicinfo/services/dbagentsession.h"

#include "basicinfo/services/dbcstable.h"
#include "core/db.h"

void DBAgentSession::saveAgentSessionId(const QString &sessionId, const QString &agentSessionId)
{
    if (sessionId.isEmpty())
        return;
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // Checked on the write connection, which also sees this thread's own uncommitted rows.
    if (DBCsTable::hasRow(db,
                          QStringLiteral("SELECT sessionId FROM cs_agent_session WHERE sessionId = ?"),
                          sessionId)) {
        updateAgentSessionId(sessionId, agentSessionId);
        return;
    }
    DBCsTable::runLogged(
        db, QStringLiteral("INSERT INTO cs_agent_session (sessionId, agentSessionId) VALUES (?, ?)"),
        { sessionId, agentSessionId },
        "DBAgentSession::saveAgentSessionId(),ERROR:保存agentSessionId信息失败.strSessionId=",
        sessionId);
}

// Does nothing to the table when the session has no row; use saveAgentSessionId() to create one.
void DBAgentSession::updateAgentSessionId(const QString &sessionId, const QString &agentSessionId)
{
    // The new value is bound before the session id because SET stands before WHERE, the reverse of
    // the insert's order.
    DBCsTable::runLogged(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("UPDATE cs_agent_session SET agentSessionId=? WHERE sessionId = ?"),
        { agentSessionId, sessionId },
        "DBAgentSession::updateAgentSessionId(),ERROR:更新客服会话信息失败.sessionId=", sessionId);
}

void DBAgentSession::deleteAgentSessionId(const QString &sessionId)
{
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(),
                         QStringLiteral("delete from cs_agent_session where sessionId = ?"),
                         { sessionId },
                         "DBAgentSession::deleteAgentSessionId(),ERROR:删除分组信息失败.strSessionId=",
                         sessionId);
}

// A stored empty id and a missing row look the same to the caller.
QString DBAgentSession::getAgentSessionId(const QString &sessionId)
{
    return DBCsTable::firstValue(
               DB::getBasicInfoDB(),
               QStringLiteral("SELECT agentSessionId FROM cs_agent_session WHERE sessionId = ?"),
               sessionId, QString())
        .toString();
}
