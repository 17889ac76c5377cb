/*
 * Fills a short notice from its JSON body, escaping each text as it is read.
 */
#include "bodies/noticemessagecontent.h"

#include "json/bodyjson.h"

bool NoticeMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, NoticeMessageContent &v) {
        v.n = BodyJson::escaped(r.readText("n"));
        v.t = BodyJson::escaped(r.readText("t"));
        v.c = BodyJson::escaped(r.readText("c"));
        return true;
    });
}
