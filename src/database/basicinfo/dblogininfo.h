#pragma once

#include "records/account/dblogindata.h"

#include <QString>
#include <QVector>

// The saved login accounts: the rows of `loginInfo` in "basicInfo.db", one
// per account, keyed by its user id. Writers run on the calling thread's
// pooled connection, readers on DB::getBasicInfoDB. Every value is bound, and
// nothing is logged: the rows hold passwords and the remember-me cookie.
class DBLoginInfo
{
public:
    // Updates the account's row (its picture, display name, signature and
    // phone number stay as stored) or inserts it.
    static bool saveLoginAccount(const DBLoginData &data);
    static bool upDateAutoLogin(const QString &strUserId, int nAutoLogin);
    static bool upDatePhotoUrl(const QString &strUserId, const QString &strPhotoUrl);
    static bool delLoginAccount(const QString &strUserId);
    // Only that account's `password`.
    static bool updateLoginPassWord(QString strUserId, QString strPassword);
    // Forgets the password in one statement: `password`, `password2` and
    // `RemCookie` become the empty text, `PasswordLength` "0", both flags 0.
    static bool deleteLoginPassWord(QString strUserId);

    // The row, or a default record.
    static DBLoginData getLoginInfo(const QString &strUserId);
    // Every row, newest `loginTime` first; only the first eight members set.
    static QVector<DBLoginData> getAllLoginInfo();
    static QString getPhotoUrl(QString strUserId);
};
