/*
 * Records which agent sessions have been evaluated, one id per row of cs_comment, using the mark
 * helpers of DBCsTable both for storing an id and for testing whether it is there.
 */
#include "basicinfo/services/dbcommentagent.h"

#include "basicinfo/services/dbcstable.h"

namespace {

const QString kCommentSelect
    = QStringLiteral("SELECT agentSessionId FROM cs_comment WHERE agentSessionId = ?");

} // namespace

void DBCommentAgent::saveCommentAgentSession(const QString &agentSessionId)
{
    DBCsTable::saveMark(
        QStringLiteral("INSERT INTO cs_comment (agentSessionId) VALUES (?)"),
        "DBCommentAgent::saveCommentAgentSession(),ERROR:保存评价的客服会话失败.channelId=",
        agentSessionId);
}

bool DBCommentAgent::isCommentAgentSessionExist(const QString &agentSessionId)
{
    return DBCsTable::isMarked(kCommentSelect, agentSessionId);
}
