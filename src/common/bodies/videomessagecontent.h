#pragma once

#include <QMetaType>
#include <QString>

// Body of a video message (content type 13).
struct VideoMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString n; // file name
    qint64 sz = 0;
    int du = 0; // duration
    int ro = 0; // rotation
    int fo = 0;
    QString pid; // preview picture id
    QString pn; // preview picture name
    qint64 psz = 0; // preview picture size
};

Q_DECLARE_METATYPE(VideoMessageContent)
