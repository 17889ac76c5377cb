/*
 * Converts a picture body between JSON and the struct, and lends its key reading and writing to
 * bodies that hold pictures as items. The two ways of reading share readKeysButSize() and differ
 * only in how they treat `sz`.
 */
#include "bodies/picmessagecontent.h"

#include "json/bodyjson.h"

bool PicMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, PicMessageContent &v) {
        v.readKeysButSize(r);
        // A size that is not an integral number keeps the old one, and is no
        // reason to refuse the picture.
        BodyJson::integerValue(r.value("sz"), &v.sz);
        return true;
    });
}

QString PicMessageContent::toJson() const
{
    return BodyJson::write(toJsonValue());
}

// Reads `sz` by the reader's own integer rule, so a bad size is treated like a bad `w` or `h`.
void PicMessageContent::readKeys(JsonReader &r)
{
    readKeysButSize(r);
    sz = r.readInt64("sz");
}

void PicMessageContent::readKeysButSize(JsonReader &r)
{
    id = r.readText("id");
    fid = r.readText("fid");
    w = r.readInt64("w");
    h = r.readInt64("h");
    tp = r.readInt64("tp");
    pkid = r.readText("pkid");
}

Json::Value PicMessageContent::toJsonValue() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["fid"] = BodyJson::text(fid);
    root["sz"] = Json::Int64(sz);
    root["w"] = Json::Int64(w);
    root["h"] = Json::Int64(h);
    root["tp"] = Json::Int64(tp);
    root["pkid"] = BodyJson::text(pkid);
    return root;
}
