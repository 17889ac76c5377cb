/*
 * Reads an approval body into its record, first the plain keys and then the users of "us", whose
 * names are escaped before they are joined, so usNames is as ready for HTML as the single names.
 */
#include "bodies/approvalmessagecontent.h"

#include "json/bodyjson.h"

namespace {

void appendJoined(QString *joined, const QString &separator, const QString &part)
{
    // Without this test the joined text would start with a separator. Ids 7 and 9 give "7" after
    // the first call and "7,9" after the second.
    if (!joined->isEmpty())
        *joined += separator;
    *joined += part;
}

} // namespace

bool ApprovalMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, ApprovalMessageContent &v) {
        v.s = BodyJson::escaped(r.readText("s"));
        v.sid = r.readText("sid");
        v.rs = r.readText("rs");
        v.hsy = r.readBool("hsy");
        v.rn = BodyJson::escaped(r.readText("rn"));
        v.rid = r.readText("rid");
        v.info = BodyJson::escaped(r.readText("info"));
        v.st = r.readInt("st");
        v.sc = r.readInt("sc");
        v.reqid = r.readText("reqid");
        v.auName = r.readText("auName");
        v.auid = r.readText("auid");
        // The result of the walk over the users is the result of the whole read.
        return BodyJson::forEachObject(r, "us", [&v](JsonReader &element) {
            ApprovalUser user;
            user.id = element.readText("id");
            user.n = BodyJson::escaped(element.readText("n"));
            v.us.append(user);
            appendJoined(&v.usNames, QStringLiteral("、"), user.n);
            appendJoined(&v.usIds, QStringLiteral(","), user.id);
            return true;
        });
    });
}
