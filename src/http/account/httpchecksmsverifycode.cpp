/*
 * Sends the typed SMS code for checking and passes on what the service says. checkSmsVerifyCode
 * posts the form, and slot_OnRequestFinish reads the reply, schedules the deletion of reply and
 * client, and emits one signal. Transport and service outcomes stay apart: the signal's first
 * argument tells whether the reply was usable, and the result's code tells what the service
 * decided.
 */
#include "account/httpchecksmsverifycode.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"

HttpCheckSmsVerifyCode::HttpCheckSmsVerifyCode(QObject *parent)
    : QObject(parent)
{
    // Qt needs the type registered under this name to carry it through a queued connection.
    qRegisterMetaType<CheckSmsVerifyCodeResult>("CheckSmsVerifyCodeResult");
}

void HttpCheckSmsVerifyCode::checkSmsVerifyCode(const CheckSmsVerifyCodeRequest &request)
{
    m_session = HttpClientSupport::postForm(this, getUrlIdsCheckSmsVerifyCode(),
                                            { { QStringLiteral("mobile"), request.mobile },
                                              { QStringLiteral("verifyCode"), request.verifyCode },
                                              { QStringLiteral("sceneId"), request.sceneId } },
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this,
            &HttpCheckSmsVerifyCode::slot_OnRequestFinish);
}

void HttpCheckSmsVerifyCode::slot_OnRequestFinish(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    deleteLater();
    HttpClientSupport::logFormReply(reader, IMLOG_LOCATION);

    // The service may leave "code" out: it then reads as 0.
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    CheckSmsVerifyCodeResult result;
    // The code is tested first, so operationCode is read just from a reply whose code was usable.
    if (code.ok
        && HttpClientSupport::readTexts(reader.root(),
                                        { { "operationCode", &result.operationCode } })) {
        result.code = int(code.number);
        // The 0 does not mean that the SMS code was right: a service code of 5 arrives as (0, {5,
        // ...}), so receivers must look at result.code too.
        emit signal_OnRequestFinish(0, result);
        return;
    }
    // A new result is sent because the failed read may have left text in the local one.
    emit signal_OnRequestFinish(HttpClientSupport::unusableReplyError(reader),
                                CheckSmsVerifyCodeResult());
}
