/*
 * Runs the four HTTP calls of a face login: password check, enrolment, person look-up and
 * threshold download. An entry point builds its request, sends it and starts a single-shot timer;
 * then the finish slot or the time-out slot emits the result. The password check goes through
 * m_session and is tracked by m_checkPending, while the other three go through postOwn and are
 * tracked by a reply pointer that is null when nothing is under way. Whichever of reply and timer
 * comes first clears that mark, so the other finds nothing left to answer.
 */
#include "face/httpfacedetect.h"

#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "json/jsonaccess.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"
#include "monitor/servicenetwork.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QStringList>
#include <QUrl>
#include <QUuid>

namespace {

// A form request with its content length and, when named, one cookie.
QNetworkRequest faceFormRequest(const QString &url, int length, const QString &cookieName = {},
                                const QString &cookieValue = {})
{
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(url));
    // The length is in bytes, so callers pass the size of the UTF-8 body, not its number of
    // characters.
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    // Only an empty name leaves the cookie out; an empty value is still sent under its name.
    if (!cookieName.isEmpty())
        request.setHeader(QNetworkRequest::CookieHeader,
                          QVariant::fromValue(QList<QNetworkCookie> {
                              QNetworkCookie(cookieName.toLatin1(), cookieValue.toLatin1()) }));
    return request;
}

// Marks the start of a timed call. fillSample later subtracts startMs from the clock, so this runs
// just before the request is sent.
void startFaceSample(HttpMonitorRecord *sample, qint64 *startMs, const QString &url,
                     const QString &body)
{
    *startMs = HttpClientSupport::nowMs();
    sample->beginTime = monitorTimeNow();
    sample->url = url;
    sample->requestBody = body;
}

} // namespace

// The session and the manager are children of the client, and the timers are plain members, so all
// of them go with it.
HttpFaceDetect::HttpFaceDetect(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , manager(ServiceNetwork::newManager(this))
{
    for (QTimer *timer : { &updateTimer, &checkTimer, &findPersonTimer, &m_thresholdTimer })
        timer->setSingleShot(true);
    connect(&updateTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_ReplyUpdateTimeOut);
    connect(&checkTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_ReplyCheckTimeOut);
    connect(&findPersonTimer, &QTimer::timeout, this, &HttpFaceDetect::slot_findPersonFaceTimeOut);
    connect(&m_thresholdTimer, &QTimer::timeout, this, &HttpFaceDetect::thresholdTimedOut);
    // The session is connected once for the client's life, so its slot needs m_checkPending to
    // tell a live check from an aborted one. The other calls connect each reply as it is made.
    connect(m_session, &CHttpSession::finished, this, &HttpFaceDetect::slot_HttpRequestReplyFinish);
}

// abortOwn cuts the connections before it aborts, so no finish slot runs on a client that is being
// destroyed.
HttpFaceDetect::~HttpFaceDetect()
{
    // Requests still under way end without a result.
    abortOwn(&updateReply);
    abortOwn(&findPersonReply);
    abortOwn(&m_thresholdReply);
}

QString HttpFaceDetect::makeSign(const QString &appId, const QString &appKey, qint64 timestamp,
                                 const QString &nonce)
{
    // The order depends on the values, not on their roles: digits sort before capitals and
    // capitals before small letters. With timestamp 1700000000, nonce "ab12" and id "Face" the
    // signed text is "1700000000Faceab12".
    QStringList parts { QString::number(timestamp), nonce, appId };
    parts.sort(Qt::CaseSensitive);
    return QString::fromLatin1(QMessageAuthenticationCode::hash(parts.join(QString()).toUtf8(),
                                                                appKey.toUtf8(),
                                                                QCryptographicHash::Sha256)
                                   .toHex());
}

// Puts the same timestamp and nonce into the body and into makeSign. The two must agree, since the
// signature covers exactly these values; the key goes into the hash alone.
QByteArray HttpFaceDetect::findPersonBody(const QString &ctfno, qint64 timestamp,
                                          const QString &nonce)
{
    const QString appId = CommonFun::getFaceAppId();
    Json::Value root(Json::objectValue);
    root["appId"] = JsonAccess::fromText(appId);
    root["findPerson"]["ctfno"] = JsonAccess::fromText(ctfno);
    root["findPerson"]["groupId"] = JsonAccess::fromText(CommonFun::getFaceGroupId());
    root["sign"]["nonce"] = JsonAccess::fromText(nonce);
    root["sign"]["sign"]
        = JsonAccess::fromText(makeSign(appId, CommonFun::getFaceAppSecret(), timestamp, nonce));
    // Written as a JSON number, whereas the signature is taken over its decimal text.
    root["sign"]["timestamp"] = Json::Int64(timestamp);
    return JsonAccess::writeStyled(root).toUtf8();
}

// Leaves the new reply in the slot and returns it too. The caller still has to connect finished
// and start its timer.
QNetworkReply *HttpFaceDetect::postOwn(const QNetworkRequest &request, const QByteArray &body,
                                       QNetworkReply **slot)
{
    // This comes first, for the slot is about to be overwritten and the old reply would otherwise
    // stay connected and unowned.
    abortOwn(slot);
    // The request comes in const, so the extra setting goes onto a copy.
    QNetworkRequest storedBody = request;
    askForStoredBody(&storedBody);
    *slot = manager->post(storedBody, body);
    HttpReplyReader::limitBody(*slot);
    return *slot;
}

void HttpFaceDetect::abortOwn(QNetworkReply **slot)
{
    // The slot is emptied before the abort, so the call already counts as over while the reply is
    // being torn down. An empty slot makes this a no-op.
    QNetworkReply *reply = *slot;
    *slot = nullptr;
    if (!reply)
        return;
    // Only this client's connections go: the manager's own must stay.
    disconnect(reply, nullptr, this, nullptr);
    // abort() makes the reply emit finished, which is why the disconnect has to come before it.
    reply->abort();
    // Deletion is deferred to the event loop, as the reply may still be in use further up the call
    // stack.
    reply->deleteLater();
}

// Both values are percent-encoded, so an "&" or "+" in them, as Base64 may hold, cannot break up
// the form body.
void HttpFaceDetect::checkPassword(QString user, QString password)
{
    const QString url = getUrlCenterMobileVerifyPassword();
    const QString body = QStringLiteral("user=") + HttpClientSupport::percentEncoded(user)
        + QStringLiteral("&password=") + HttpClientSupport::percentEncoded(password);
    AppContext *context = CommonFun::getAppContext();
    // Without a context or a login server the check still goes out, with an empty cookie value.
    const CPassportLoginServer *holder = context ? context->getPassportLoginServer() : nullptr;
    const QNetworkRequest request
        = faceFormRequest(url, body.toUtf8().size(), CommonFun::getTgcCookieName(),
                          holder ? holder->getTGC() : QString());
    startFaceSample(&m_checkSample, &m_checkStartMs, url, body);
    // Everything but the error code and detail is filled in here; the finish slot adds those two
    // if the service refuses the check.
    m_errorRecord.logTime = m_checkSample.beginTime;
    m_errorRecord.module = QStringLiteral("login");
    m_errorRecord.activityName = QStringLiteral("Facelogin");
    m_errorRecord.errorInterface = url;
    // Set before the post, because a reply that arrives without this mark is dropped.
    m_checkPending = true;
    m_session->post(request, body);
    checkTimer.start(TimeoutScale::scaled(kTimeoutMs));
}

// Takes every reply of the session, including one that slot_ReplyCheckTimeOut has aborted. Only a
// reply that finds m_checkPending set is read, monitored and signalled.
void HttpFaceDetect::slot_HttpRequestReplyFinish(QNetworkReply *pReply)
{
    IMLOG_DEBUG << "entry slot_HttpRequestReplyFinish";
    checkTimer.stop();
    if (!m_checkPending) {
        // The check this client's time-out already answered.
        pReply->deleteLater();
        return;
    }
    m_checkPending = false;
    const QString status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    // The reader takes what it needs from the reply, so it is built before the reply is given up
    // for deletion.
    const HttpReplyReader reader(pReply);
    HttpClientSupport::fillSample(&m_checkSample, m_checkStartMs, reader);
    pReply->deleteLater();
    IMLOG_DEBUG << "slot_HttpRequestReplyFinish() result="
                << MonitorPrivacy::loggedBody(reader.bodyText()) << ", httpStatusCode=" << status;

    const HttpReplyReader::ResultCode result = reader.codeText();
    // An unreadable code becomes empty text and so a failure: "0" signals true with "0", "10001"
    // signals false with "10001", and a body without a usable code signals false with "".
    const QString code = result.ok ? result.text : QString();
    const bool success = code == QLatin1String("0");
    // Only these two codes are reported as business errors; other failures show up in the sample
    // alone.
    if (code == QLatin1String("10001") || code == QLatin1String("10002"))
        HttpClientSupport::reportBusinessError(&m_errorRecord,
                                               code == QLatin1String("10001")
                                                   ? QStringLiteral("lumex-login-20043")
                                                   : QStringLiteral("lumex-login-20044"),
                                               reader.bodyText());
    HttpClientSupport::reportSample(&m_checkSample);
    emit signal_CheckPasswordFinish(success, code);
    IMLOG_DEBUG << "exit slot_HttpRequestReplyFinish" << (success ? 1 : 0) << "@" << code;
}

void HttpFaceDetect::slot_ReplyCheckTimeOut()
{
    checkTimer.stop();
    if (!m_checkPending)
        return;
    // Cleared before the abort, so that the finish slot treats the aborted reply as answered
    // whether it comes at once or later.
    m_checkPending = false;
    // The aborted reply comes back through the session and is dropped.
    m_session->abort();
    emit signal_CheckPasswordFinish(false, QStringLiteral("10003"));
}

void HttpFaceDetect::findPerson(QString ctfno)
{
    IMLOG_DEBUG << "Entry HttpFaceDetect::findPerson ctfno: " << ctfno;
    // Whole seconds, unlike the millisecond start times used for monitoring.
    const qint64 timestamp = QDateTime::currentSecsSinceEpoch();
    // Id128 gives 32 hexadecimal digits without braces or hyphens. A fresh nonce makes each
    // look-up's signature differ, even within one second.
    const QString nonce = QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray body = findPersonBody(ctfno, timestamp, nonce);
    const QString url = getUrlFrpmRecognitionFindperson();
    QNetworkRequest request((QUrl(url)));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json;charset=UTF-8"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    startFaceSample(&m_findPersonSample, &m_findPersonStartMs, url, QString::fromUtf8(body));
    QNetworkReply *reply = postOwn(request, body, &findPersonReply);
    connect(reply, &QNetworkReply::finished, this, &HttpFaceDetect::slot_findPersonFaceFinish);
    findPersonTimer.start(TimeoutScale::scaled(kTimeoutMs));
    IMLOG_DEBUG << "Exit HttpFaceDetect::findPerson ctfno: " << ctfno;
}

void HttpFaceDetect::slot_findPersonFaceFinish()
{
    IMLOG_DEBUG << "Entry HttpFaceDetect::slot_findPersonFaceFinish";
    findPersonTimer.stop();
    QNetworkReply *reply = findPersonReply;
    // Only the finished signal of the reply held now counts; a direct call of the slot has no such
    // sender and does nothing.
    if (!reply || sender() != reply)
        return;
    // From here the reply belongs to deleteLater; a pointer left in the slot would let a later
    // abortOwn touch a deleted object.
    findPersonReply = nullptr;
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    HttpClientSupport::fillSample(&m_findPersonSample, m_findPersonStartMs, reader);

    bool success = false;
    int code = 0;
    QString msg;
    QString requestId;
    // The look-up found nobody unless "status" says so: it must be there.
    if (reader.isAnswered()) {
        int status = 0;
        // Success means a well-formed answer, not a match: a "status" of 5 with readable texts
        // signals true with code 5, and listeners judge the code. A missing "status" signals false
        // with code 0.
        success = HttpClientSupport::readInt(reader.root()["status"], &status)
            && HttpClientSupport::readTexts(reader.root(),
                                            { { "msg", &msg }, { "requestId", &requestId } });
        code = success ? status : 0;
    }
    // One text may have been read before the other failed, so both are emptied and a failure
    // carries no half answer.
    if (!success) {
        msg.clear();
        requestId.clear();
    }
    emit signal_findPersonFaceFinish(success, code, msg, requestId);
    HttpClientSupport::reportSample(&m_findPersonSample);
    IMLOG_DEBUG << "Exit HttpFaceDetect::slot_findPersonFaceFinish";
}

// Signals kFailureCode with "timeout", while a reply that could not be read signals code 0 with
// empty texts.
void HttpFaceDetect::slot_findPersonFaceTimeOut()
{
    findPersonTimer.stop();
    if (!findPersonReply)
        return;
    abortOwn(&findPersonReply);
    emit signal_findPersonFaceFinish(false, kFailureCode, QStringLiteral("timeout"), QString());
}

// Sends no cookie and keeps no monitor sample, so nothing but the reply pointer and the timer
// belongs to this call.
void HttpFaceDetect::getARFaceThreshold(qint64 version)
{
    IMLOG_DEBUG << "entry HttpFaceDetect::getARFaceThreshold";
    const QString body = QStringLiteral("version=") + HttpClientSupport::percentEncoded(QString::number(version))
        + QStringLiteral("&dcType=pc");
    const QByteArray bytes = body.toUtf8();
    QNetworkReply *reply
        = postOwn(faceFormRequest(getUrlCenterFaceidGetFaceDetectConfig(), bytes.size()), bytes,
                  &m_thresholdReply);
    // The lambda carries its own reply, so the slot can compare it with the one held now instead
    // of asking sender(). Having this as context lets abortOwn cut the connection.
    connect(reply, &QNetworkReply::finished, this,
            [this, reply] { slot_aRFaceThresholdFinish(reply); });
    m_thresholdTimer.start(TimeoutScale::scaled(kTimeoutMs));
    IMLOG_DEBUG << "exit HttpFaceDetect::getARFaceThreshold";
}

void HttpFaceDetect::slot_aRFaceThresholdFinish(QNetworkReply *pReply)
{
    IMLOG_DEBUG << "entry HttpFaceDetect::slot_aRFaceThresholdFinish";
    m_thresholdTimer.stop();
    if (!pReply || pReply != m_thresholdReply)
        return;
    m_thresholdReply = nullptr;
    const HttpReplyReader reader(pReply);
    pReply->deleteLater();
    // The deletion waits for the event loop, so the signals below still go out from a live object.
    // The client must not be used for further calls after this.
    deleteLater();

    // A missing code reads as 0.
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    // All the fields must be readable, or the download fails as a whole and no partial thresholds
    // are passed on.
    if (code.ok && code.number == 0) {
        bool failed = false;
        const qint64 version = JsonAccess::toInt64Strict(reader.root()["version"], 0, &failed);
        QString parameter, clarity, angle, bright, confidence;
        if (!failed
            && HttpClientSupport::readTexts(reader.root(),
                                            { { "parameter", &parameter },
                                              { "clarityScore", &clarity },
                                              { "angleScore", &angle },
                                              { "brightScore", &bright },
                                              { "minConfidenceValue", &confidence } })) {
            // The "parameter" text travels in the place the signal calls strMsg.
            emit signal_aRFaceThresholdFinish(true, 0, version, parameter, clarity, angle, bright,
                                              confidence);
            return;
        }
    }
    // A refusal passes on its code, say 3. An unreadable code, or code 0 with a bad field, gives
    // false with 0, so listeners must go by the flag and not by the code.
    emitThresholdFailure(code.ok ? int(code.number) : 0);
    IMLOG_DEBUG << "exit HttpFaceDetect::slot_aRFaceThresholdFinish";
}

void HttpFaceDetect::thresholdTimedOut()
{
    // An empty slot means the reply was handled already, and the client's deletion with it.
    if (!m_thresholdReply)
        return;
    abortOwn(&m_thresholdReply);
    deleteLater();
    emitThresholdFailure(0);
}

// Fills version with 0 and the five texts with nothing, so that both failure paths signal the same
// shape.
void HttpFaceDetect::emitThresholdFailure(int code)
{
    emit signal_aRFaceThresholdFinish(false, code, 0, QString(), QString(), QString(), QString(),
                                      QString());
}

void HttpFaceDetect::updateRecpgnition(QString userId, QString rememberMeValue,
                                       QString encryptPassword, QString regFileData, int type)
{
    IMLOG_DEBUG << "Entry Fun updateRecpgnition ";
    if (encryptPassword.isEmpty() || regFileData.isEmpty())
        return;
    const QString url = getUrlIdsFrpmUpdateRecognition();
    const QString body = QStringLiteral("userId=") + HttpClientSupport::percentEncoded(userId)
        + QStringLiteral("&encryptPassword=") + HttpClientSupport::percentEncoded(encryptPassword)
        + QStringLiteral("&regFileData=") + HttpClientSupport::percentEncoded(regFileData) + QStringLiteral("&type=")
        + QString::number(type) + QStringLiteral("&groupId=")
        + HttpClientSupport::percentEncoded(CommonFun::getFaceGroupId());
    // The byte form is made once, so the length header and the posted body cannot differ.
    const QByteArray bytes = body.toUtf8();
    const QNetworkRequest request
        = faceFormRequest(url, bytes.size(), CommonFun::getRememberMeCookieName(), rememberMeValue);
    startFaceSample(&m_updateSample, &m_updateStartMs, url, body);
    // A monotonic clock for the nTime of the signal, kept apart from the wall-clock start that the
    // monitor sample uses.
    m_updateClock.start();
    QNetworkReply *reply = postOwn(request, bytes, &updateReply);
    connect(reply, &QNetworkReply::finished, this, &HttpFaceDetect::slot_updateRecpgnition);
    updateTimer.start(TimeoutScale::scaled(kTimeoutMs));
    IMLOG_DEBUG << "exit Fun updateRecpgnition ";
}

void HttpFaceDetect::slot_updateRecpgnition()
{
    IMLOG_DEBUG << "Entry Fun slot_updateRecpgnition ";
    updateTimer.stop();
    QNetworkReply *reply = updateReply;
    if (!reply || sender() != reply)
        return;
    updateReply = nullptr;
    // Taken before parsing and monitoring, so it covers the network call alone.
    const int elapsed = int(m_updateClock.elapsed());
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    HttpClientSupport::fillSample(&m_updateSample, m_updateStartMs, reader);
    HttpClientSupport::reportSample(&m_updateSample);

    // "code" in its text form must be a whole number an int holds: "abc",
    // "0.5" or "4294967296" is no code, never 0 (enrolled).
    const HttpReplyReader::ResultCode code = reader.codeText();
    bool ok = false;
    const int number = code.ok ? code.text.toInt(&ok) : 0;
    QString msg;
    ok = ok && HttpClientSupport::readTexts(reader.root(), { { "msg", &msg } });
    // True says only that the reply was readable; the number tells how the enrolment went. "0"
    // signals true with 0, "7" signals true with 7, and "abc" signals false with kFailureCode.
    if (ok)
        emit signal_updateRecpgnitionFinish(true, number, msg, elapsed);
    else
        emit signal_updateRecpgnitionFinish(false, kFailureCode, QString(), elapsed);
    IMLOG_DEBUG << "exit Fun slot_updateRecpgnition ";
}

// Uses the same kFailureCode as an unreadable reply. The message tells them apart, as it is empty
// in that other case.
void HttpFaceDetect::slot_ReplyUpdateTimeOut()
{
    updateTimer.stop();
    if (!updateReply)
        return;
    abortOwn(&updateReply);
    emit signal_updateRecpgnitionFinish(false, kFailureCode, tr("netLinkTimeout"),
                                        int(m_updateClock.elapsed()));
}
