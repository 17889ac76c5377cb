/*
 * Derives a member's photo, display name and sort key from the stored fields; nothing is cached,
 * so later field changes show at the next call.
 */
#include "records/contacts/mucmemberdata.h"

#include "core/photonamerule.h"

MucMemberData::MucMemberData(const QString &memberJid)
    : memberJid(memberJid)
{ }

void MucMemberData::setPhotoName(const QString &name)
{
    applyPhotoNameRule(name, &photoName, &photoPath);
}

QString MucMemberData::showName(bool useRoomName) const
{
    if (!mysetname.isEmpty())
        return mysetname;
    if (useRoomName && !mucsignature.isEmpty())
        return mucsignature;
    if (!nickname.isEmpty())
        return nickname;
    if (!accountno.isEmpty())
        return accountno;
    // The nickname is empty here, so a member without names yields an empty text.
    return nickname;
}

QString MucMemberData::sortKey(bool useRoomName) const
{
    if (!mysetname.isEmpty() && !extension2.isEmpty())
        return extension2;
    // A name lacking its pinyin is passed over, and the next candidate supplies the key.
    if (useRoomName && !mucsignature.isEmpty() && !mucsignaturePY.isEmpty())
        return mucsignaturePY;
    if (!nickname.isEmpty() && !namePY.isEmpty())
        return namePY;
    if (!accountno.isEmpty())
        return accountno;
    return nickname;
}
