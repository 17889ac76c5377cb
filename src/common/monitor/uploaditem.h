#pragma once

#include <QString>

// One upload of the monitor, keyed by its sign.
struct UploadItem
{
    QString url;
    QString body;
    bool async = true;
    QString sign;
};
