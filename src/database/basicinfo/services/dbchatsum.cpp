/*
 * Records which agent sessions have a chat summary, one id per row of cs_chatsum; saving and
 * testing both go through the mark helpers of DBCsTable, which handle empty and already stored
 * ids.
 */
#include "basicinfo/services/dbchatsum.h"

#include "basicinfo/services/dbcstable.h"

namespace {

const QString kChatSumSelect
    = QStringLiteral("SELECT agentSessionId FROM cs_chatsum WHERE agentSessionId = ?");

} // namespace

void DBChatSum::saveChatSumAgentSession(const QString &agentSessionId)
{
    DBCsTable::saveMark(QStringLiteral("INSERT INTO cs_chatsum (agentSessionId) VALUES (?)"),
                        "DBChatSum::saveChatSumAgentSession(),ERROR:保存小结的客服会话失败.channelId=",
                        agentSessionId);
}

bool DBChatSum::isChatSumAgentSessionExist(const QString &agentSessionId)
{
    return DBCsTable::isMarked(kChatSumSelect, agentSessionId);
}
