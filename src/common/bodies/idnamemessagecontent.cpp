/*
 * Maps an id and a name between the record and a flat JSON object; both keys are set even when
 * their member is empty.
 */
#include "bodies/idnamemessagecontent.h"

#include "json/bodyjson.h"

bool IdNameMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, IdNameMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        return true;
    });
}

QString IdNameMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    return BodyJson::write(root);
}
