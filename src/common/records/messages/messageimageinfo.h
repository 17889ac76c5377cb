#pragma once

#include <QString>

// One picture of a message body, as its img tag describes it for the file
// transfer.
struct MessageImageInfo
{
    QString fileId; // "fileid": the picture on the file service
    QString sequenceId; // "sequence", else the stored message's sequence id
    QString trueHeight; // "trueheight": the full-size picture's height
    QString trueWidth; // "truewidth"
    QString subDir; // "subdir", else the folder below "picRec" of "src"
};
