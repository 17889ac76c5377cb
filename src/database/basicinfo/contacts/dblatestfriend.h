#pragma once

#include "records/contacts/dbfrienddata.h"
#include "records/contacts/frienddata.h"
#include "records/messages/messagedata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The recent contacts ("latestfriendnew"), the open sessions
// ("unclosesession") and their saved order ("unclosesessionorder") of
// basicInfo.db. Writers run on the calling thread's pooled connection,
// readers on DB::getBasicInfoDB() unless a flag says otherwise.
class DBLatestFriend
{
public:
    // The open-session entry that collects the folded service numbers.
    static const char *const kInFoldServerNum;

    // Recent contacts.
    static void batchSaveLatestFriend(const QList<DBFriendData> &listLatestData);
    // Never inserts.
    static void updateLatestMsg(const QString &strContactJid, const QString &strLastContent,
                                const QString &strLastTime);
    static bool delLatestFriend(const QString &myjid, const QString &frdjid);
    static bool delAllLatestFriend(const QString &jid);
    static QStringList getAllLatestFriendJids();
    static QMap<QString, DBFriendData> getLatestFriendMap();
    static DBFriendData getLatestFriendByJid(const QString &jid);
    static QVector<DBFriendData> getLatestFriendList(int limit, int offset);
    static MessageData getLatestMessage(const QString &jid);

    // Lists and searches of recent contacts.
    // At most 50 people (mode 1: no rooms either), newest first.
    static QStringList getRecentChatJids(int mode);
    static QVector<QString> getLatestFriendJidPage(int limit, int offset,
                                                   const QStringList &excluded);
    // Per jid a recency key: a smaller key is a more recent partner.
    static QMap<QString, QString> getLatestSessionTime(bool useThreadConnection);
    static QMap<QString, FriendData> searchLatestFriend(const QString &strText,
                                                        bool useThreadConnection);
    // People and rooms whose name or pinyin contains `keyword` literally.
    static QVector<DBFriendData> searchLatestContacts(const QString &keyword,
                                                      const QStringList &excluded);

    // Open sessions and their order.
    static void batchSaveUnCloseSession(const QList<DBFriendData> &listSessionData);
    static bool updateSessionTopStatus(const QString &strJID, bool bIsTop, bool bIsServer);
    static bool UpdateServiceNumSessionIsFold(const QString &strJID, bool bIsFold);
    static bool updateSessionAttachGroup(const QString &strSessionJID, const QString &strGroupID);
    // Writes the non-empty last content, time and display time of each
    // record; the result of the last statement, false when none ran.
    static bool updateUnCloseSessionInfo(const QList<DBFriendData> &list, bool useMainConnection);
    static bool deleteLocalSession(const QString &strJID);
    static bool deleteLocalAllSession();
    static bool SaveUnCloseSessionListOrder(const QString &strUserID,
                                            const QString &strSessionListOrder);
    static QString getUnCloseSessionListOrder(const QString &userId);
    static QStringList getTopSessionJids();

    // The session list.
    static QList<DBFriendData> getNormalUnCloseSessionList(const QStringList &excluded);
    static QList<DBFriendData> getNoMetionSessionList(const QStringList &jids);
    static QList<DBFriendData> getInFoldServerSessionList();
    static QList<DBFriendData> getAttachGroupSessionList(const QStringList &excluded);
    static QMap<QString, DBFriendData> getAttachGroupLatestSession(const QStringList &excluded);
};
