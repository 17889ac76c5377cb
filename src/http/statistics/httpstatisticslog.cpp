/*
 * Posts one batch of clicks as a form and turns whatever happens into a single signal that hands
 * the batch back. uploadStatisticsLog keeps the batch and its body and calls privateSendRequest;
 * the manager's finished signal brings the answer to slot_uploadFinished, which sends the same
 * body again for a 302 it may follow and otherwise goes on to finish. The timer leads through
 * slot_uploadTimeout to the same finish. m_reply names the one request whose answer counts, and
 * m_finished closes the object for good, so an instance serves one batch.
 */
#include "statistics/httpstatisticslog.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/endswithapplication.h"
#include "core/httpreplyreader.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "monitor/servicenetwork.h"
#include "json/jsonaccess.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// The passport cookies that have a value, in the service's order.
QList<QNetworkCookie> passportCookies()
{
    QList<QNetworkCookie> cookies;
    AppContext *context = CommonFun::getAppContext();
    const CPassportLoginServer *holder = context ? context->getPassportLoginServer() : nullptr;
    if (!holder)
        return cookies;
    // Read afresh at each send, so a request that follows a redirect carries the values as they
    // stand at that moment.
    const QPair<QString, QString> values[] = {
        { QStringLiteral("imAuthId"), holder->getAuthId() },
        { CommonFun::getTgcCookieName(), holder->getTGC() },
        { CommonFun::getRememberMeCookieName(), holder->getRemCookie() },
    };
    for (const auto &value : values) {
        if (!value.second.isEmpty())
            cookies.append(QNetworkCookie(value.first.toLatin1(), value.second.toLatin1()));
    }
    return cookies;
}

} // namespace

HttpStatisticsLog::HttpStatisticsLog(QObject *parent)
    : QObject(parent)
    , m_deviceType(QStringLiteral("WINDOWS"))
    , m_manager(ServiceNetwork::newManager(this))
    , m_timeoutTimer(new QTimer(this))
{
    m_timeoutTimer->setSingleShot(true);
    connect(m_timeoutTimer, &QTimer::timeout, this, &HttpStatisticsLog::slot_uploadTimeout);
    connect(m_manager, &QNetworkAccessManager::finished, this,
            &HttpStatisticsLog::slot_uploadFinished);
    // The click statistics make it without a parent: an upload still on its
    // way ends with the program.
    EndsWithApplication::adopt(this);
}

HttpStatisticsLog::~HttpStatisticsLog() = default;

QString HttpStatisticsLog::buildBody(const QMap<QString, StatisticsLogInfo> &batch)
{
    Json::Value array(Json::arrayValue);
    for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
        Json::Value object(Json::objectValue);
        object["id"] = JsonAccess::fromText(it.key());
        bool isNumber = false;
        // A time that is no decimal number goes out as 0 and the record is still sent; the text
        // "1700000000000" becomes the JSON number 1700000000000.
        const qint64 time = it.value().time.toLongLong(&isNumber, 10);
        object["time"] = Json::Int64(isNumber ? time : 0);
        object["mod"] = JsonAccess::fromText(it.value().content);
        array.append(object);
    }
    return QStringLiteral("deviceType=WINDOWS&content=") + JsonAccess::writeStyled(array);
}

void HttpStatisticsLog::uploadStatisticsLog(const QMap<QString, StatisticsLogInfo> &batch)
{
    IMLOG_INFO << "entry uploadStatisticsLog  size=" << batch.size();
    m_batch = batch;
    m_body = buildBody(batch);
    m_redirectCount = 0;
    const QString url = getUrlMonitorWebLogClickLog();
    // Must be set before the first send: privateSendRequest compares the target's host with it,
    // and with an empty value here the first request would go out without cookies.
    m_cookieHost = QUrl(url, QUrl::TolerantMode).host();
    privateSendRequest(url, m_body);
    IMLOG_INFO << "exit uploadStatisticsLog.";
}

void HttpStatisticsLog::privateSendRequest(const QString &url, const QString &body)
{
    IMLOG_INFO << "enter privateSendRequest url=." << url;
    const QByteArray bytes = body.toUtf8();
    const QUrl target(url, QUrl::TolerantMode);
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // The length counts the UTF-8 bytes that are posted, not the characters of the body: one "é"
    // is one character but two bytes.
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
    // A redirect to another host does not take the passport cookies along.
    const QList<QNetworkCookie> cookies
        = target.host() == m_cookieHost ? passportCookies() : QList<QNetworkCookie>();
    if (!cookies.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));

    // Set again at each send, as are the address and begin time below, so after a followed
    // redirect the monitor record describes the last request and its time alone.
    m_requestStartMs = QDateTime::currentMSecsSinceEpoch();
    m_monitorRecord.beginTime = monitorTimeNow();
    m_monitorRecord.url = url;
    m_monitorRecord.requestBody = body;
    askForStoredBody(&request);
    m_reply = m_manager->post(request, bytes);
    HttpReplyReader::limitBody(m_reply);
    // Starting a running timer restarts it, so each followed redirect has the full interval again;
    // a batch can take six requests, the first and five more.
    m_timeoutTimer->start(TimeoutScale::scaled(kTimeoutMs));
    IMLOG_INFO << "exit privateSendRequest url=." << url;
}

void HttpStatisticsLog::slot_uploadFinished(QNetworkReply *reply)
{
    // Only the answer to the request in hand counts; anything else (an
    // aborted request, a reply after the time-out) is dropped.
    if (m_finished || reply != m_reply) {
        reply->deleteLater();
        return;
    }
    IMLOG_INFO << "entry slot_uploadFinished.";
    m_timeoutTimer->stop();
    m_reply = nullptr;
    // Only marks the reply for deletion: it stays readable for the rest of this slot and goes when
    // control is back in the event loop.
    reply->deleteLater();

    bool success = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No more than the bound is read; a longer answer reads as none.
    const QByteArray bytes = HttpReplyReader(reply).body();
    const QString text = QString::fromUtf8(bytes);
    const QNetworkReply::NetworkError error = reply->error();
    IMLOG_INFO << "entry slot_uploadFinished nstatus=" << status
               << " result=" << MonitorPrivacy::loggedBody(text);

    const QString elapsed = QString::number(QDateTime::currentMSecsSinceEpoch() - m_requestStartMs);
    m_monitorRecord.elapsedMs = elapsed;
    m_monitorRecord.length = elapsed;
    m_monitorRecord.responseSize = QString::number(bytes.size());
    m_monitorRecord.statusCode = QString::number(status);
    if (error != QNetworkReply::NoError) {
        m_monitorRecord.errorCode = QString::number(int(error));
        m_monitorRecord.errorText = reply->errorString();
    }
    if (status == 200) {
        Json::Value root;
        if (JsonAccess::parse(bytes, &root) && root.isObject()) {
            // 0.0, a missing code or one beyond an int is no success.
            const HttpReplyReader::ResultCode code = HttpReplyReader::judgeCode(
                root, HttpReplyReader::Code, HttpReplyReader::IntegerOrDecimalText);
            // A code that is refused still reaches the monitor as the text it had; the verdict on
            // the next line needs both a well-formed code and the number 0.
            m_monitorRecord.resultCode = code.ok ? code.text : JsonAccess::toText(root["code"]);
            success = code.ok && code.number == 0;
        }
    }
    // The counter runs from 0, so the 302 answers met at counts 0 to 4 may be followed; a sixth
    // one finds 5 and falls through to the report, where success is still false.
    if (status == 302 && m_redirectCount < kMaxRedirects) {
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl from = reply->url();
        // A relative Location is completed from the address that answered: "/b" given by host h
        // under https becomes https on h with path /b, and the checks below judge that full
        // address.
        const QUrl target = from.resolved(location);
        // The batch goes to no other host, and never from https down to http.
        const bool sameHost = target.host().compare(from.host(), Qt::CaseInsensitive) == 0;
        const bool downgrade
            = from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (location.isValid() && !location.isEmpty() && sameHost && !downgrade
            && (target.scheme() == QLatin1String("https")
                || target.scheme() == QLatin1String("http"))) {
            // The early return skips the report and finish, so m_finished stays false and the next
            // answer is taken as this object's own.
            privateSendRequest(target.toString(), m_body);
            ++m_redirectCount;
            IMLOG_INFO << "exit slot_uploadFinished 302.";
            return;
        }
    }
    CMonitorLoggerAccess::instance()->addHttpSample(m_monitorRecord);
    m_monitorRecord.clearAfterReport();
    finish(success);
    IMLOG_INFO << "exit slot_uploadFinished.";
}

void HttpStatisticsLog::slot_uploadTimeout()
{
    if (m_finished)
        return;
    IMLOG_INFO << "enter slot_uploadTimeout.";
    m_timeoutTimer->stop();
    // Aborted, so that a late answer can never report the batch a second time.
    if (QNetworkReply *reply = m_reply) {
        // Cleared before the abort, because abort() emits finished: slot_uploadFinished then sees
        // a reply that is not m_reply, marks it for deletion and reports nothing.
        m_reply = nullptr;
        reply->abort();
    }
    finish(false);
    IMLOG_INFO << "exit slot_uploadTimeout.";
}

void HttpStatisticsLog::finish(bool success)
{
    // Set before the signal, so an answer or a time-out that comes later is dropped. deleteLater
    // only posts the deletion, so the object and m_batch are still alive while directly connected
    // receivers run.
    m_finished = true;
    deleteLater();
    emit signal_uploadFinished(success, m_batch);
}
