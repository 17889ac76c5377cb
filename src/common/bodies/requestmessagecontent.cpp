/*
 * Fills a request message from its JSON body, with the texts left unescaped.
 */
#include "bodies/requestmessagecontent.h"

#include "json/bodyjson.h"

bool RequestMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, RequestMessageContent &v) {
        v.reqid = r.readText("reqid");
        v.uid = r.readText("uid");
        v.n = r.readText("n");
        v.p = r.readText("p");
        v.cpn = r.readText("cpn");
        v.rs = r.readText("rs");
        v.reservedNumber = 0;
        // toInt() gives 0 for text that is no number, so a bad `au` does not refuse the body.
        v.au = r.readText("au").toInt();
        return true;
    });
}
