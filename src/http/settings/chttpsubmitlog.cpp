/*
 * Builds a form from a log type and a text, posts it through a CHttpSession, and ends when either
 * the reply or a guard timer comes first. The public submit methods all lead to send, whose
 * `anonymous` flag picks the finish slot, the timer and the time limit. The finish slot stops the
 * timer, records and logs the reply; the time-out slot drops the session instead. Both then
 * schedule the object's deletion. The session pointer, sample and start time exist once per
 * object, so one object carries one report.
 */
#include "settings/chttpsubmitlog.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "json/jsonaccess.h"

#include <QHostInfo>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

CHttpSubmitLog::CHttpSubmitLog(QObject *parent)
    : QObject(parent)
{ }

// The timers are created without a parent, so they must be deleted here. Deleting a null pointer
// does nothing, which covers the timer that send did not create. The session is a child and goes
// with the object.
CHttpSubmitLog::~CHttpSubmitLog()
{
    delete m_submitTimer;
    delete m_anonymousTimer;
}

void CHttpSubmitLog::submitLog(int type, const QString &content)
{
    send(getUrlMonitorWebLogSubmitLog(), type, content, false);
    IMLOG_INFO << "exit Function CHttpSubmitLog::submitLog.";
}

void CHttpSubmitLog::submitFileAuditLog(int type, const QString &content)
{
    send(getUrlMonitorWebLogSubmitLog(), type, content, false);
    IMLOG_INFO << "exit Function CHttpSubmitLog::submitFileAuditLog.";
}

void CHttpSubmitLog::submitLogAnonymous(int type, const QString &content)
{
    send(getUrlMonitorWebLogSubmitLogAnonymous(), type, content, true);
    IMLOG_INFO << "exit Function CHttpSubmitLog::submitLogAnonymous.";
}

// The keys match logoutContent except for the last one, but the device type is "pc" here and "PC"
// there, and the version comes from a different CommonFun call.
QString CHttpSubmitLog::loginTypeContent(int loginType)
{
    Json::Value object(Json::objectValue);
    object["deviceType"] = "pc";
    object["deviceVersion"] = JsonAccess::fromText(CommonFun::getOsName());
    object["deviceName"] = JsonAccess::fromText(QHostInfo::localHostName());
    object["appVersion"] = JsonAccess::fromText(CommonFun::getClientVersionString());
    object["loginType"] = loginType;
    return JsonAccess::writeStyled(object);
}

QString CHttpSubmitLog::logoutContent()
{
    Json::Value report(Json::objectValue);
    report["deviceType"] = "PC";
    report["deviceVersion"] = JsonAccess::fromText(CommonFun::getOsName());
    report["deviceName"] = JsonAccess::fromText(QHostInfo::localHostName());
    report["appVersion"] = JsonAccess::fromText(CommonFun::getClientVersion());
    report["logoutUser"] = JsonAccess::fromText(CommonFun::getCurrentUserId());
    return JsonAccess::writeStyled(report);
}

// The login type travels inside the content, while the form's own type is fixed at 2. A value such
// as 0 or 4 ends in a deferred deletion, so the caller must not use the object after this call.
void CHttpSubmitLog::submitLoginTypeLog(int loginType)
{
    if (loginType < 1 || loginType > 3) {
        // Nothing to report: the client would otherwise never end.
        deleteLater();
        return;
    }
    send(getUrlMonitorWebLogSubmitLog(), 2, loginTypeContent(loginType), false);
    IMLOG_INFO << "exit Function CHttpSubmitLog::submitLoginTypeLog.";
}

// Runs once per object: a second call would replace m_session and the start time while the first
// request is still in flight.
void CHttpSubmitLog::send(const QString &url, int type, const QString &content, bool anonymous)
{
    // Percent-encoding keeps '&' and '=' in the content from splitting the form: type 2 with
    // content "a&b=1" becomes "type=2&content=a%26b%3D1". The encoded text is pure ASCII, so
    // fromLatin1 loses nothing.
    const QString body = QStringLiteral("type=") + QString::number(type)
        + QStringLiteral("&content=") + QString::fromLatin1(QUrl::toPercentEncoding(content));
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url));
    // The header counts bytes, not characters, hence the UTF-8 size.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.toUtf8().size());
    AppContext *context = CommonFun::getAppContext();
    if (context)
        request = context->prepareRequest(request);

    // Taken before the post, so that the elapsed time in handleReply covers the whole request.
    requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    m_sample.url = url;

    m_session = new CHttpSession(this);
    if (anonymous)
        connect(m_session, &CHttpSession::finished, this,
                &CHttpSubmitLog::slot_submitLogAnonymousFinish);
    else
        connect(m_session, &CHttpSession::finished, this, &CHttpSubmitLog::slot_submitLogFinish);
    m_session->post(request, body);

    // A reference to the member pointer, so the timer created below is stored in m_anonymousTimer
    // or m_submitTimer, where the finish slot and the destructor find it.
    QTimer *&timer = anonymous ? m_anonymousTimer : m_submitTimer;
    if (!timer) {
        timer = new QTimer;
        timer->setSingleShot(true);
        if (anonymous)
            connect(timer, &QTimer::timeout, this,
                    &CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut);
        else
            connect(timer, &QTimer::timeout, this, &CHttpSubmitLog::slot_ReplyTimeOut);
    }
    timer->start(TimeoutScale::scaled(anonymous ? kAnonymousTimeoutMs : kSubmitTimeoutMs));
}

// Shared by both finish slots. It fills the sample but does not send it; the slot calls
// reportSample afterwards.
void CHttpSubmitLog::handleReply(QNetworkReply *reply, const char *name)
{
    const QString status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    const HttpReplyReader reader(reply);
    // A request started at 1000 and answered at 1250 gives "250".
    const QString elapsed = QString::number(HttpClientSupport::nowMs() - requestStartMs);
    m_sample.elapsedMs = elapsed;
    m_sample.length = elapsed;
    m_sample.responseSize = QString::number(reader.body().size());
    m_sample.statusCode = status;
    IMLOG_INFO << "Entry Function CHttpSubmitLog::" << name << ".nStatusCode:" << reader.status()
               << "strResult:" << MonitorPrivacy::loggedBody(reader.bodyText());
    reply->deleteLater();
}

// The timer stops first: deletion is deferred, and a time-out firing before it would run the abort
// path after a handled reply.
void CHttpSubmitLog::slot_submitLogFinish(QNetworkReply *pReply)
{
    IMLOG_INFO << "Entry Function CHttpSubmitLog::slot_submitLogFinish.";
    if (m_submitTimer)
        m_submitTimer->stop();
    handleReply(pReply, "slot_submitLogFinish");
    HttpClientSupport::reportSample(&m_sample);
    deleteLater();
    IMLOG_INFO << "exit Function CHttpSubmitLog::slot_submitLogFinish.";
}

// The signal is emitted before the sample is reported, so directly connected receivers run first.
// The object stays alive through both, because deleteLater only acts once control returns to the
// event loop.
void CHttpSubmitLog::slot_submitLogAnonymousFinish(QNetworkReply *pReply)
{
    IMLOG_INFO << "Entry Function CHttpSubmitLog::slot_submitLogAnonymousFinish.";
    if (m_anonymousTimer)
        m_anonymousTimer->stop();
    handleReply(pReply, "slot_submitLogAnonymousFinish");
    emit signal_logoutSubmitFinish();
    HttpClientSupport::reportSample(&m_sample);
    deleteLater();
    IMLOG_INFO << "exit Function CHttpSubmitLog::slot_submitLogAnonymousFinish.";
}

void CHttpSubmitLog::abortRequest()
{
    // The session's destructor aborts the request without handing it over.
    delete m_session;
    // Cleared so that a repeated call deletes a null pointer, which does nothing.
    m_session = nullptr;
}

// No sample is reported on this path, as there is no reply to measure. The timer is known to exist
// because its own timeout leads here.
void CHttpSubmitLog::slot_ReplyTimeOut()
{
    IMLOG_INFO << "enter Function CHttpSubmitLog::slot_ReplyTimeOut.";
    abortRequest();
    m_submitTimer->stop();
    deleteLater();
}

// The signal is emitted even though the report got no answer, since whoever waits for it would
// otherwise stay blocked. The request is aborted beforehand, so the finish slot cannot emit it a
// second time.
void CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut()
{
    IMLOG_INFO << "Entry Function CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut.";
    abortRequest();
    m_anonymousTimer->stop();
    emit signal_logoutSubmitFinish();
    deleteLater();
    IMLOG_INFO << "exit Function CHttpSubmitLog::slot_submitLogAnonymousReplyTimeOut.";
}
