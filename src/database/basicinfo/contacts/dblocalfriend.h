#pragma once

#include "records/contacts/frienddata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The user's contacts in "localfriendNew" of basicInfo.db, joined with the two
// contact-group tables when read. Writers run on the calling thread's pooled
// connection, readers on DB::getBasicInfoDB().
class DBLocalFriend
{
public:
    // The official service account, listed under the "service" group.
    static const char *const kOfficialAccountJid;

    // Updates the row of each known jid (all but issys, birthday and
    // iscooperate) and inserts the others; a batch of two or more runs in
    // one transaction. Failed records are skipped.
    static void batchSaveFriendInfoList(const QList<FriendData> &listFrddata);
    // Clears the inner-friend (or outside-friend) flag; the row stays.
    static bool delFriendInfoByJid(const QString &myjid, const QString &frdjid, bool bInnerFriend);
    static bool updateFriendMysetName(const QString &strJid, const QString &strMysetName,
                                      const QString &strMysetNamePY);
    static bool updateFriendPhotoName(const QString &strJid, const QString &strPhotoName);
    static void updateFriendFirstNamePY(const QMap<QString, QString> &mapData);

    // A default record when the jid has no row.
    static FriendData getFriendInfoByJid(const QString &myjid, const QString &frdjid);
    // Inner and outside friends outside group -1.
    static QList<FriendData> getAllFriendInfo();
    static QList<FriendData> getFriendInfoByJids(const QStringList &jids);
    // `pattern` is bound as given: the caller supplies the LIKE wildcards.
    static QMap<QString, FriendData> searchFriendInfo(const QString &pattern);
    static bool isFriendExist(const QString &jid);
    // -1 without a row, 0 for NULL.
    static int getFriendFullVersion(const QString &jid);
    static int getFriendSmallVersion(const QString &jid);
    static bool hasFriendWithoutFirstNamePY();
};
