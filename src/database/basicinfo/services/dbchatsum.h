#pragma once

#include <QString>

// The agent sessions that have a saved chat summary ("cs_chatsum").
class DBChatSum
{
public:
    static void saveChatSumAgentSession(const QString &agentSessionId);
    // False for an empty id.
    static bool isChatSumAgentSessionExist(const QString &agentSessionId);
};
