#include "core/chttpsession.h"

#include "constants/endpointregistry.h"
#include "constants/servicehosts.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/httpreplyreader.h"
#include "core/storedbody.h"
#include "core/storedbodynetworkmanager.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>

const char *const CHttpSession::kLoginExpiredProperty = "tovaneLoginExpired";

namespace {

const QByteArray kAuthIdCookie = QByteArrayLiteral("imAuthId");
const int kPoolSize = 5;

// The jar's cookie list is protected; clearing the passport cookies needs it.
class SharedCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};

// Process-wide, made by the first request; its managers end with the
// application object (endAllRequests).
struct SessionPool
{
    QList<QNetworkAccessManager *> managers;
    bool endsWithApplication = false;
    // Every session alive, so that the end reaches the requests of all.
    QList<CHttpSession *> sessions;
    SharedCookieJar *jar = nullptr;
    int turn = 0;
    QList<CHttpSession *> active;
    QList<CHttpSession *> videoActive;
    QList<CHttpSession *> waiting;
    QList<CHttpSession *> videoWaiting;
    // The passport login address as last parsed, for its text.
    QString passportLoginText;
    QUrl passportLoginUrl;
};

SessionPool &pool()
{
    static SessionPool *instance = new SessionPool;
    return *instance;
}

void ensurePool()
{
    SessionPool &p = pool();
    if (!p.managers.isEmpty())
        return;
    // Requests follow the system proxy settings (http_proxy, https_proxy,
    // no_proxy) until start-up configures the proxy itself.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    if (!p.jar)
        p.jar = new SharedCookieJar;
    for (int i = 0; i < kPoolSize; ++i) {
        auto *manager = new StoredBodyNetworkManager;
        manager->setCookieJar(p.jar);
        // Redirects are the session's own business.
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        p.managers.append(manager);
    }
    // setCookieJar adopts the jar; it belongs to no single manager.
    p.jar->setParent(nullptr);
    // No transfer thread may still be at work while the process exits: the
    // exit frees the TLS state such a thread uses.
    if (!p.endsWithApplication) {
        p.endsWithApplication = true;
        qAddPostRoutine([] {
            pool().endsWithApplication = false;
            CHttpSession::endAllRequests();
        });
    }
}

QList<CHttpSession *> &activeList(bool video)
{
    return video ? pool().videoActive : pool().active;
}

QList<CHttpSession *> &waitingList(bool video)
{
    return video ? pool().videoWaiting : pool().waiting;
}

CPassportLoginServer *passportHolder()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getPassportLoginServer() : nullptr;
}

// Log lines name a URL only from its last "/" on, and never its query: queries
// carry tickets and signatures. Two lines of every request name one, so the
// path alone is looked at when it holds the "/".
QString urlTail(const QUrl &url)
{
    const QString path = url.path(QUrl::PrettyDecoded | QUrl::EncodeDelimiters);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        return path.mid(slash);
    const QString text
        = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    return text.mid(text.lastIndexOf(QLatin1Char('/')));
}

// The passport login address: every request and every reply asks for it, so
// its text is parsed again only when it changes (another environment).
const QUrl &passportLoginUrl()
{
    SessionPool &p = pool();
    const QString text = getUrlIdsLogin();
    if (text != p.passportLoginText || p.passportLoginUrl.isEmpty()) {
        p.passportLoginText = text;
        p.passportLoginUrl = QUrl(text);
    }
    return p.passportLoginUrl;
}

// Room for one more request of a kind. Video transfers count against the
// other list's limit too.
bool hasRoom(bool video)
{
    if (pool().active.size() >= CHttpSession::kActiveLimit)
        return false;
    return !video || pool().videoActive.size() < CHttpSession::kVideoActiveLimit;
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// The port of an http or https address's scheme.
int schemePort(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") ? 443 : 80;
}

// Scheme, host and port: another port of a host may be another program.
bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(schemePort(a)) == b.port(schemePort(b));
}

// One of the service's own hosts on the port of its scheme, where the
// service's endpoints are.
bool isOwnServiceOrigin(const QUrl &url)
{
    return ServiceHosts::isOwnHost(url.host()) && url.port(schemePort(url)) == schemePort(url);
}

} // namespace

CHttpSession::CHttpSession(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CHttpSession::slot_timeout);
    pool().sessions.append(this);
}

CHttpSession::~CHttpSession()
{
    pool().sessions.removeOne(this);
    // The owner is going away: its request ends without a result.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    // Never leave a dangling entry in the process-wide lists, whatever the
    // flags or a changed resource type say.
    waitingList(false).removeAll(this);
    waitingList(true).removeAll(this);
    for (const bool video : { false, true }) {
        if (activeList(video).removeAll(this) > 0)
            startWaitingAfterRelease(video);
    }
}

int CHttpSession::post(const QNetworkRequest &request, const QString &body)
{
    IMLOG_DEBUG << "CHttpSession::post().url=" << urlTail(request.url());
    m_request = request;
    m_body = body;
    m_isPost = true;
    m_hops = 0;
    if (m_useQueue) {
        // A replaced request is dropped now, not when the new one is admitted.
        dropReply();
        if (!hasRoom(isVideoMessage())) {
            IMLOG_DEBUG << "add cache list";
            m_inWaiting = true;
            waitingList(isVideoMessage()).append(this);
            IMLOG_DEBUG << "current cache list size = " << pool().waiting.size()
                        << " , videoMsg cache list size = " << pool().videoWaiting.size();
            return 0;
        }
        m_inActive = true;
        activeList(isVideoMessage()).append(this);
    }
    sendRequest(m_request, m_body);
    return 0;
}

int CHttpSession::get(const QNetworkRequest &request)
{
    IMLOG_DEBUG << "CHttpSession::get().url=" << urlTail(request.url());
    m_request = request;
    m_body.clear();
    m_isPost = false;
    m_hops = 0;
    sendRequest(m_request, m_body);
    return 0;
}

int CHttpSession::getInQueue(const QNetworkRequest &request)
{
    if (!m_useQueue)
        return get(request);
    IMLOG_DEBUG << "CHttpSession::get().url=" << urlTail(request.url());
    m_request = request;
    m_body.clear();
    m_isPost = false;
    m_hops = 0;
    dropReply();
    if (!hasRoom(isVideoMessage())) {
        IMLOG_DEBUG << "add cache list";
        m_inWaiting = true;
        waitingList(isVideoMessage()).append(this);
        return 0;
    }
    m_inActive = true;
    activeList(isVideoMessage()).append(this);
    sendRequest(m_request, m_body);
    return 0;
}

int CHttpSession::postWithRedirectRaw(const QNetworkRequest &request, const QString &body,
                                      const RawHeaderMap *rawHeaders)
{
    IMLOG_DEBUG << "CHttpSession::postWithRedirectRaw url " << urlTail(request.url());
    m_request = request;
    m_body = body;
    m_isPost = true;
    m_hops = 0;
    m_rawHeaders = rawHeaders ? *rawHeaders : RawHeaderMap();
    sendRequest(m_request, m_body, &m_rawHeaders);
    return 0;
}

void CHttpSession::abort()
{
    IMLOG_DEBUG << "Http request abort";
    m_timer.stop();
    if (m_reply)
        m_reply->abort();
}

void CHttpSession::setTimeout(int ms)
{
    if (ms > 0)
        m_timeout = ms;
}

void CHttpSession::setProxy(const QNetworkProxy &proxy)
{
    ensurePool();
    for (QNetworkAccessManager *manager : qAsConst(pool().managers))
        manager->setProxy(proxy);
}

void CHttpSession::releaseQueueSlot()
{
    if (m_useQueue)
        leaveQueueAndStartNext();
}

bool CHttpSession::acceptRedirect(const QString &url)
{
    Q_UNUSED(url)
    return true;
}

int CHttpSession::waitingCount(short resourceType)
{
    return waitingList(resourceType == kVideoMessageType).size();
}

int CHttpSession::removeFromWaitingList()
{
    m_inWaiting = false;
    return waitingList(isVideoMessage()).removeAll(this);
}

int CHttpSession::removeFromActiveList()
{
    m_inActive = false;
    return activeList(isVideoMessage()).removeAll(this);
}

void CHttpSession::dropReply()
{
    if (!m_reply)
        return;
    m_timer.stop();
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
}

QNetworkCookieJar *CHttpSession::sharedCookieJar()
{
    ensurePool();
    return pool().jar;
}

void CHttpSession::removePassportCookies()
{
    if (!pool().jar)
        return;
    const QList<QByteArray> names { kAuthIdCookie, CommonFun::getTgcCookieName().toLatin1(),
                                    CommonFun::getRememberMeCookieName().toLatin1() };
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &cookie : pool().jar->allCookies()) {
        if (!names.contains(cookie.name()))
            kept.append(cookie);
    }
    pool().jar->setAllCookies(kept);
}

QList<QNetworkAccessManager *> CHttpSession::networkManagers()
{
    return pool().managers;
}

void CHttpSession::endAllRequests()
{
    SessionPool &p = pool();
    // Nothing waiting may start when a slot frees; nothing running reports.
    for (QList<CHttpSession *> *list : { &p.waiting, &p.videoWaiting, &p.active, &p.videoActive })
        list->clear();
    for (CHttpSession *session : qAsConst(p.sessions)) {
        session->m_inWaiting = false;
        session->m_inActive = false;
        session->m_timer.stop();
        if (QNetworkReply *reply = session->m_reply) {
            session->m_reply = nullptr;
            disconnect(reply, nullptr, session, nullptr);
            reply->abort();
            reply->deleteLater();
        }
    }
    releaseNetworkManagers();
}

bool CHttpSession::releaseNetworkManagers()
{
    SessionPool &p = pool();
    if (!p.active.isEmpty() || !p.videoActive.isEmpty())
        return false;
    // A manager deletes its replies with it: a session still holding one
    // (a request sent outside the queue) would later touch freed memory.
    for (const CHttpSession *session : qAsConst(p.sessions)) {
        if (session->m_reply)
            return false;
    }
    // Each manager stops its transfer thread before it goes; the cookies stay.
    qDeleteAll(p.managers);
    p.managers.clear();
    p.turn = 0;
    return true;
}

int CHttpSession::poolTurn()
{
    return pool().turn;
}

QList<CHttpSession *> CHttpSession::activeSessions(short resourceType)
{
    return activeList(resourceType == kVideoMessageType);
}

QList<CHttpSession *> CHttpSession::waitingSessions(short resourceType)
{
    return waitingList(resourceType == kVideoMessageType);
}

QNetworkAccessManager *CHttpSession::nextNetworkManager()
{
    ensurePool();
    SessionPool &p = pool();
    // The first call takes index 1: 1, 2, 3, 4, 0, 1, ...
    p.turn = p.turn < kPoolSize - 1 ? p.turn + 1 : 0;
    QNetworkAccessManager *manager = p.managers.at(p.turn);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    // A manager that once saw the network go away would refuse every request.
    if (manager->networkAccessible() == QNetworkAccessManager::NotAccessible)
        manager->setNetworkAccessible(QNetworkAccessManager::Accessible);
    QT_WARNING_POP
    return manager;
}

void CHttpSession::sendRequest(QNetworkRequest request, const QString &body,
                               const RawHeaderMap *rawHeaders)
{
    if (rawHeaders) {
        for (auto it = rawHeaders->constBegin(); it != rawHeaders->constEnd(); ++it)
            request.setRawHeader(it.key(), it.value());
    }
    // The body as stored, so the bound below on arriving bytes bounds memory.
    askForStoredBody(&request);

    // The holder's passport cookies go into the jar for the passport login
    // endpoint; without a domain or path of their own they get its host and path.
    if (const CPassportLoginServer *holder = passportHolder()) {
        QList<QNetworkCookie> cookies;
        if (!holder->getAuthId().isEmpty())
            cookies.append(QNetworkCookie(kAuthIdCookie, holder->getAuthId().toLatin1()));
        if (!holder->getTGC().isEmpty())
            cookies.append(QNetworkCookie(CommonFun::getTgcCookieName().toLatin1(),
                                          holder->getTGC().toLatin1()));
        if (!holder->getRemCookie().isEmpty())
            cookies.append(QNetworkCookie(CommonFun::getRememberMeCookieName().toLatin1(),
                                          holder->getRemCookie().toLatin1()));
        if (!cookies.isEmpty())
            sharedCookieJar()->setCookiesFromUrl(cookies, passportLoginUrl());
    }

    dropReply();

    QNetworkAccessManager *manager = nextNetworkManager();
    m_reply = m_isPost ? manager->post(request, body.toUtf8()) : manager->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &CHttpSession::replyFinished);
    connect(m_reply, &QNetworkReply::sslErrors, this, &CHttpSession::slot_sslErrors);
    // Every owner reads its reply whole: a body beyond the bound is cut off here.
    HttpReplyReader::limitBody(m_reply);

    m_timer.start(TimeoutScale::scaled(m_timeout));
    m_completed = false;
}

void CHttpSession::replyFinished()
{
    m_completed = true;
    m_timer.stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    disconnect(reply, &QNetworkReply::finished, this, &CHttpSession::replyFinished);

    // Only the exact value "true" announces an expired login. The request still
    // ends in finished(), marked, so no client waits for a result forever.
    if (reply->rawHeader(CommonFun::getLoginFlagHeaderName().toLatin1()) == "true") {
        IMLOG_DEBUG << "HttpSession::replyFinished cookie expires, url is "
                    << urlTail(reply->url());
        reply->setProperty(kLoginExpiredProperty, true);
        if (CPassportLoginServer *holder = passportHolder())
            emit holder->signal_UserOverdue();
        leaveQueueAndStartNext();
        handOver();
        return;
    }

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    harvestPassportCookies(reply->url());
    if (followRedirect(reply, status))
        return;
    if (status != 302)
        IMLOG_DEBUG << "HttpSession::replyFinished status " << status
                    << ",url: " << urlTail(reply->url());
    leaveQueueAndStartNext();
    handOver();
}

void CHttpSession::slot_timeout()
{
    m_timer.stop();
    if (!m_completed)
        abort();
}

void CHttpSession::slot_sslErrors(const QList<QSslError> &errors)
{
    // Logged only: the reply then fails with the handshake error, and the owner
    // gets it like any other failure.
    for (const QSslError &error : errors)
        IMLOG_DEBUG << "ssl error=" << error.errorString();
}

bool CHttpSession::followRedirect(QNetworkReply *reply, int status)
{
    if (status != 301 && status != 302)
        return false;
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (location.isEmpty())
        return false;
    const QUrl target = reply->url().resolved(location);
    const QString targetText = target.toString();
    if (!acceptRedirect(targetText))
        return false;
    if (m_hops >= kMaxRedirects) {
        IMLOG_DEBUG << "HttpSession::replyFinished redirect limit reached, url " << urlTail(target);
        return false;
    }
    // Another scheme would have the manager read local files or the like.
    if (!isWebScheme(target)) {
        IMLOG_DEBUG << "HttpSession::replyFinished redirect refused, scheme " << target.scheme();
        return false;
    }
    const QUrl &from = reply->url();
    if (from.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https")) {
        IMLOG_DEBUG << "HttpSession::replyFinished redirect refused, https to plain http, url "
                    << urlTail(target);
        return false;
    }
    // Another origin (scheme, host or port) gets neither the body (passwords,
    // tickets, the user's data) nor, through the jar, the login cookies, and
    // no chance to answer for the service: only the service's own hosts are
    // followed there, on the port of their scheme, and only by requests
    // without a body.
    if (!isSameOrigin(target, from) && (!m_body.isEmpty() || !isOwnServiceOrigin(target))) {
        IMLOG_DEBUG << "HttpSession::replyFinished redirect refused, another origin, url "
                    << urlTail(target);
        return false;
    }

    const bool sameRequest = targetText.contains(m_request.url().toString());

    IMLOG_DEBUG << "HttpSession::replyFinished redirect url " << urlTail(target);
    ++m_hops;
    if (sameRequest) {
        sendRequest(m_request, m_body, &m_rawHeaders);
    } else {
        QNetworkRequest next(target);
        next.setHeader(QNetworkRequest::ContentTypeHeader,
                       QByteArrayLiteral("application/x-www-form-urlencoded"));
        sendRequest(next, m_body);
    }
    return true;
}

void CHttpSession::harvestPassportCookies(const QUrl &url)
{
    // Reached through the next manager, as every use of the pool is.
    QNetworkCookieJar *jar = nextNetworkManager()->cookieJar();
    CPassportLoginServer *holder = passportHolder();
    // Only the passport host logs the user in: cookies of these names from any
    // other host, a redirect target included, would replace the user's login.
    if (!holder || url.host().compare(passportLoginUrl().host(), Qt::CaseInsensitive) != 0)
        return;
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(url);
    const QByteArray tgcName = CommonFun::getTgcCookieName().toLatin1();
    const QByteArray remName = CommonFun::getRememberMeCookieName().toLatin1();
    for (const QNetworkCookie &cookie : cookies) {
        const QString value = QString::fromLatin1(cookie.value());
        if (cookie.name() == kAuthIdCookie)
            holder->setAuthId(value);
        else if (cookie.name() == remName)
            holder->setRemCookie(value);
        else if (cookie.name() == tgcName)
            holder->setTGC(value);
    }
}

void CHttpSession::leaveQueueAndStartNext()
{
    if (!m_useQueue)
        return;
    removeFromActiveList();
    startWaitingAfterRelease(isVideoMessage());
}

// A freed slot goes to the first waiting request of the same kind. Video
// transfers also wait on the other list's limit, so a slot freed there that
// no other request takes goes to the first waiting video transfer. A waiting
// request keeps its place: it is never sent back to the end of the line.
void CHttpSession::startWaitingAfterRelease(bool video)
{
    startWaitingWhileRoom(video);
    if (!video)
        startWaitingWhileRoom(true);
}

void CHttpSession::startWaitingWhileRoom(bool video)
{
    QList<CHttpSession *> &waiting = waitingList(video);
    while (!waiting.isEmpty() && hasRoom(video)) {
        CHttpSession *next = waiting.first();
        waiting.removeAll(next);
        next->m_inWaiting = false;
        next->m_inActive = true;
        // A waiting request goes out as it was made: post, or getInQueue's get.
        next->m_hops = 0;
        next->dropReply();
        activeList(video).append(next);
        next->sendRequest(next->m_request, next->m_body);
    }
}

void CHttpSession::handOver()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    emit finished(reply);
}
