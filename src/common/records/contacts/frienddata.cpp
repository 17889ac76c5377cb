/*
 * Builds contacts from a JID or a core, and picks their display name.
 */
#include "records/contacts/frienddata.h"

FriendData::FriendData() = default;

FriendData::FriendData(const QString &jid)
{
    // The parameter hides the inherited member, hence this->.
    this->jid = jid;
}

FriendData::FriendData(const ContactCoreData &core)
    : ContactCoreData(core)
    , ismyfriend(true)
{ }

FriendData::~FriendData() = default;

bool FriendData::operator==(const FriendData &other) const
{
    return jid == other.jid;
}

QString FriendData::getShowName() const
{
    if (!mysetname.isEmpty())
        return mysetname;
    if (!card.nickName.isEmpty())
        return card.nickName;
    if (!card.employeeCode.isEmpty())
        return card.employeeCode;
    return jid;
}

void FriendData::setMySetName(const QString &name)
{
    mysetname = name;
}

void FriendData::setExtension2(const QString &value)
{
    extension2 = value;
}

// Replaces the card alone; coreSign and coreUserId keep their old values until a copy construction
// takes them from the card.
void FriendData::setVcardInfo(const VcardInfo &info)
{
    card = info;
}
