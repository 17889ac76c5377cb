#pragma once

#include <QString>

// The agent-session id of each chat session ("cs_agent_session").
class DBAgentSession
{
public:
    // Nothing for an empty session id; else updates or inserts.
    static void saveAgentSessionId(const QString &sessionId, const QString &agentSessionId);
    static void updateAgentSessionId(const QString &sessionId, const QString &agentSessionId);
    static void deleteAgentSessionId(const QString &sessionId);
    // Empty without a row.
    static QString getAgentSessionId(const QString &sessionId);
};
