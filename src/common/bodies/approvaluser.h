#pragma once

#include <QMetaType>
#include <QString>

// One user of an approval body.
struct ApprovalUser
{
    QString id;
    QString n;
};

Q_DECLARE_METATYPE(ApprovalUser)
