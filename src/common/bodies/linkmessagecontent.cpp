/*
 * Maps a link message between its record and a flat JSON object of four texts, taken over as
 * received, without the HTML escaping that some other bodies apply.
 */
#include "bodies/linkmessagecontent.h"

#include "json/bodyjson.h"

bool LinkMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, LinkMessageContent &v) {
        v.t = r.readText("t");
        v.img = r.readText("img");
        v.hlk = r.readText("hlk");
        v.desc = r.readText("desc");
        return true;
    });
}

QString LinkMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["t"] = BodyJson::text(t);
    root["img"] = BodyJson::text(img);
    root["hlk"] = BodyJson::text(hlk);
    root["desc"] = BodyJson::text(desc);
    return BodyJson::write(root);
}
