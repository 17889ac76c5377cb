#pragma once

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "log/clogstatement.h"

#include <QString>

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

} // namespace AppCenterOperationSupport
