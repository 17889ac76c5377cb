#pragma once

#include "records/contacts/frienddata.h"

#include <QMap>
#include <QString>

// The jids of deleted friends ("deletedfriendnew"), read with their names
// from the local friend table.
class DBDeletedFriend
{
public:
    // Fails for a jid already stored.
    static bool saveDeletedFriend(const QString &jid);
    static bool deleteDeletedFriend(const QString &jid);
    // A record for every deleted jid; empty names without a contact row.
    static QMap<QString, FriendData> getDeletedFriends();
    static int getDeletedFriendCount();
};
