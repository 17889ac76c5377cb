#pragma once

#include <QString>

// Whether a user still owes the acknowledgement of a DING or urgent message,
// from the message's unacknowledged list ("u1,u2@host,..."): an item equals
// the user id, or its part before "@" does (case-sensitive). Without a user
// id the user counts as not having acknowledged.
class DBUnAckList
{
public:
    static bool listsUser(const QString &unAckJidList, const QString &userId);
};
