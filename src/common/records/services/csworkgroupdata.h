/*
 * Holds a work group record whose equality covers only its two ids and its name.
 */
#pragma once

#include <QString>

// One work group of a customer-service channel.
class CSWorkGroupData
{
public:
    // Records that differ only in welcome or status compare equal.
    bool operator==(const CSWorkGroupData &other) const
    {
        return workgroupId == other.workgroupId && workgroupName == other.workgroupName
            && channelId == other.channelId;
    }

    QString workgroupId;
    QString channelId;
    QString workgroupName;
    QString welcome;
    int status = -2;
};
