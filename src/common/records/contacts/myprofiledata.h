#pragma once

#include "records/contacts/contactcoredata.h"

// The logged-in user's own profile: the contact core and two carried texts.
struct MyProfileData : public ContactCoreData
{
    MyProfileData();
    // Copy-constructs the core, so the core's copy rules apply.
    explicit MyProfileData(const ContactCoreData &core);
    ~MyProfileData();

    QString profileText1;
    QString profileText2;
};

Q_DECLARE_METATYPE(MyProfileData)
