#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One organisation group (a grouptable row).
struct GroupData
{
    QString groupId;
    QString groupName;
    int groupValue = 0;
};

Q_DECLARE_METATYPE(GroupData)
