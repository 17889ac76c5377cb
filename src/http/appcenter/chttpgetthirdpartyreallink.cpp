#include "appcenter/chttpgetthirdpartyreallink.h"

#include "constants/endpointregistrytable.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "monitor/monitorrecord.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

constexpr int kResolveTimeoutMs = 5000;

CPassportLoginServer *linkPassportHolder()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

// A link as the log and the monitor may keep it: up to its path, without
// query, fragment or user information, which carry tickets and codes.
QString linkUpToPath(const QString &link)
{
    int end = link.size();
    for (const QChar mark : { QLatin1Char('?'), QLatin1Char('#') }) {
        const int at = link.indexOf(mark);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString cut = link.left(end);
    QUrl url(cut);
    if (url.isValid() && !url.userInfo().isEmpty()) {
        url.setUserInfo(QString());
        return url.toString();
    }
    return cut;
}

// Whether the passport cookies may go to the link's host: one of the
// service's own hosts, over http or https.
bool isServiceHost(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return false;
    const QString host = url.host();
    if (host.isEmpty())
        return false;
    for (int i = 0; i < EndpointRegistry::ownHostCount; ++i) {
        if (host.compare(QLatin1String(EndpointRegistry::ownHosts[i]), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

CHttpGetThirdPartyRealLink::CHttpGetThirdPartyRealLink(QObject *parent)
    : QObject(parent)
    , manager(new QNetworkAccessManager(this))
{ }

CHttpGetThirdPartyRealLink::~CHttpGetThirdPartyRealLink() = default;

void CHttpGetThirdPartyRealLink::GetThirdPartyRealLink(QString link, bool innerBrowser)
{
    IMLOG_DEBUG << "GetThirdPartyRealLink oldUrl=" << linkUpToPath(link);
    if (reply || answered) {
        IMLOG_WARN << "CHttpGetThirdPartyRealLink::GetThirdPartyRealLink refused: this resolver "
                      "has a link already";
        return;
    }
    oldUrl = link;
    isInnerBrowser = innerBrowser;
    if (oldUrl.isEmpty()) {
        // Answered after the call has returned, so that a caller connecting
        // afterwards still hears it.
        answered = true;
        QMetaObject::invokeMethod(
            this, [this] { answer(false, QString()); }, Qt::QueuedConnection);
        return;
    }

    const QUrl url(oldUrl);
    QNetworkRequest request(url);
    if (isServiceHost(url)) {
        const CPassportLoginServer *holder = linkPassportHolder();
        const QString tgc = holder ? holder->getTGC() : QString();
        const QString remember = holder ? holder->getRemCookie() : QString();
        const QList<QNetworkCookie> cookies {
            QNetworkCookie(CommonFun::getTgcCookieName().toLatin1(), tgc.toUtf8()),
            QNetworkCookie(CommonFun::getRememberMeCookieName().toUtf8(), remember.toUtf8()),
        };
        request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }
    // The redirect is the answer: never followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);

    requestStartMs = HttpClientSupport::nowMs();
    monitorRecord.beginTime = monitorTimeNow();
    monitorRecord.url = linkUpToPath(oldUrl);

    reply = manager->get(request);
    connect(reply, &QNetworkReply::finished, this,
            &CHttpGetThirdPartyRealLink::slot_GetThirdPartyRealLinkFinish);
    connect(&replyTimer, &QTimer::timeout, this, &CHttpGetThirdPartyRealLink::slot_ReplyTimeOut);
    replyTimer.start(TimeoutScale::scaled(kResolveTimeoutMs));
}

void CHttpGetThirdPartyRealLink::slot_GetThirdPartyRealLinkFinish()
{
    replyTimer.stop();
    if (!reply || answered)
        return;
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    const QString statusText = statusAttribute.isValid() ? QString::number(status) : QString();
    const QString location = QString::fromUtf8(reply->rawHeader(QByteArrayLiteral("Location")));
    const QByteArray body = reply->readAll();

    const QString elapsed = QString::number(HttpClientSupport::nowMs() - requestStartMs);
    monitorRecord.statusCode = QString::number(status);
    monitorRecord.elapsedMs = elapsed;
    monitorRecord.length = elapsed;
    monitorRecord.responseSize = QString::number(body.size());
    HttpClientSupport::reportSample(&monitorRecord);

    IMLOG_DEBUG << "slot_GetThirdPartyRealLinkFinish(),httpStatusCode=" << statusText
                << ", location=" << linkUpToPath(location);
    if (status == 480) {
        if (CPassportLoginServer *holder = linkPassportHolder())
            holder->UserOverdue();
    }

    reply->deleteLater();
    reply = nullptr;
    if (!location.isEmpty())
        answer(true, location);
    else
        answer(!oldUrl.isEmpty(), oldUrl);
}

void CHttpGetThirdPartyRealLink::slot_ReplyTimeOut()
{
    IMLOG_DEBUG << "Request Time Out!";
    replyTimer.stop();
    // The aborted reply finishes at once and is answered with the link.
    if (reply)
        reply->abort();
}

void CHttpGetThirdPartyRealLink::answer(bool success, const QString &link)
{
    answered = true;
    emit signal_GetThirdPartyRealLinkFinish(success, link);
    emit signal_GetThirdPartyRealLinkFinish(success, link, isInnerBrowser);
    deleteLater();
}
