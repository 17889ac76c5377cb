#pragma once

#include <QString>

// The login configuration the sign-in plug-ins and the main window share:
// delivered by event 4174, sent back in 4235, answered by query 4341. The
// members and their order are shared with the plug-ins.
struct LoginConfigData
{
    QString serverName;
    QString accountName; // the user's phone for phone logins
    QString passwordHash; // never the password itself
    int status = 0; // a show type: 1 online, 2 away, 4 busy
    QString statusText;
    QString userId;
    bool mobileLogin = false;
    bool agent = false;
    qint8 loginType = 0;
};
