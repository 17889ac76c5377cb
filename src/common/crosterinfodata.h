#pragma once

#include "rostermemberitem.h"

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
