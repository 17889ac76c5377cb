#include "appcenter/chttpgetthirdpartyreallink.h"

#include "constants/servicehosts.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/endswithapplication.h"
#include "core/httpclientsupport.h"
#include "core/replybodylimit.h"
#include "core/storedbody.h"
#include "core/storedbodynetworkmanager.h"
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

// Whether a "Location" may be handed on as the real link: an absolute http or
// https address, never a local file, a script or a bare path (which the
// system would read as a local file).
bool isWebLocation(const QString &location)
{
    const QUrl url(location);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

CHttpGetThirdPartyRealLink::CHttpGetThirdPartyRealLink(QObject *parent)
    : QObject(parent)
    , manager(new StoredBodyNetworkManager(this))
{
    // Windows make it without a parent: a lookup still on its way ends with
    // the program.
    EndsWithApplication::adopt(this);
}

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
    // The passport cookies go only to the service's own hosts.
    if (ServiceHosts::isOwnWebAddress(url)) {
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

    askForStoredBody(&request);
    reply = manager->get(request);
    // The answer is the "Location": the body is only counted, and a page
    // without end is cut short instead of taking memory and the time-out.
    ReplyBodyLimit::apply(reply, ReplyBodyLimit::kUnreadReplyBytes);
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
    if (location.isEmpty()) {
        answer(!oldUrl.isEmpty(), oldUrl);
    } else if (isWebLocation(location)) {
        answer(true, location);
    } else {
        // The link leads somewhere no browser should be sent: not resolved.
        IMLOG_WARN << "slot_GetThirdPartyRealLinkFinish(), location refused: not a web address";
        answer(false, QString());
    }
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
