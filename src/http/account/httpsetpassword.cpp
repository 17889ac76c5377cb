/*
 * Posts a password change as a form and hands the service's answer back as a code with a result
 * record. setPassword starts the session, whose finished signal leads to slot_OnRequestFinish;
 * that slot reads the reply, schedules the deletion of reply and client, and emits the answer. The
 * object is therefore good for one request, and the receiver must be connected before it is sent.
 */
#include "account/httpsetpassword.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"

HttpSetPassword::HttpSetPassword(QObject *parent)
    : QObject(parent)
{
    // Needed for receivers in another thread, since a queued signal copies its arguments by their
    // registered type.
    qRegisterMetaType<SetPasswordResult>("SetPasswordResult");
}

void HttpSetPassword::setPassword(const SetPasswordRequest &request)
{
    m_session = HttpClientSupport::postForm(
        this, getUrlIdsSetPassword(),
        { { QStringLiteral("mobile"), request.mobile },
          { QStringLiteral("userId"), request.userId },
          { QStringLiteral("companyCode"), request.companyCode },
          HttpClientSupport::callerEncodedField(QStringLiteral("encryptPassword"),
                                                request.encryptPassword),
          { QStringLiteral("verifyCode"), request.verifyCode },
          { QStringLiteral("operationCode"), request.operationCode },
          { QStringLiteral("deviceNo"), request.deviceNo },
          { QStringLiteral("deviceDesc"), request.deviceDesc },
          { QStringLiteral("resource"), QStringLiteral("pc") } },
        IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this, &HttpSetPassword::slot_OnRequestFinish);
}

void HttpSetPassword::slot_OnRequestFinish(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    // Both deletions wait for the event loop, so the reading and the signal below run while reply
    // and client still exist.
    reply->deleteLater();
    deleteLater();
    HttpClientSupport::logFormReply(reader, IMLOG_LOCATION);

    SetPasswordResult result;
    int code = 0;
    // The code reaches the receiver as the service gave it; a refusal by the service also takes
    // the second branch.
    if (!HttpClientSupport::readCodeAndDataTexts(reader,
                                                 { { "account", &result.account },
                                                   { "companyCode", &result.companyCode },
                                                   { "employeeCode", &result.employeeCode } },
                                                 &code))
        emit signal_OnRequestFinish(kFailureCode, SetPasswordResult());
    else
        emit signal_OnRequestFinish(code, result);
}
