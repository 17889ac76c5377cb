#pragma once

#include <QMetaType>
#include <QNetworkProxy>
#include <QString>

// The logged-in account, filled by the login plug-in and held by the
// application context. It crosses the plug-in boundary by pointer, so the
// login... members, which only the plug-ins read, keep their places and types.
struct LoginUserInfo
{
    LoginUserInfo();
    LoginUserInfo(const LoginUserInfo &other);
    LoginUserInfo &operator=(const LoginUserInfo &other);
    ~LoginUserInfo();

    int loginValue1 = 0;
    QString loginText1;
    QString loginText2;
    int loginValue2 = 0;
    QString loginText3;
    QString loginText4;
    int loginValue3 = 0;
    QString loginText5;
    QString xmppDomain;
    QString loginText6;
    QString loginText7;
    int loginValue4 = 0;
    bool loginFlag1 = false;
    bool loginFlag2 = false;
    QNetworkProxy proxy;
    QString loginText8;
    QString loginText9;
    QString loginText10;
    QString loginText11;
    QString loginText12;
    QString loginText13;
    QString userId;
    QString loginText14;
    QString loginText15;
    bool loginFlag3 = false;
    QString companyCode;
    bool loginFlag4 = false;
    QString accountText1;
    QString accountText2;
    bool loginFlag5 = false;
    bool loginFlag6 = false;
    bool loginFlag7 = false;
    bool loginFlag8 = false;
    bool loginFlag9 = false;
    bool loginFlag10 = false;
    bool loginFlag11 = false;
    QString loginText16;
    bool loginFlag12 = false;
    bool loginFlag13 = false;
    bool loginFlag14 = false;
    bool loginFlag15 = true;
    bool loginFlag16 = false;
};

Q_DECLARE_METATYPE(LoginUserInfo)
