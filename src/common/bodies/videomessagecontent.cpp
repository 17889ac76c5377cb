/*
 * Maps a video body to and from one flat JSON object, in which the preview picture's keys pid, pn
 * and psz stand beside the clip's own.
 */
#include "bodies/videomessagecontent.h"

#include "json/bodyjson.h"

bool VideoMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, VideoMessageContent &v) {
        v.id = r.readText("id");
        v.n = r.readText("n");
        v.sz = r.readInt64("sz");
        // Sent as 64-bit values; the record keeps their low 32 bits.
        v.du = int(r.readInt64("du"));
        // A sent ro of 4294967386, which is 2^32 + 90, is stored as 90.
        v.ro = int(r.readInt64("ro"));
        v.fo = int(r.readInt64("fo"));
        v.pid = r.readText("pid");
        v.pn = r.readText("pn");
        v.psz = r.readInt64("psz");
        return true;
    });
}

QString VideoMessageContent::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::text(id);
    root["n"] = BodyJson::text(n);
    root["sz"] = Json::Int64(sz);
    // Written from the int, so bits dropped on reading do not come back.
    root["du"] = du;
    root["ro"] = ro;
    root["fo"] = fo;
    root["pid"] = BodyJson::text(pid);
    root["pn"] = BodyJson::text(pn);
    root["psz"] = Json::Int64(psz);
    return BodyJson::write(root);
}
