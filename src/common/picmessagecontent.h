#pragma once

#include <QMetaType>
#include <QString>

// Body of a picture message (content type 3).
struct PicMessageContent
{
    QString id;
    QString fid;
    qint64 sz = 0;
    qint64 w = 0;
    qint64 h = 0;
    qint64 tp = 0; // 2 marks an animated emoticon
    QString pkid;
};

Q_DECLARE_METATYPE(PicMessageContent)
