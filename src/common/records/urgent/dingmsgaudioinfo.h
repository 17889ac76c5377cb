#pragma once

#include <QMetaType>
#include <QString>

// The voice part of an urgent message.
struct DingMsgAudioInfo
{
    DingMsgAudioInfo();

    // Reads "id", "n" and "du" (not the size). A text that is not a JSON
    // object gives false and changes nothing; a key of another type than its
    // member reads as empty or 0.
    bool fromJson(const QString &text);
    // {"du","id","n","sz"}, compact.
    QString toJson() const;

    QString id;
    QString name;
    qint64 size = 0;
    int duration = 0;
};

Q_DECLARE_METATYPE(DingMsgAudioInfo)
