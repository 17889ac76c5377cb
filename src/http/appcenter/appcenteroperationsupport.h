#pragma once

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogstatement.h"
#include "json/jsonaccess.h"

#include <QList>
#include <QString>

#include <optional>

class CPassportLoginServer;

// What the sources of the application-centre client share: its log, the
// passport holder it tells of 302 and 480, and the encoding of form values.
namespace AppCenterOperationSupport {

inline CLogStatement operationLog(int level = 2)
{
    return CLogStatement(level, QStringLiteral("HttpApplicationOperationNew"));
}

inline CPassportLoginServer *passportHolder()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

// A form value: its UTF-8 bytes percent-encoded, so it can never split a field.
inline QString formValue(const QString &value)
{
    return HttpClientSupport::percentEncoded(value);
}

// The service's refusal in a reply's "code", judged by HttpReplyReader: none
// when the code, a JSON integer or decimal text, is one of `accepted`; else
// the code as given (a value that is no code as compact JSON, a missing one
// empty). A text code is accepted only as written in its plain form ("0",
// "4"): "04" or "-0" are refusals. A real or out-of-range code is never taken
// for success; a missing one is a refusal unless the operation's replies may
// leave it out (MissingIsZero: it then reads as 0).
inline std::optional<QString>
refusedCode(const Json::Value &root, const QList<int> &accepted = { 0 },
            HttpReplyReader::MissingCode missing = HttpReplyReader::MissingFails)
{
    const HttpReplyReader::ResultCode code = HttpReplyReader::judgeCode(
        root, HttpReplyReader::Code, HttpReplyReader::IntegerOrDecimalText, missing);
    if (code.ok) {
        const Json::Value &given = root["code"];
        const QString written = given.isString() ? JsonAccess::toTextStrict(given) : code.text;
        if (written != code.text)
            return written;
        return accepted.contains(int(code.number)) ? std::nullopt : std::optional(code.text);
    }
    if (!root.isObject() || root["code"].isNull())
        return QString();
    const Json::Value &given = root["code"];
    return given.isString() ? JsonAccess::toTextStrict(given) : JsonAccess::writeCompact(given);
}

} // namespace AppCenterOperationSupport
