#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// The sign-in state of an agent's work groups.
struct SignWorkGroupStatusData
{
    QString channelId;
    QMap<QString, int> workGroupStatus; // work group id to its state
};

Q_DECLARE_METATYPE(SignWorkGroupStatusData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int signworkgroupstatusdataMetaTypeIds[] = {
    qRegisterMetaType<SignWorkGroupStatusData>("SignWorkGroupStatusData"),
};
