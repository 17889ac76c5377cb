/*
 * Maps a document file between its record and a flat JSON object of five keys, four of them texts
 * and the size a 64-bit integer.
 */
#include "bodies/docfilemessagecontent.h"

#include "json/bodyjson.h"

bool DocFileMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, DocFileMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        v.sz = r.readInt64("sz");
        if (r.has("did"))
            v.did = r.readText("did");
        v.mt = r.readText("mt");
        return true;
    });
}

QString DocFileMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    // The cast names jsoncpp's own 64-bit type; where that differs from qint64, a plain assignment
    // would be ambiguous between the number constructors.
    root["sz"] = Json::Int64(sz);
    root["did"] = BodyJson::text(did);
    root["mt"] = BodyJson::text(mt);
    return BodyJson::write(root);
}
