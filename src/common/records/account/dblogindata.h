#pragma once

#include <QMetaType>
#include <QString>

// One saved login (a loginInfo row).
struct DBLoginData
{
    QString loginKey;
    QString trueAccount;
    QString loginText;
    QString password;
    QString password2;
    int showType = 0;
    int isSavePassword = 0;
    int isAutoLogin = 0;
    QString photoUrl;
    QString loginTime;
    QString displayname;
    QString signature;
    QString empphonenum;
    QString RemCookie;
    int PasswordLength = 0;
    QString DeviceNo;
};

Q_DECLARE_METATYPE(DBLoginData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int dblogindataMetaTypeIds[] = {
    qRegisterMetaType<DBLoginData>("DBLoginData"),
};
