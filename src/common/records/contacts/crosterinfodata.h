#pragma once

#include "records/contacts/rostermemberitem.h"

#include <QList>
#include <QMetaType>

// One roster group or friend group with its members.
struct CRosterInfoData
{
    QString groupId;
    int itemCount = 0;
    QString groupName;
    QList<RosterMemberItem> items;
};

typedef QList<CRosterInfoData> GroupInfoList;

Q_DECLARE_METATYPE(CRosterInfoData)

// "GroupInfoList" is a type of its own, not a second name of the list's: it
// gets an id of its own, under which receivers of the group-list signals find
// it. The list's functions copy and destroy it.
inline int registerGroupInfoListType()
{
    using Functions = QtMetaTypePrivate::QMetaTypeFunctionHelper<GroupInfoList>;
    return QMetaType::registerNormalizedType(
        QByteArrayLiteral("GroupInfoList"), Functions::Destruct, Functions::Construct,
        int(sizeof(GroupInfoList)),
        QMetaType::NeedsConstruction | QMetaType::NeedsDestruction | QMetaType::MovableType,
        nullptr);
}

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int crosterinfodataMetaTypeIds[] = {
    qRegisterMetaType<CRosterInfoData>("CRosterInfoData"),
    qRegisterMetaType<QList<CRosterInfoData>>("QList<CRosterInfoData>"),
    registerGroupInfoListType(),
};
