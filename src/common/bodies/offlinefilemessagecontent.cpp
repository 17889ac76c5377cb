/*
 * Converts an offline file body between JSON and the struct, where the flag `src` is a bool in
 * memory and a number in the text.
 */
#include "bodies/offlinefilemessagecontent.h"

#include "json/bodyjson.h"

bool OfflineFileMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, OfflineFileMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        v.sz = r.readInt64("sz");
        int src = 0;
        // A value integerValue() refuses gives false, and so does another integer such as 2.
        v.src = BodyJson::integerValue(r.value("src"), &src) && src == 1;
        return true;
    });
}

QString OfflineFileMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    root["sz"] = Json::Int64(sz);
    root["src"] = src ? 1 : 0;
    return BodyJson::write(root);
}
