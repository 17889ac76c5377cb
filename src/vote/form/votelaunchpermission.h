#pragma once

#include <QString>

struct MucData;

// Whether the user may launch a vote in a group chat, by the group's chat
// restrictions. The group's leader is its manager, or its owner while it has
// no manager; the leader and the sub-owners may always launch. While chat is
// disabled only the members exempt from the ban (roomList2) may too; while it
// is allowed everybody may but the muted members (roomList1). Ids are
// compared exactly, letter case included.
class VoteLaunchPermission
{
public:
    static bool isBlocked(const MucData &group, const QString &userId);
};
