/*
 * Maps a document link between its record and a flat JSON object, where reading skips absent keys
 * and writing sets every key, even for an empty member.
 */
#include "bodies/doclinkmessagecontent.h"

#include "json/bodyjson.h"

namespace {

// Leaves the member untouched when the key is absent, so a missing key differs from one given as
// an empty text, which does overwrite it.
void readGiven(JsonReader &r, const char *key, QString *member)
{
    if (r.has(key))
        *member = r.readText(key);
}

} // namespace

bool DocLinkMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, DocLinkMessageContent &v) {
        // Handled apart from the other keys because this text is escaped before it is stored.
        if (r.has("n"))
            v.n = BodyJson::escaped(r.readText("n"));
        readGiven(r, "sz", &v.sz);
        readGiven(r, "lk", &v.lk);
        readGiven(r, "did", &v.did);
        readGiven(r, "cid", &v.cid);
        readGiven(r, "mt", &v.mt);
        return true;
    });
}

QString DocLinkMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["n"] = BodyJson::text(n);
    root["sz"] = BodyJson::text(sz);
    root["lk"] = BodyJson::text(lk);
    root["info"] = BodyJson::text(info);
    root["did"] = BodyJson::text(did);
    root["cid"] = BodyJson::text(cid);
    root["mt"] = BodyJson::text(mt);
    return BodyJson::write(root);
}
