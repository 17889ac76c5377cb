/*
 * Sends an invite code and an encrypted password to join an enterprise, and reports the user id
 * from the reply. joinCompany starts the request and a timer, and whichever ends first leads to
 * the one signal. The timedOut flag tells slot_OnRequestFinish that slot_ReplyTimeOut has taken
 * over the answer.
 */
#include "account/httpjoincompany.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

HttpJoinCompany::HttpJoinCompany(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpJoinCompany::slot_ReplyTimeOut);
}

void HttpJoinCompany::joinCompany(const QString &inviteCode, const QString &encryptPassword)
{
    // The password is already percent-encoded, unlike the invite code, so it needs its own kind of
    // field: encoding it again would turn "%2B" into "%252B" and change the ciphertext.
    const HttpClientSupport::FormFields fields {
        { QStringLiteral("inviteCode"), inviteCode },
        HttpClientSupport::callerEncodedField(QStringLiteral("encryptPassword"), encryptPassword)
    };
    m_session = HttpClientSupport::postForm(this, getUrlCenterCompanyJoinCompany(), fields,
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this, &HttpJoinCompany::slot_OnRequestFinish);
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

void HttpJoinCompany::slot_OnRequestFinish(QNetworkReply *reply)
{
    const std::optional<HttpReplyReader> answered
        = HttpClientSupport::takeGuardedFormReply(this, m_timer, timedOut, reply, IMLOG_LOCATION);
    if (!answered)
        return; // aborted by this client's own time-out: already answered
    const HttpReplyReader &reader = *answered;
    int code = 0;
    QString text;
    // A refusal that can be read also emits true, so receivers must check the code before they use
    // the user id.
    if (HttpClientSupport::readCodeAndDataText(reader, "userId", &code, &text))
        emit signal_OnRequestFinish(true, code, text);
    else
        emit signal_OnRequestFinish(false, 0, QString());
}

void HttpJoinCompany::slot_ReplyTimeOut()
{
    // Raised before the abort, so that a finish signal sent during it is ignored.
    timedOut = true;
    m_session->abort();
    m_timer.stop();
    deleteLater();
    emit signal_OnRequestFinish(false, 0, QString());
}
