#pragma once

#include <QMetaType>
#include <QString>

// The requests and results of the personal-account and onboarding clients.
// Passwords arrive RSA-encrypted from the caller; none of these texts is
// ever logged in clear.

struct CheckSmsVerifyCodeRequest
{
    QString mobile;
    QString verifyCode;
    QString sceneId;
};

struct RegisterAccountRequest
{
    QString mobile;
    QString userName;
    QString encryptPassword;
    QString operationCode;
    QString companyName;
    QString deviceNo;
    QString deviceDesc;
};

struct SetPasswordRequest
{
    QString mobile;
    QString userId;
    QString companyCode;
    QString encryptPassword;
    QString verifyCode;
    QString operationCode;
    QString deviceNo;
    QString deviceDesc;
};

struct CheckSmsVerifyCodeResult
{
    int code = 0;
    QString operationCode;
};

struct RegisterAccountResult
{
    QString account;
    QString companyCode;
    QString employeeCode;
};

struct SetPasswordResult
{
    QString account;
    QString companyCode;
    QString employeeCode;
};

struct QueryUserJoinApplyResult
{
    QString companyName;
    QString companyAdmin;
};

Q_DECLARE_METATYPE(CheckSmsVerifyCodeResult)
Q_DECLARE_METATYPE(RegisterAccountResult)
Q_DECLARE_METATYPE(SetPasswordResult)
Q_DECLARE_METATYPE(QueryUserJoinApplyResult)
