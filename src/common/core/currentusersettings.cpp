/*
 * Looks the record up again at each call and keeps no pointer of its own.
 */
#include "core/currentusersettings.h"

#include "core/commonfun.h"
#include "settings/usersettingdata.h"

const UserSettingData *currentUserSettings()
{
    if (const UserSettingData *stored = CommonFun::getUserSettings())
        return stored;
    return UserSettingData::instance();
}
