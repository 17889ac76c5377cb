/*
 * Fills a mail notice from its JSON body in one pass over its keys; only `s` and `a` are escaped
 * on the way.
 */
#include "bodies/mailmessagecontent.h"

#include "json/bodyjson.h"

bool MailMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, MailMessageContent &v) {
        v.s = BodyJson::escaped(r.readText("s"));
        v.a = BodyJson::escaped(r.readText("a"));
        v.n = r.readText("n");
        // A whole number becomes local time text, a string is taken over as it came, and any other
        // kind assigns nothing.
        const Json::Value &sent = r.value("sd");
        qint64 msecs = 0;
        if (BodyJson::integerValue(sent, &msecs))
            v.sd = BodyJson::localTimeText(msecs, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else if (sent.isString())
            v.sd = JsonAccess::toText(sent);
        v.eid = r.readText("eid");
        v.plk = r.readText("plk");
        v.prlk = r.readText("prlk");
        v.pralk = r.readText("pralk");
        v.ptlk = r.readText("ptlk");
        return true;
    });
}
