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
