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

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int groupdataMetaTypeIds[] = {
    qRegisterMetaType<GroupData>("GroupData"),
    qRegisterMetaType<QList<GroupData>>("QList<GroupData>"),
};
