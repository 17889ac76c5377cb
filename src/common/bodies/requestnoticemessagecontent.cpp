/*
 * Fills a request notice from its JSON body, where `tp` decides which other keys are read; a kind
 * other than 1 or 2 is accepted with `tp` alone.
 */
#include "bodies/requestnoticemessagecontent.h"

#include "json/bodyjson.h"

bool RequestNoticeMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, RequestNoticeMessageContent &v) {
        const Json::Value &kind = r.value("tp");
        // The kind may come as decimal text or as a number.
        v.tp = kind.isString() ? BodyJson::decimalValue(kind) : r.readInt("tp");
        if (v.tp == 1) {
            v.t = BodyJson::escaped(r.readText("t"));
            v.c = BodyJson::escaped(r.readText("c"));
        } else if (v.tp == 2) {
            v.uid = r.readText("uid");
            v.n = r.readText("n");
            v.p = r.readText("p");
            v.requestContent = BodyJson::escaped(r.readText("c"));
            v.reqId = r.readText("reqId");
            v.type = r.readText("type");
            v.state = 2;
        }
        return true;
    });
}
