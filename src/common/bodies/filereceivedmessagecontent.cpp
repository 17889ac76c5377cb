/*
 * Maps a file receipt between its record and a JSON object of two texts and a size, which stays a
 * 64-bit integer so that files over 2 GB keep their exact size.
 */
#include "bodies/filereceivedmessagecontent.h"

#include "json/bodyjson.h"

bool FileReceivedMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, FileReceivedMessageContent &v) {
        v.fid = r.readText("fid");
        v.n = r.readText("n");
        v.sz = r.readInt64("sz");
        return true;
    });
}

QString FileReceivedMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["fid"] = BodyJson::text(fid);
    root["n"] = BodyJson::text(n);
    root["sz"] = Json::Int64(sz);
    return BodyJson::write(root);
}
