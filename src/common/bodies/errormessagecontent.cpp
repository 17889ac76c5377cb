/*
 * Reads an error answer; a code text that is not a decimal integer becomes 0, as QString::toInt
 * defines.
 */
#include "bodies/errormessagecontent.h"

#include "json/bodyjson.h"

bool ErrorMessageContent::fromJson(const QString &body)
{
    return BodyJson::read(body, this, [](JsonReader &r, ErrorMessageContent &v) {
        v.errCode = r.readText("errCode").toInt();
        v.message = r.readText("message");
        return true;
    });
}
