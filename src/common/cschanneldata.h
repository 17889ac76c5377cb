/*
 * Plain data holder for one channel: numbers start at 0, flags at false and texts null, and the
 * metatype declaration lets a whole channel travel inside a QVariant.
 */
#pragma once

#include "csworkgroupdata.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One customer-service channel with its work groups.
class CSChannelData
{
public:
    QString channelId;
    QString channelName;
    QString photoName;
    QString welcome;
    QList<CSWorkGroupData> workGroups;
    int status = 0;
    bool allowClose = false;
    qint64 version = 0;
    bool allowOpen = false;
    bool isAgentFormExist = false;
    bool isEnableRobot = false;
    QString namePY;
    QString robotNickName;
    QString robotICon;
};

Q_DECLARE_METATYPE(CSChannelData)
