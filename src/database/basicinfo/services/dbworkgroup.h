#pragma once

#include "records/services/csworkgroupdata.h"

#include <QList>
#include <QString>

// The work groups of the customer-service channels ("cs_workgroup").
class DBWorkgroup
{
public:
    static void deleteWorkgroupByChannel(const QString &channelId);
    // Inserts the groups under `channelId` in one batch; failures are not
    // logged.
    static void saveWorkgroupList(const QString &channelId, const QList<CSWorkGroupData> &list);
    static QList<CSWorkGroupData> getWorkgroupList(const QString &channelId);
};
