#pragma once

#include "records/contacts/crosterinfodata.h"
#include "records/contacts/groupdata.h"

#include <QList>
#include <QObject>
#include <QString>

// The contact groups: inner groups in "grouptable", outside-friend groups in
// "friendGrouptable", and per user the version of each stored list.
// Writers run on the calling thread's pooled connection, readers on
// DB::getBasicInfoDB().
class DBGroup : public QObject
{
    Q_OBJECT

public:
    explicit DBGroup(QObject *parent = nullptr);

    static bool saveGroup(const CRosterInfoData &groupData);
    static bool saveOutsideFriendGroup(const CRosterInfoData &groupData);
    static bool delGroupById(const QString &strGroupId);
    static bool delOutsideFriendGroupById(const QString &strGroupId);
    static bool updateGroup(const QString &strGroupId, const QString &strGroupName);
    static bool updateOutsideFriendGroup(const QString &strGroupId, const QString &strGroupName);
    // Updates the user's row whenever it exists (whatever it holds), else
    // inserts one.
    static void saveGroupFriendVersion(const QString &strMyJid, const QString &strVersion);
    static void saveOutsideGroupFriendVersion(const QString &strMyJid, const QString &strVersion);

    // Inner groups other than -1, in row order.
    static QList<GroupData> getGroupList();
    static QList<GroupData> getOutsideFriendGroupList();
    // "-1" without a row.
    static QString getGroupFriendVersion(const QString &myJid);
    static QString getOutsideGroupFriendVersion(const QString &myJid);
};
