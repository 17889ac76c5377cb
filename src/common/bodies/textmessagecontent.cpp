/*
 * Reads and writes a text body in two parts: the inherited font keys, then the picture list under
 * "img".
 */
#include "bodies/textmessagecontent.h"

#include "json/bodyjson.h"

bool TextMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, TextMessageContent &v) {
        v.readFontKeys(r);
        return BodyJson::forEachObject(r, "img", [&v](JsonReader &item) {
            PicMessageContent picture;
            picture.readKeys(item);
            // Pictures keep the array's order, which the n-th placeholder of the text relies on.
            v.img.append(picture);
            return true;
        });
    });
}

QString TextMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    writeFontKeys(&root);
    root["img"] = BodyJson::array(img, [](const PicMessageContent &p) { return p.toJsonValue(); });
    return BodyJson::write(root);
}
