#pragma once

#include <QMetaType>
#include <QString>

// Body of a voice message (content type 14).
struct VoiceMessageContent
{
    // Reads id, name and duration; the size is written but not read.
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString n;
    qint64 sz = 0;
    int du = 0; // duration
};

Q_DECLARE_METATYPE(VoiceMessageContent)
