#pragma once

#include "records/messages/sessionsettingdata.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The per-session settings of "sessionManager.db" (table sessionsetting):
// pinned to the top and no prompt for new messages, stored as "T" or "F". A
// session with both flags clear has no row. Writers run on the calling
// thread's pooled connection, readers on DBSession::getDB.
class DBSessionSetting
{
public:
    // Inserts a new session's row (also with both flags clear), else updates.
    static void saveSettingData(const SessionSettingData &settingData);
    // Updates, inserts a missing row, or deletes it when both flags are clear.
    static void updateSettingData(const SessionSettingData &sessionSettingData);
    static void deleteSessionSetting(const QString &strSessionJid);

    static bool hasSessionSetting();
    static QMap<QString, SessionSettingData> getAllSessionSetting();
    // A default record for the empty id or a session without a row.
    static SessionSettingData getSessionSetting(const QString &strSessionJid);
    static QStringList getNotHintSessionList();
};
