/*
 * Requests an SMS code and reports the outcome through one of two signals, chosen by the type
 * given with the request. requestMobileVerifyCode keeps that type and the start time in members,
 * because slot_HttpRequestReplyFinish needs both once the session has finished. The client deletes
 * itself after the signal, so each request needs a new object.
 */
#include "account/chttpsendmobileverifycode.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"

#include <QNetworkReply>
#include <QUrl>

CHttpSendMobileVerifyCode::CHttpSendMobileVerifyCode(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_url(getUrlIdsSendMobileVerifyCode())
{
    connect(m_session, &CHttpSession::finished, this,
            &CHttpSendMobileVerifyCode::slot_HttpRequestReplyFinish);
}

CHttpSendMobileVerifyCode::~CHttpSendMobileVerifyCode() = default;

void CHttpSendMobileVerifyCode::requestMobileVerifyCode(QString mobile, QString sceneId,
                                                        QString type, QString uuid,
                                                        QString verifyCode)
{
    requestType = type;
    QString body = QStringLiteral("mobile=") + HttpClientSupport::percentEncoded(mobile);
    // The captcha fields go out together or not at all. "ByImg" with an empty uuid or verifyCode
    // sends the plain form, yet its answer still comes through the ByImg signal, since requestType
    // alone decides that.
    if (type == QLatin1String("ByImg") && !uuid.isEmpty() && !verifyCode.isEmpty())
        body += QStringLiteral("&verifyCodeTypeNew=true&uuid=") + HttpClientSupport::percentEncoded(uuid)
            + QStringLiteral("&verifyCode=") + HttpClientSupport::percentEncoded(verifyCode);
    body += QStringLiteral("&sceneId=") + HttpClientSupport::percentEncoded(sceneId);

    requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    m_sample.url = m_url;
    m_sample.requestBody = body;
    // The limit is set on the session before the post; this class runs no timer of its own.
    m_session->setTimeout(kTimeoutMs);
    m_session->post(QNetworkRequest(QUrl(m_url)), body);
}

void CHttpSendMobileVerifyCode::slot_HttpRequestReplyFinish(QNetworkReply *reply)
{
    IMLOG_DEBUG << "entry slot_HttpRequestReplyFinish";
    const QString status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    const HttpReplyReader reader(reply);
    HttpClientSupport::fillSample(&m_sample, requestStartMs, reader);
    reply->deleteLater();
    IMLOG_DEBUG << "slot_HttpRequestReplyFinish() result="
                << MonitorPrivacy::loggedBody(reader.bodyText()) << ", httpStatusCode=" << status;

    QString errCode;
    QString restNum;
    const bool usable = reader.isAnswered()
        && HttpClientSupport::readTexts(reader.root(),
                                        { { "errCode", &errCode }, { "restNum", &restNum } });
    // A read that fails on one field may already have filled the other, so both are cleared: the
    // receiver gets an empty code and 0, not half a reply.
    if (!usable) {
        errCode.clear();
        restNum.clear();
    }
    const bool success = errCode == QLatin1String("1001");
    HttpClientSupport::reportSample(&m_sample);
    // toInt gives 0 for empty or non-numeric text and for a number beyond int, so 0 can also mean
    // that the service sent no usable count.
    const qlonglong remaining = restNum.toInt();
    if (requestType == QLatin1String("ByImg"))
        emit signal_RequestMobileVerifyCodeByImgFinish(success, errCode, remaining);
    else
        emit signal_RequestMobileVerifyCodeFinish(success, errCode, remaining);
    deleteLater();
    IMLOG_DEBUG << "exit slot_HttpRequestReplyFinish";
}
