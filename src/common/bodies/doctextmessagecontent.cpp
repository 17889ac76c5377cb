/*
 * Maps a document text between its record and two JSON keys; did is kept as received, while t is
 * escaped on reading, so "a<b" is held as "a&lt;b".
 */
#include "bodies/doctextmessagecontent.h"

#include "json/bodyjson.h"

bool DocTextMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, DocTextMessageContent &v) {
        v.did = r.readText("did");
        v.t = BodyJson::escaped(r.readText("t"));
        return true;
    });
}

QString DocTextMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["did"] = BodyJson::text(did);
    root["t"] = BodyJson::text(t);
    return BodyJson::write(root);
}
