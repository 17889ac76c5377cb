#include "usersettingdata.h"

UserSettingData::UserSettingData() = default;
UserSettingData::UserSettingData(const UserSettingData &other) = default;
UserSettingData &UserSettingData::operator=(const UserSettingData &other) = default;
UserSettingData::~UserSettingData() = default;

UserSettingData *UserSettingData::instance()
{
    // Deliberately never deleted: plug-ins may hold the pointer until exit.
    static UserSettingData *const record = new UserSettingData;
    return record;
}
