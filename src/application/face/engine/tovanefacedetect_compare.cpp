// The compare request: the captured face against the enterprise's face group,
// signed with the face service's key, one result per request.
#include "engine/tovanefacedetect.h"

#include "constants/endpointregistry.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/timeoutscale.h"
#include "face/httpfacedetect.h"
#include "log/clogmanger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorprivacy.h"
#include "json/jsonaccess.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <json/value.h>

#include <cmath>

namespace {

// Prints the address only, to tell requests apart in the log. The reply itself is not read, so a
// null pointer is fine and gives 0x0.
QString replyText(const QNetworkReply *reply)
{
    return QStringLiteral("0x") + QString::number(quintptr(reply), 16);
}

// The reply's fields: false when the body is no JSON object or a field has
// the wrong type. Absent fields read as 0 or empty.
bool readCompareReply(const QByteArray &body, int *status, QString *message, QString *requestId,
                      double *confidence)
{
    Json::Value root;
    if (!JsonAccess::parse(body, &root) || !root.isObject())
        return false;
    // An absent field and an explicit null look alike here: both pass the type test and are read
    // as the default.
    const Json::Value &statusValue = root["status"];
    if (!statusValue.isNull() && !statusValue.isIntegral())
        return false;
    // The outputs are written while the fields are read, so a false return can leave some of them
    // filled; the caller resets all four.
    bool failed = false;
    *status = JsonAccess::toInt(statusValue, 0, &failed);
    *message = JsonAccess::toTextStrict(root["msg"], QString(), &failed);
    *requestId = JsonAccess::toTextStrict(root["requestId"], QString(), &failed);
    const Json::Value &data = root["data"];
    if (!data.isNull() && !data.isObject())
        return false;
    // Without a data object the confidence is taken from a null value and reads as 0. Choosing
    // between a member and a temporary yields a copy, which the const reference keeps alive to the
    // end of the function.
    const Json::Value &confidenceValue = data.isObject() ? data["confidence"] : Json::Value();
    if (!confidenceValue.isNull() && !confidenceValue.isNumeric())
        return false;
    *confidence = JsonAccess::toDouble(confidenceValue, 0, &failed);
    // The record keeps it as a whole number: a value no qint64 holds (or one
    // that is not finite) is no compare result.
    constexpr double kWholeLimit = 9223372036854775808.0; // 2^63
    // The two bounds differ because -2^63 is the smallest qint64 while 2^63 is one above the
    // largest. So 0.93 passes and 9.3e18 is refused; converting such a value to qint64 would be
    // undefined.
    if (!std::isfinite(*confidence) || *confidence >= kWholeLimit || *confidence < -kWholeLimit)
        return false;
    return !failed;
}

} // namespace

// An empty function brings the system clock back, since makeSign tests the source before calling
// it; the nonce source works the same way.
void TovaneFaceDetect::setSignClock(std::function<qint64()> secondsSinceEpoch)
{
    m_signClock = std::move(secondsSinceEpoch);
}

void TovaneFaceDetect::setNonceSource(std::function<QString()> nonce)
{
    m_nonceSource = std::move(nonce);
}

// Hands the time and the nonce back to the caller, because the request must carry the very values
// that went into the sign. The default nonce is 32 hex digits, without braces or dashes.
QString TovaneFaceDetect::makeSign(const QString &appId, const QString &appKey, qint64 &timestamp,
                                   QString &nonce)
{
    timestamp = m_signClock ? m_signClock() : QDateTime::currentSecsSinceEpoch();
    nonce = m_nonceSource ? m_nonceSource() : QUuid::createUuid().toString(QUuid::Id128);
    return HttpFaceDetect::makeSign(appId, appKey, timestamp, nonce);
}

// Posts one request and returns; the result comes later, from the finish slot or from the timer.
// m_pReply marks the request whose answer counts: a call made while another is pending takes its
// place, and the earlier reply is then dropped as a foreign one.
void TovaneFaceDetect::TovaneFaceDetect_compareingroup(QString appId, QString appKey, QString ctfno,
                                                       QImage face, QString groupId)
{
    IMLOG_DEBUG << "Entry TovaneFaceDetect::TovaneFaceDetect_compareingroup ctfno: " << ctfno
                << " appId:" << appId;
    qint64 timestamp = 0;
    QString nonce;
    const QString sign = makeSign(appId, appKey, timestamp, nonce);

    Json::Value root(Json::objectValue);
    root["appId"] = JsonAccess::fromText(appId);
    Json::Value &order = root["compareInGroup"];
    order["ctfno"] = JsonAccess::fromText(ctfno);
    order["fileData"] = JsonAccess::fromText(imageToBase64Jpeg(face));
    order["groupId"] = JsonAccess::fromText(groupId);
    order["livenessScene"] = 2;
    root["sign"]["nonce"] = JsonAccess::fromText(nonce);
    root["sign"]["sign"] = JsonAccess::fromText(sign);
    root["sign"]["timestamp"] = Json::Int64(timestamp);
    const QByteArray body = JsonAccess::writeStyled(root).toUtf8();

    m_monitorRecord.id = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_monitorRecord.category = QStringLiteral("biz");
    m_monitorRecord.kind = QStringLiteral("FaceDetect");
    m_monitorRecord.addField(QStringLiteral("KE"), ctfno, QStringLiteral("S"));
    m_monitorRecord.addField(QStringLiteral("FaceDetectAppId"), appId, QStringLiteral("S"));
    // The key signs requests; it never leaves the machine.
    m_monitorRecord.addField(QStringLiteral("FaceDetectAppKey"), QStringLiteral("***"),
                             QStringLiteral("S"));
    m_monitorRecord.addField(QStringLiteral("FaceDetectGroupId"), groupId, QStringLiteral("S"));

    // The extra parentheses matter: without them the line would be read as the declaration of a
    // function named request.
    QNetworkRequest request((QUrl(getUrlFrpmRecognitionCompareingroup())));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json;charset=UTF-8"));
    // The size is taken from the encoded body, so it counts bytes and not characters, as the
    // header requires.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    askForStoredBody(&request);
    m_pReply = m_network->post(request, body);
    ReplyBodyLimit::apply(m_pReply, ReplyBodyLimit::kJsonReplyBytes);
    // Starting a timer that still runs sets it back, so the newest request gets the full limit.
    m_compareTimer.start(TimeoutScale::scaled(kCompareTimeoutMs));
    IMLOG_DEBUG << "Exit TovaneFaceDetect::TovaneFaceDetect_compareingroup:m_pReply:"
                << replyText(m_pReply);
}

// Runs for each reply that ends on this manager, failed and aborted ones included, and has to free
// it on either path.
void TovaneFaceDetect::slot_TovaneFaceDetect_compareingroup(QNetworkReply *pReply)
{
    if (pReply != m_pReply) {
        IMLOG_ERROR << "TovaneFaceDetect::slot_TovaneFaceDetect_compareingroup has different "
                       "query!m_pReply:"
                    << replyText(m_pReply) << " pReply:" << replyText(pReply);
        pReply->deleteLater();
        return;
    }
    // Pointer and timer are settled together: from here on the timeout cannot report a second
    // result for this request.
    m_pReply = nullptr;
    m_compareTimer.stop();
    const QString status = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    const QByteArray body = pReply->readAll();
    IMLOG_DEBUG << "TovaneFaceDetect::slot_TovaneFaceDetect_compareingroup strResult: "
                << MonitorPrivacy::loggedBody(body) << " nStatusCode:" << status
                << " pReply:" << replyText(pReply);
    // The deletion waits for the event loop, so the reply's error may still be read below.
    pReply->deleteLater();

    int code = 0;
    QString message;
    QString requestId;
    double confidence = 0;
    // A body cut short (or off at its bound) is no compare result.
    const bool success = status == QLatin1String("200")
        && pReply->error() == QNetworkReply::NoError && readCompareReply(body, &code, &message, &requestId, &confidence);
    // Success means a usable answer, not a matching face: code holds whatever status the service
    // sent, and the confidence goes out beside the threshold for the receiver to compare.
    if (success) {
        m_monitorRecord.addNumberField(QStringLiteral("StatusCode"), code, QStringLiteral("D"));
        m_monitorRecord.addNumberField(QStringLiteral("FaceDetectConfidence"), qint64(confidence),
                                       QStringLiteral("D"));
        m_monitorRecord.addField(QStringLiteral("ResCode"), QStringLiteral("success"),
                                 QStringLiteral("S"));
    } else {
        // Not answered, or answered with something that is no compare result.
        code = kCompareFailureCode;
        message.clear();
        requestId.clear();
        confidence = 0;
        m_monitorRecord.addField(QStringLiteral("ResCode"), QStringLiteral("false"),
                                 QStringLiteral("S"));
    }
    CMonitorLoggerAccess::instance()->addCustomLog(m_monitorRecord);
    m_monitorRecord.fields.clear();
    emit sign_TovaneFaceDetect_compareingroupFinish(success, code, message, requestId,
                                                    float(confidence), m_confidence);
}

void TovaneFaceDetect::slot_TovaneFaceDetect_compareingroupTimeOut()
{
    IMLOG_DEBUG << "Entry TovaneFaceDetect::slot_TovaneFaceDetect_compareingroupTimeOut,m_pReply:"
                << replyText(m_pReply);
    m_compareTimer.stop();
    QNetworkReply *reply = m_pReply;
    // The pointer has to be cleared before abort(): that call can emit finished at once and run
    // the finish slot before it returns, and with m_pReply still set the slot would send a failure
    // of its own.
    m_pReply = nullptr;
    // Aborted, its end arrives as a foreign reply and brings no second result.
    if (reply)
        reply->abort();
    // A timeout carries the same code, 1000, as an unusable answer, so the receiver cannot tell
    // the two apart by it.
    emit sign_TovaneFaceDetect_compareingroupFinish(false, kCompareFailureCode, QString(),
                                                    QString(), 0, m_confidence);
}
