#pragma once

#include <QMetaType>
#include <QString>

// One member of a roster or friend group.
struct RosterMemberItem
{
    QString nickName;
    QString userId;
};

Q_DECLARE_METATYPE(RosterMemberItem)
