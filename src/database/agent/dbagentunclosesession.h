#pragma once

#include <QList>
#include <QString>

struct DBAgentUncloseSessionData;

// The service sessions an agent has not closed yet, table uncloseSession of
// the agent file. Writers run on the agent worker's thread, the reader on
// its caller's; an empty work group or start time never overwrites a stored
// one.
class DBAgentUncloseSession
{
public:
    // Inserts all eight columns of a new session, else updates the row.
    static void saveSession(const DBAgentUncloseSessionData &friendData);
    // Each record's message part, more than one record in one transaction;
    // a new session's name and icon stay empty.
    static void
    saveSessionMessage(const QList<DBAgentUncloseSessionData> &listAgentUncloseSessionData);
    static void deleteSession(const QString &strSessionId);
    static void updateSession(const DBAgentUncloseSessionData &friendData);
    static void updateSessionMessage(const DBAgentUncloseSessionData &friendData);
    static void updateStartTime(const QString &sessionId, const QString &startTime);
    static bool isSessionExist(const QString &sessionId);

    static QList<DBAgentUncloseSessionData> getAllUncloseSession();
};
