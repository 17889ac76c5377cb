#pragma once

#include "records/services/csworkgroupdata.h"

#include <QList>
#include <QMetaType>
#include <QString>

// One customer-service channel with its work groups.
class CSChannelData
{
public:
    void setPhotoName(const QString &name);
    // The local picture of a channel photo name: the customer-service
    // picture for an empty name, else the head picture of that name.
    static QString photoPathOf(const QString &name);

    // Channels are the same when their versions are.
    bool operator==(const CSChannelData &other) const { return version == other.version; }
    bool operator!=(const CSChannelData &other) const { return !(*this == other); }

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

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int cschanneldataMetaTypeIds[] = {
    qRegisterMetaType<CSChannelData>("CSChannelData"),
};
