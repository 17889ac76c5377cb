#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One workbench role of the user: its id and its name.
struct RoleInfo
{
    QString rid;
    QString rname;
};

Q_DECLARE_METATYPE(RoleInfo)

// Known to the metatype system under this name before main, so queued signals
// carry the role list across threads.
[[maybe_unused]] static const int roleinfoMetaTypeIds[] = {
    qRegisterMetaType<QList<RoleInfo>>("QList<RoleInfo>"),
};
