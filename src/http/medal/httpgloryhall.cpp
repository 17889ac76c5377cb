/*
 * Asks the medal service for one user's medals and answers with a success flag, the user id and a
 * list. Both requests go through the same send and come back to the same slot, so the request kind
 * stored beforehand decides how the reply is read and which signal carries the result. A reply and
 * the time-out compete to end the call: whichever is first emits the result, and the call object
 * turns the other away. The result is emitted before the call is ended, since ending it releases
 * the client.
 */
#include "medal/httpgloryhall.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/cpassportloginserver.h"
#include "log/clogmanger.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>

namespace {

ServiceClientCall::Options medalCallOptions()
{
    ServiceClientCall::Options options;
    options.monitoring = ServiceClientCall::SampleAndBusiness;
    // "code" as an integer or a decimal text; a missing one reads as 0.
    options.codeAsText = true;
    options.passportBranches = false; // 480 is handled here; 302 is a failure
    // This limit is what leads to slot_oprateTimeOut, which the constructor registers.
    options.guardMs = HttpGloryHall::kTimeoutMs;
    return options;
}

// true, or a number other than 0; anything else reads false.
bool flagOf(const Json::Value &value)
{
    // Examples: 1, -1 and 0.5 read true, while 0, null and the text "1" read false. Integers are
    // read in the signedness that can hold them, because jsoncpp refuses a conversion that is out
    // of range: -1 goes through asInt64, the largest unsigned value through asUInt64.
    if (value.isBool())
        return value.asBool();
    if (value.isIntegral())
        return value.isUInt64() ? value.asUInt64() != 0 : value.asInt64() != 0;
    if (value.isDouble())
        return value.asDouble() != 0;
    return false;
}

} // namespace

HttpGloryHall::HttpGloryHall(QObject *parent)
    : QObject(parent)
    , m_call(this, medalCallOptions())
{
    m_call.setTimeoutSlot(this, &HttpGloryHall::slot_oprateTimeOut);
}

HttpGloryHall::~HttpGloryHall() = default;

void HttpGloryHall::send(const QString &url, const ServiceClientCall::Form &body)
{
    ServiceClientCall::Request request;
    request.url = url;
    request.body = body;
    m_call.send(request, this, &HttpGloryHall::slot_requestFinished);
}

void HttpGloryHall::getConfigShowMedals(const QString &userId)
{
    // The kind and the user id must be set before sending: the reply slot and the time-out slot
    // have no other way to know which signal to emit and for whom.
    m_requestKind = ShownMedals;
    m_userId = userId;
    send(getUrlCenterMedalGetConfigShowMedals(),
         ServiceClientCall::Form().text(QStringLiteral("userId"), userId));
}

void HttpGloryHall::getAllMedalsByPage(const QString &userId, int pageNo, int pageSize)
{
    m_requestKind = AllMedals;
    m_userId = userId;
    send(getUrlCenterMedalGetAllMedalsByPage(),
         ServiceClientCall::Form()
             .text(QStringLiteral("userId"), userId)
             .number(QStringLiteral("pageNo"), pageNo)
             .number(QStringLiteral("resourceType"), 1)
             .number(QStringLiteral("pageSize"), pageSize));
}

QList<MedaInfoData> HttpGloryHall::readMedals(const Json::Value &data, int kind)
{
    QList<MedaInfoData> medals;
    // jsoncpp allows access by member name only on an object or null, so the type is tested before
    // each lookup, here and for every element below.
    if (!data.isObject())
        return medals;
    const Json::Value &content = data["content"];
    if (!content.isArray())
        return medals;
    for (Json::ArrayIndex i = 0; i < content.size(); ++i) {
        const Json::Value &element = content[i];
        if (!element.isObject())
            continue;
        MedaInfoData medal;
        medal.userMedalId = HttpClientSupport::memberText(element, "userMedalId");
        medal.medalSubName = HttpClientSupport::memberText(element, "medalSubName");
        // The kind selects the image id to read. The wear flag is read for the full list only; for
        // shown medals it keeps the record's default.
        if (kind == ShownMedals) {
            medal.medalObjectId = HttpClientSupport::memberText(element, "medalObjectId");
        } else {
            medal.headObjectId = HttpClientSupport::memberText(element, "headObjectId");
            medal.wear = flagOf(element["wear"]);
        }
        medals.append(medal);
    }
    return medals;
}

void HttpGloryHall::emitResult(bool success, const QList<MedaInfoData> &medals)
{
    if (m_requestKind == ShownMedals)
        emit signal_getConfigShowMedalsFinished(success, m_userId, medals);
    else
        emit signal_getAllMedalsByPageFinished(success, m_userId, medals);
}

void HttpGloryHall::slot_requestFinished(QNetworkReply *pReply)
{
    const std::optional<ServiceClientCall::Reply> reply = m_call.takeReply(pReply);
    if (!reply)
        return; // ended: the time-out has answered
    const int status = reply->status();
    // A 200 whose transfer ended in a network error is not parsed. It falls to the last branch and
    // counts as a failure, reported with the status text "200".
    if (status == 200 && reply->networkError() == QNetworkReply::NoError) {
        resolveReply(*reply);
    } else if (status == 480) {
        if (const AppContext *context = CommonFun::getAppContext()) {
            if (CPassportLoginServer *server = context->getPassportLoginServer())
                server->UserOverdue();
        }
        emitResult(false, QList<MedaInfoData>());
    } else {
        emitResult(false, QList<MedaInfoData>());
        m_call.reportBusiness(QString(), QString::number(status));
        IMLOG_INFO << "HttpGloryHall::slot_requestFinished ERROR,荣耀殿堂操作失败表情,statusCode="
                   << status << ",Type=" << m_requestKind;
    }
    m_call.end();
}

void HttpGloryHall::resolveReply(const ServiceClientCall::Reply &reply)
{
    if (reply.succeeded()) {
        emitResult(true, readMedals(reply.root()["data"], m_requestKind));
        return;
    }
    // The caller gets its failure first; the body is then parsed again just to choose the log.
    // Text that is not JSON is logged, while readable JSON with a refusing code passes without a
    // line here.
    emitResult(false, QList<MedaInfoData>());
    Json::Value root;
    if (!JsonAccess::parse(reply.body(), &root)) {
        IMLOG_INFO << (m_requestKind == ShownMedals
                           ? "HttpGloryHall::resolveGetMedalDetailByPageJson Error,json解析失败,"
                           : "HttpGloryHall::resolveGetAllMedalsByPageJson Error,json解析失败,");
    }
}

void HttpGloryHall::slot_oprateTimeOut()
{
    // Without this test a time-out that comes after the reply was handled could emit a second
    // result.
    if (!m_call.timeoutBegins())
        return;
    // Aborted first, so the aborted reply answers no one.
    m_call.abortRequest();
    emitResult(false, QList<MedaInfoData>());
    m_call.reportBusiness(QString(), QStringLiteral("timeout"));
    m_call.end();
}
