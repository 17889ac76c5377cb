#pragma once

#include <QMetaType>
#include <QString>

// Where the visitor of an agent (customer-service) session came from, as the
// user-source query answers it. The members after the session id are named
// after the reply keys that fill them.
struct UserResourceData
{
    QString agentSessionId;
    QString userIp;
    QString userAddress;
    QString systemName;
    QString fromUrl;
    QString workGroupName;
};

Q_DECLARE_METATYPE(UserResourceData)

// Known to the metatype system under this name before main, so queued
// signals carry it across threads.
[[maybe_unused]] static const int userresourcedataMetaTypeIds[] = {
    qRegisterMetaType<UserResourceData>("UserResourceData"),
};
