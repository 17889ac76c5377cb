/*
 * Converts a voice body to and from JSON text.
 */
#include "bodies/voicemessagecontent.h"

#include "json/bodyjson.h"

bool VoiceMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, VoiceMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        v.du = r.readInt("du");
        return true;
    });
}

QString VoiceMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    // fromJson leaves sz alone, so a fresh record filled by it writes 0 here.
    root["sz"] = Json::Int64(sz);
    root["du"] = du;
    return BodyJson::write(root);
}
