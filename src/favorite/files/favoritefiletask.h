#pragma once

#include <QString>

// One favourited file the file plug-in is downloading for us.
struct FavoriteFileTask
{
    QString taskId;
    QString fileId;
    QString localPath; // the target; the plug-in writes partPath() until it ends
    qint64 lastBytes = 0; // bytes done at the last speed sample
    qint64 lastSampleTime = 0; // ms since the epoch; 0 before the first sample
    int percent = 0;
    QString speedText;
    QString sender;

    // Where the plug-in writes while the download runs: beside the target, so
    // that a file already at the target stays whole until the new one is.
    QString partPath() const { return localPath + QStringLiteral(".part"); }
};
