/*
 * Posts one account registration as a form and turns the service's JSON reply into a code and a
 * result record. registerAccount sends the fields and ties the session's finished signal to
 * slot_OnRequestFinish, which reads the reply and answers the caller. Connect
 * signal_OnRequestFinish before calling registerAccount, and use a new object for each
 * registration, because the slot schedules this object's deletion.
 */
#include "account/httpregisteraccount.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"

HttpRegisterAccount::HttpRegisterAccount(QObject *parent)
    : QObject(parent)
{
    // A queued connection can carry the result type only once the type is registered.
    qRegisterMetaType<RegisterAccountResult>("RegisterAccountResult");
}

void HttpRegisterAccount::registerAccount(const RegisterAccountRequest &request)
{
    m_session = HttpClientSupport::postForm(
        this, getUrlIdsRegisterAccount(),
        { { QStringLiteral("mobile"), request.mobile },
          { QStringLiteral("userName"), request.userName },
          HttpClientSupport::callerEncodedField(QStringLiteral("encryptPassword"),
                                                request.encryptPassword),
          { QStringLiteral("operationCode"), request.operationCode },
          { QStringLiteral("companyName"), request.companyName },
          { QStringLiteral("deviceNo"), request.deviceNo },
          { QStringLiteral("resource"), QStringLiteral("pc") },
          { QStringLiteral("deviceDesc"), request.deviceDesc } },
        IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this, &HttpRegisterAccount::slot_OnRequestFinish);
}

void HttpRegisterAccount::slot_OnRequestFinish(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    // Takes effect only when control is back in the event loop, so the signal below still comes
    // from a living object.
    deleteLater();
    HttpClientSupport::logFormReply(reader, IMLOG_LOCATION);

    RegisterAccountResult result;
    int code = 0;
    // On failure a fresh empty result goes out, so texts read before the fault do not reach the
    // receiver.
    if (!HttpClientSupport::readCodeAndDataTexts(reader,
                                                 { { "account", &result.account },
                                                   { "companyCode", &result.companyCode },
                                                   { "employeeCode", &result.employeeCode } },
                                                 &code))
        emit signal_OnRequestFinish(kFailureCode, RegisterAccountResult());
    else
        emit signal_OnRequestFinish(code, result);
}
