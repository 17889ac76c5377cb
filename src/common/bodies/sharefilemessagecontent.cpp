/*
 * Converts a shared-file body to and from JSON text under the same three keys, so whatever toJson
 * writes, fromJson looks up again by the same names.
 */
#include "bodies/sharefilemessagecontent.h"

#include "json/bodyjson.h"

bool ShareFileMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, ShareFileMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        v.sz = r.readInt64("sz");
        return true;
    });
}

QString ShareFileMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    root["sz"] = Json::Int64(sz);
    return BodyJson::write(root);
}
