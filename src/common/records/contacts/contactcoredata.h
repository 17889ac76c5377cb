#pragma once

#include "records/contacts/vcardinfo.h"

// The contact core that FriendData and MyProfileData start with.
struct ContactCoreData
{
    ContactCoreData();
    // Not a plain copy: the card is copy-constructed (so its sign is cleaned),
    // coreSign and coreUserId are taken from the source card and coreText
    // starts empty. Assignment copies every member unchanged.
    ContactCoreData(const ContactCoreData &other);
    ContactCoreData &operator=(const ContactCoreData &other) = default;
    ~ContactCoreData();

    QString coreSign;
    VcardInfo card;
    QString jid;
    QString coreText;
    QString coreUserId;
    QString mysetname;
    QString extension2;
};

Q_DECLARE_METATYPE(ContactCoreData)
