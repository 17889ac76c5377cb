#pragma once

#include <QString>

class QSqlDatabase;

// The time marks and version numbers kept as keyed rows of "last_time":
// "all_session" and "session_set" in "sessionManager.db"; "group_timestamp",
// "myBlackList_version" and "myFavRooms_version" in "basicInfo.db";
// "myDuuMsg_version" in "duuInfo.db". Writers use the calling thread's pooled
// connection, readers the main connection (both the one connection of
// "duuInfo.db" there). A missing or empty mark reads "-1", a missing version 0.
class DBLastTime
{
public:
    // Inserts the "all_session" row; never updates (an existing row is logged).
    static void saveLastTime(const QString &strLastTime);
    // The same insert on a given connection of a session file (its opener
    // seeds the row on its main connection); false, logged, on failure.
    static bool insertAllSession(const QSqlDatabase &db, const QString &strLastTime);
    // Updates the "all_session" row; never inserts.
    static void updateLastTime(const QString &strLastTime);
    static QString getAllSessionLastTime();
    static bool isExistAllSession();

    static void updateLatestSessionSettingTime(const QString &strLatestTime);
    static QString getSessionSetTime();
    static bool isExistSessionSet();

    static void updateLatestGroupTime(const QString &strLatestTime);
    static QString getGroupTimestamp();
    static bool isExistGroupTimestamp();

    static void saveMyBlackListVersion(qint64 nVersion);
    static qint64 getMyBlackListVersion();
    static void saveMyFavRoomsVersion(qint64 nVersion);
    static qint64 getMyFavRoomsVersion();
    static void saveMyDuuMsgVersion(qint64 nVersion);
    static qint64 getMyDuuMsgVersion();
};
