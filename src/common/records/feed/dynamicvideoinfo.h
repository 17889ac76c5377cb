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
};
