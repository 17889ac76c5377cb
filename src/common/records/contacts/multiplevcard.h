#pragma once

#include <QMetaType>
#include <QString>

// One account that the user's mobile number has in an enterprise.
struct MULTIPLEVCARD
{
    QString companyName;
    QString companyCode;
    QString employeeCode;
    QString userId;
    QString status;
    bool activated = false;
    QString mobile;
};

Q_DECLARE_METATYPE(MULTIPLEVCARD)
