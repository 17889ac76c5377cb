/*
 * Maps a business card between its record and a flat JSON object, using the same five keys in both
 * directions.
 */
#include "bodies/cardcasemessagecontent.h"

#include "json/bodyjson.h"

bool CardcaseMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, CardcaseMessageContent &v) {
        v.fid = r.readText("fid");
        // Sent as a 64-bit value; the record keeps its low 32 bits.
        v.sys = int(r.readInt64("sys"));
        v.uid = r.readText("uid");
        v.n = r.readText("n");
        v.ec = r.readText("ec");
        return true;
    });
}

QString CardcaseMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["fid"] = BodyJson::text(fid);
    // Goes out as a JSON integer, not as text like the other four keys, which matches the integer
    // read in fromJson.
    root["sys"] = sys;
    root["uid"] = BodyJson::text(uid);
    root["n"] = BodyJson::text(n);
    root["ec"] = BodyJson::text(ec);
    return BodyJson::write(root);
}
