#pragma once

#include <QString>

// One work group of a customer-service channel.
class CSWorkGroupData
{
public:
    QString workgroupId;
    QString channelId;
    QString workgroupName;
    QString welcome;
    int status = -2;
};
