#pragma once

#include <QString>

// The agent sessions that have a saved evaluation ("cs_comment").
class DBCommentAgent
{
public:
    static void saveCommentAgentSession(const QString &agentSessionId);
    // False for an empty id.
    static bool isCommentAgentSessionExist(const QString &agentSessionId);
};
