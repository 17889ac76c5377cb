/*
 * Maps an id and a description between the record and a flat JSON object; both keys are set even
 * when their member is empty.
 */
#include "bodies/iddescmessagecontent.h"

#include "json/bodyjson.h"

bool IdDescMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, IdDescMessageContent &v) {
        v.id = r.readText("id");
        v.desc = r.readText("desc");
        return true;
    });
}

QString IdDescMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["desc"] = BodyJson::text(desc);
    return BodyJson::write(root);
}
