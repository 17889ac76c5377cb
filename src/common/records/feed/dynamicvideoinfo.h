#pragma once

#include <QString>

// The video a colleague-circle status carries (status type 3).
struct DynamicVideoInfo
{
    QString id; // file id
    QString n; // file name
    int sz = 0; // file size
    int du = 0; // duration
    int ro = 0;
    QString pid; // preview picture id
    QString pn; // preview picture name
    int psz = 0; // preview picture size

    // Fills the video from its JSON text, numbers as sent (neither scaled
    // nor checked); a text that is no video card leaves it as it was.
    void fromJson(const QString &json);
    // The video's JSON text as a saved favourite keeps it.
    static QString toJson(const DynamicVideoInfo &video);
};
