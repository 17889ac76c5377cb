#pragma once

#include <QMetaType>
#include <QString>

class JsonReader;
namespace Json {
class Value;
}

// Body of a formatted-text message (content type 2): the text and its font.
struct FontTextMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString t; // the text
    QString ff; // font family
    QString fs; // font size
    QString cl; // colour
    QString fw; // font weight
    QString st; // font style
    QString td; // text decoration

protected:
    // The seven keys, shared with the text body that adds inline pictures.
    void readFontKeys(JsonReader &reader);
    void writeFontKeys(Json::Value *root) const;
};

Q_DECLARE_METATYPE(FontTextMessageContent)
