/*
 * Looks up a company by invite code and answers with one signal, from the reply or from the
 * time-out, whichever comes first. Both ways stop the timer and schedule the object's deletion, so
 * each object serves a single lookup.
 */
#include "httpgetcompanyinfobyinvitecode.h"

#include "chttpsession.h"
#include "constants/endpointregistry.h"
#include "core/timeoutscale.h"
#include "httpclientsupport.h"
#include "httpreplyreader.h"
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
    m_timer.start(TimeoutScale::scaled(kTimeoutMs));
}

void HttpGetCompanyInfoByInviteCode::slot_OnRequestFinish(QNetworkReply *reply)
{
    m_timer.stop();
    if (timedOut) {
        // The reply this client's own time-out aborted: already answered.
        reply->deleteLater();
        return;
    }
    const HttpReplyReader reader(reply);
    reply->deleteLater();
    deleteLater();
    HttpClientSupport::logFormReply(reader, IMLOG_LOCATION);
    int code = 0;
    QString text;
    // The success flag follows readCodeAndDataText() alone; the code goes along unexamined, for
    // the receiver to judge.
    if (HttpClientSupport::readCodeAndDataText(reader, "companyName", &code, &text))
        emit signal_OnRequestFinish(true, code, text);
    else
        emit signal_OnRequestFinish(false, 0, QString());
}

void HttpGetCompanyInfoByInviteCode::slot_ReplyTimeOut()
{
    // Set before abort(), which can bring slot_OnRequestFinish() in at once; without the flag the
    // receiver could get a second signal.
    timedOut = true;
    m_session->abort();
    m_timer.stop();
    deleteLater();
    emit signal_OnRequestFinish(false, 0, QString());
}
