/*
 * Posts an employee's mobile number and name as a form and reduces the reply to a single integer
 * for the receiver.
 */
#include "account/httpaddemployee.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "log/clogmanger.h"

HttpAddEmployee::HttpAddEmployee(QObject *parent)
    : QObject(parent)
{ }

void HttpAddEmployee::addEmployee(const QString &mobile, const QString &employeeName)
{
    m_session = HttpClientSupport::postForm(
        this, getUrlCenterCompanyAddEmployee(),
        { { QStringLiteral("mobile"), mobile }, { QStringLiteral("employeeName"), employeeName } },
        IMLOG_LOCATION);
    // The slot is connected after postForm has returned, so this relies on the session finishing
    // later and not within that call.
    connect(m_session, &CHttpSession::finished, this, &HttpAddEmployee::slot_OnRequestFinish);
}

void HttpAddEmployee::slot_OnRequestFinish(QNetworkReply *reply)
{
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    deleteLater();
    HttpClientSupport::logFormReply(reader, IMLOG_LOCATION);
    // The service may leave "code" out: it then reads as 0.
    const HttpReplyReader::ResultCode code = reader.resultCode(
        HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    // A usable reply without "code" emits 0, the same as an explicit 0; a code that cannot be read
    // emits -1.
    emit signal_OnRequestFinish(code.ok ? int(code.number) : kFailureCode);
}
