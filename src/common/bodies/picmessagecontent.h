#pragma once

#include <QMetaType>
#include <QString>

class JsonReader;
namespace Json {
class Value;
}

// Body of a picture message (content type 3).
struct PicMessageContent
{
    // `sz` is taken only from an integral number in the 64-bit range; any
    // other value leaves it as it was without making the body unreadable.
    bool fromJson(const QString &body);
    QString toJson() const;

    // The seven keys of a picture object, `sz` like every other integer; the
    // picture items of other bodies use these.
    void readKeys(JsonReader &reader);
    Json::Value toJsonValue() const;

    QString id;
    QString fid;
    qint64 sz = 0;
    qint64 w = 0;
    qint64 h = 0;
    qint64 tp = 0; // 2 marks an animated emoticon
    QString pkid;

private:
    void readKeysButSize(JsonReader &reader);
};

Q_DECLARE_METATYPE(PicMessageContent)
