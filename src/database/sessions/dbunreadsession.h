#pragma once

#include <QString>
#include <QStringList>

// The sessions marked unread in "sessionManager.db" (table
// message_unread_session): an id is present or absent. Writers run on the
// calling thread's pooled connection, the reader on DBSession::getDB.
class DBUnreadSession
{
public:
    // An id already present fails (logged); the empty id is stored like any.
    static void saveUnreadSession(const QString &strSessionId);
    // In one transaction; ids already present are skipped silently.
    static void saveUnreadSessionList(const QStringList &listSessionId);
    static void deleteUnreadSession(const QString &strSessionId);
    static void clearUnreadSession();
    static QStringList getUnreadSessionList();
};
