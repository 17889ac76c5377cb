/*
 * Maps the five vote fields to and from a flat JSON object; both directions use the same key
 * names.
 */
#include "bodies/votemessagecontent.h"

#include "json/bodyjson.h"

bool VoteMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, VoteMessageContent &v) {
        v.uid = r.readText("uid");
        v.n = r.readText("n");
        v.t = r.readText("t");
        v.vid = r.readText("vid");
        // sm travels as a JSON boolean, while the other four are texts.
        v.sm = r.readBool("sm");
        return true;
    });
}

QString VoteMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["uid"] = BodyJson::text(uid);
    root["n"] = BodyJson::text(n);
    root["t"] = BodyJson::text(t);
    root["vid"] = BodyJson::text(vid);
    root["sm"] = sm;
    return BodyJson::write(root);
}
