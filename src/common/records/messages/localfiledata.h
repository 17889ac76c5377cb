#pragma once

#include <QMetaType>
#include <QString>

// One localfileinfonew row.
struct LocalFileData
{
    QString uniqueKey;
    QString filePath;
    QString fileTime;
    QString fromJid;
    QString fileId;
    QString fileSize;
    int type = 0;
    int sendType = 0;
};

Q_DECLARE_METATYPE(LocalFileData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int localfiledataMetaTypeIds[] = {
    qRegisterMetaType<LocalFileData>("LocalFileData"),
};
