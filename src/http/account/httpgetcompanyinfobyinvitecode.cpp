/*
 * Looks up an enterprise's name by invite code, with a timer running beside the request.
 * getCompanyInfo starts both, and either slot_OnRequestFinish or slot_ReplyTimeOut gives the
 * answer. The timedOut flag is shared by the two slots and keeps a request that timed out from
 * being answered twice.
 */
#include "account/httpgetcompanyinfobyinvitecode.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

HttpGetCompanyInfoByInviteCode::HttpGetCompanyInfoByInviteCode(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpGetCompanyInfoByInviteCode::slot_ReplyTimeOut);
}

void HttpGetCompanyInfoByInviteCode::getCompanyInfo(const QString &inviteCode)
{
    m_session = HttpClientSupport::postForm(this, getUrlCenterCompanyGetCompanyInfoByInviteCode(),
                                            { { QStringLiteral("inviteCode"), inviteCode } },
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this,
            &HttpGetCompanyInfoByInviteCode::slot_OnRequestFinish);
    // Started last, so that m_session is set by the time slot_ReplyTimeOut uses it.
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

void HttpGetCompanyInfoByInviteCode::slot_OnRequestFinish(QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> answered
        = HttpClientSupport::takeGuardedFormReply(this, m_timer, timedOut, reply, IMLOG_LOCATION);
    if (!answered)
        return; // aborted by this client's own time-out: already answered
    const HttpReplyReader &reader = *answered;
    int code = 0;
    QString text;
    // The true means that the reply could be read; whether the service accepted the invite code is
    // told by the code beside it.
    if (HttpClientSupport::readCodeAndDataText(reader, "companyName", &code, &text))
        emit signal_OnRequestFinish(true, code, text);
    else
        emit signal_OnRequestFinish(false, 0, QString());
}

void HttpGetCompanyInfoByInviteCode::slot_ReplyTimeOut()
{
    // Set before the abort, which can make the session finish at once: slot_OnRequestFinish then
    // finds the flag, gets no reader and leaves the answer to this slot.
    timedOut = true;
    m_session->abort();
    m_timer.stop();
    deleteLater();
    emit signal_OnRequestFinish(false, 0, QString());
}
