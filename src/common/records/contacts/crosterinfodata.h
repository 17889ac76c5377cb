#pragma once

#include "records/contacts/rostermemberitem.h"

#include <QList>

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

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int crosterinfodataMetaTypeIds[] = {
    qRegisterMetaType<CRosterInfoData>("CRosterInfoData"),
    qRegisterMetaType<QList<CRosterInfoData>>("QList<CRosterInfoData>"),
    qRegisterMetaType<QList<CRosterInfoData>>("GroupInfoList"),
};
