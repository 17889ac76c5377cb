/*
 * Posts the form that registers an enterprise and turns the reply into one signal. registerCompany
 * builds the body, fills the start time, the monitor sample and the error record, then hands the
 * body to the session. The session's finished signal leads to slot_HttpRequestReplyFinish, which
 * completes and reports those same records. They hold the state of a single request and the client
 * deletes itself after the answer, so create one on the heap for each registration.
 */
#include "account/chttpcompanyregister.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"
#include "monitor/monitorprivacy.h"
#include "monitor/monitorrecord.h"

#include <QNetworkReply>
#include <QUrl>

CHttpCompanyRegister::CHttpCompanyRegister(QObject *parent)
    : QObject(parent)
    , m_session(new CHttpSession(this))
    , m_url(getUrlCenterCompanyCompanyRegister())
{
    connect(m_session, &CHttpSession::finished, this,
            &CHttpCompanyRegister::slot_HttpRequestReplyFinish);
}

CHttpCompanyRegister::~CHttpCompanyRegister() = default;

void CHttpCompanyRegister::registerCompany(QString companyName, QString companyCode,
                                           QString encryptPassword, QString scale, QString location,
                                           QString industry)
{
    // The Base64 password can hold "+", "/" and "=", and a bare "+" in a form body would be read
    // as a space, hence the encoding.
    QString body = QStringLiteral("companyName=") + HttpClientSupport::percentEncoded(companyName)
        + QStringLiteral("&companyCode=") + HttpClientSupport::percentEncoded(companyCode)
        + QStringLiteral("&encryptPassword=") + HttpClientSupport::percentEncoded(encryptPassword);
    const QPair<QString, QString> optional[] = { { QStringLiteral("&scale="), scale },
                                                 { QStringLiteral("&location="), location },
                                                 { QStringLiteral("&industry="), industry } };
    // With scale "50" and the other two empty, the body ends in "&scale=50" and carries no empty
    // keys.
    for (const auto &field : optional) {
        if (!field.second.isEmpty())
            body += field.first + HttpClientSupport::percentEncoded(field.second);
    }
    const QByteArray bytes = body.toUtf8();
    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(m_url));
    // Content-Length counts bytes, so it comes from the UTF-8 array and not from the string's
    // length.
    request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());

    requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = monitorTimeNow();
    m_sample.url = m_url;
    m_sample.requestBody = body;
    m_errorRecord.logTime = monitorTimeNow();
    m_errorRecord.module = QStringLiteral("cRegister");
    m_errorRecord.activityName = QStringLiteral("CRegister interface");
    m_errorRecord.errorInterface = m_url;
    m_session->post(request, QString::fromUtf8(bytes));
}

void CHttpCompanyRegister::slot_HttpRequestReplyFinish(QNetworkReply *reply)
{
    IMLOG_DEBUG << "entry slot_HttpRequestReplyFinish";
    const QString status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
    const HttpReplyReader reader(reply);
    HttpClientSupport::fillSample(&m_sample, requestStartMs, reader);
    reply->deleteLater();
    IMLOG_DEBUG << "slot_HttpRequestReplyFinish() result="
                << MonitorPrivacy::loggedBody(reader.bodyText()) << ", httpStatusCode=" << status;

    QString errCode;
    QString errMsg;
    // errMsg is read just so that a wrong type there also makes the reply unusable. A failed read
    // may leave errCode filled, so it is cleared and cannot pass for "1001" below.
    if (!reader.isAnswered()
        || !HttpClientSupport::readTexts(reader.root(),
                                         { { "errCode", &errCode }, { "errMsg", &errMsg } }))
        errCode.clear();
    const bool success = errCode == QLatin1String("1001");
    static const QStringList kKnownErrors { QStringLiteral("-1"), QStringLiteral("-2"),
                                            QStringLiteral("-3"), QStringLiteral("-4") };
    // The index is -1 for "1001", an empty code or an unlisted one, and nothing is reported as a
    // business error. For "-3" it is 2, which gives "lumex-cRegister-20003".
    const int known = kKnownErrors.indexOf(errCode);
    if (known >= 0)
        HttpClientSupport::reportBusinessError(
            &m_errorRecord, QStringLiteral("lumex-cRegister-2000%1").arg(known + 1),
            reader.bodyText());
    HttpClientSupport::reportSample(&m_sample);
    emit signal_RegisterCompanyFinish(success, errCode);
    deleteLater();
    IMLOG_DEBUG << "exit slot_HttpRequestReplyFinish";
}
