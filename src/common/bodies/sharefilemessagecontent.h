#pragma once

#include <QMetaType>
#include <QString>

// Body of a group shared file (content type 21).
struct ShareFileMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString n; // file name
    qint64 sz = 0;
};

Q_DECLARE_METATYPE(ShareFileMessageContent)
