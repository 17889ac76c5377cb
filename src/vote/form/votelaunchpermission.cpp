/*
 * Decides by rank first, then by a single list picked by isChatDisable, so neither list can block
 * the leader or a sub-owner.
 */
#include "form/votelaunchpermission.h"

#include "records/contacts/mucdata.h"

bool VoteLaunchPermission::isBlocked(const MucData &group, const QString &userId)
{
    // Once a manager is set, being the owner alone gives no exemption.
    const QString &leader = group.managerJid.isEmpty() ? group.ownerJid : group.managerJid;
    if (userId == leader || group.subOwners.contains(userId, Qt::CaseSensitive))
        return false;
    if (group.isChatDisable)
        return !group.roomList2.contains(userId, Qt::CaseSensitive);
    return group.roomList1.contains(userId, Qt::CaseSensitive);
}
