/*
 * Reads one person of a notice into a copy and assigns it back only when the reader reports no
 * failure.
 */
#include "bodies/groupnoticemember.h"

#include "json/jsonreader.h"

bool GroupNoticeMember::fromJson(const Json::Value &item)
{
    JsonReader r(item);
    GroupNoticeMember member(*this);
    member.id = r.readText("id");
    member.n = r.readText("n");
    member.p = r.readText("p");
    const Json::Value &s = r.value("s");
    // isInt also refuses integers outside the range of int, so 3000000000 ends as 0.
    if (s.isBool())
        member.s = s.asBool() ? 1 : 0;
    else
        member.s = s.isInt() ? s.asInt() : 0;
    member.reservedNumber = 0;
    if (r.failed())
        return false;
    *this = member;
    return true;
}
