/*
 * Builds the profile either empty or around a given contact core, with both texts null.
 */
#include "records/contacts/myprofiledata.h"

MyProfileData::MyProfileData() = default;

MyProfileData::MyProfileData(const ContactCoreData &core)
    : ContactCoreData(core)
{ }

MyProfileData::~MyProfileData() = default;
