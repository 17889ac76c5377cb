/*
 * Converts a service card body between JSON and the struct, using the same three text keys in both
 * directions and leaving the texts unescaped when read.
 */
#include "bodies/servicevcardmessagecontent.h"

#include "json/bodyjson.h"

bool ServiceVcardMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, ServiceVcardMessageContent &v) {
        v.fid = r.readText("fid");
        v.sc = r.readText("sc");
        v.t = r.readText("t");
        return true;
    });
}

QString ServiceVcardMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["fid"] = BodyJson::text(fid);
    root["sc"] = BodyJson::text(sc);
    root["t"] = BodyJson::text(t);
    return BodyJson::write(root);
}
