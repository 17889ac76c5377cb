#pragma once

#include <QMetaType>
#include <QString>

// Body of the notice that the peer received a file (content type 25).
struct FileReceivedMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString fid;
    QString n;
    qint64 sz = 0;
};

Q_DECLARE_METATYPE(FileReceivedMessageContent)
