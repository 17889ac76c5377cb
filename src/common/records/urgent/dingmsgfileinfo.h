#pragma once

#include <QMetaType>
#include <QString>

// A file or picture attached to an urgent message.
struct DingMsgFileInfo
{
    // Reads "id", "n" and "sz" (not the duration). A text that is not a JSON
    // object gives false and changes nothing; a key of another type than its
    // member reads as empty or 0.
    bool fromJson(const QString &text);
    // {"id","n","sz"}, compact.
    QString toJson() const;

    QString id;
    QString name;
    qint64 size = 0;
    int duration = 0; // part of no text form
};

Q_DECLARE_METATYPE(DingMsgFileInfo)
