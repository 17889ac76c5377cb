#pragma once

struct UserSettingData;

// The per-user settings record: the one stored in the application context,
// else the process's record. Never null.
const UserSettingData *currentUserSettings();
