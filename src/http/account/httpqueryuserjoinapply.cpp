/*
 * Asks whether a mobile number has an application to join an enterprise, and reports the first one
 * listed. queryUserJoinApply starts the request and a timer; slot_OnRequestFinish checks the code
 * and lets readFirstApplication fill the result, while slot_ReplyTimeOut gives up and sends an
 * empty one. The timedOut flag keeps these two slots from both answering.
 */
#include "account/httpqueryuserjoinapply.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

namespace {

// The first application of "data"/"dataList"; false on a wrong type.
bool readFirstApplication(const Json::Value &root, QueryUserJoinApplyResult *result)
{
    const Json::Value &data = root["data"];
    // A missing or null "data" means that there is no application: the result stays empty and the
    // call still succeeds.
    if (data.isNull())
        return true;
    if (!data.isObject())
        return false;
    const Json::Value &list = data["dataList"];
    if (list.isNull())
        return true;
    if (!list.isArray())
        return false;
    // Needed before list[0]: on an empty array that lookup gives null, which is not an object, and
    // "no application" would be reported as a failure.
    if (list.empty())
        return true;
    // With two applications listed, the second is ignored and its types are not checked.
    return list[0].isObject()
        && HttpClientSupport::readTexts(list[0],
                                        { { "companyName", &result->companyName },
                                          { "companyAdmin", &result->companyAdmin } });
}

} // namespace

HttpQueryUserJoinApply::HttpQueryUserJoinApply(QObject *parent)
    : QObject(parent)
{
    // Lets queued connections carry the result type by this name.
    qRegisterMetaType<QueryUserJoinApplyResult>("QueryUserJoinApplyResult");
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpQueryUserJoinApply::slot_ReplyTimeOut);
}

void HttpQueryUserJoinApply::queryUserJoinApply(QString mobile)
{
    m_session
        = HttpClientSupport::postForm(this, getUrlCenterCompanyQueryUserJoinApply(),
                                      { { QStringLiteral("mobile"), mobile } }, IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this,
            &HttpQueryUserJoinApply::slot_OnRequestFinish);
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

void HttpQueryUserJoinApply::slot_OnRequestFinish(QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> answered
        = HttpClientSupport::takeGuardedFormReply(this, m_timer, timedOut, reply, IMLOG_LOCATION);
    if (!answered)
        return; // aborted by this client's own time-out: already answered
    const HttpReplyReader &reader = *answered;
    // The service may leave "code" out: it then reads as 0.
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    QueryUserJoinApplyResult result;
    // Success with an empty companyName is what a number without applications gives, so receivers
    // should not take true to mean that one was found.
    if (code.ok && readFirstApplication(reader.root(), &result))
        emit signal_OnRequestFinish(true, int(code.number), result);
    else
        emit signal_OnRequestFinish(false, 0, QueryUserJoinApplyResult());
}

void HttpQueryUserJoinApply::slot_ReplyTimeOut()
{
    // Set first, because the abort may run slot_OnRequestFinish before it returns, and that slot
    // must then stay silent.
    timedOut = true;
    m_session->abort();
    m_timer.stop();
    deleteLater();
    emit signal_OnRequestFinish(false, 0, QueryUserJoinApplyResult());
}
