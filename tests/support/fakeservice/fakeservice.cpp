/*
 * Runs the fake service's engine on a thread of its own and gives tests a front to script and
 * inspect it. Routes, log and gate counters sit in a shared state behind one mutex, so they can be
 * set before start() and read after stop(). Work on the engine itself is sent to its thread and
 * waited for; finished requests come back as a queued signal. The proxy URL and the CA certificate
 * are useful only after a successful start().
 */
#include "fakeservice.h"

#include "fakepushfeed.h"
#include "fakeserviceengine.h"
#include "fakeservicestate.h"
#include "testcertificateauthority.h"

#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QThread>

FakeService::FakeService(QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<FakeServiceState>())
    , m_pushFeed(std::make_shared<FakePushFeed>())
{
    // Lets requestFinished carry a FakeRequest through queued connections.
    qRegisterMetaType<FakeRequest>();
    installPushFeed();
}

void FakeService::installPushFeed()
{
    // The responder captures its own shared pointer, not `this`, so the feed lives as long as any
    // copy of the responder does.
    std::shared_ptr<FakePushFeed> feed = m_pushFeed;
    setResponder(QLatin1String(FakePushFeed::host()), QLatin1String(FakePushFeed::path()),
                 [feed](const FakeRequest &request) { return feed->respond(request); });
}

bool FakeService::queuePush(const QJsonObject &push, int delayMs, QString *error)
{
    // The feed writes its error without a null check, so a local takes it and the caller may pass
    // null. Success leaves the caller's text empty.
    QString problem;
    const bool queued = m_pushFeed->queue(push, delayMs, &problem);
    if (error)
        *error = problem;
    return queued;
}

FakeService::~FakeService()
{
    // Must come before the members go, since the engine holds raw pointers to the state and the
    // authority.
    stop();
}

bool FakeService::start(quint16 port)
{
    if (isRunning())
        return true;
    m_error.clear();
    // The authority outlives stop(), so a restart keeps the same CA and clients that trust it go
    // on working. An invalid one is dropped so that the next start() tries again.
    if (!m_authority) {
        m_authority = std::make_unique<TestCertificateAuthority>();
        if (!m_authority->isValid()) {
            m_error = QStringLiteral("cannot make the test CA: ") + m_authority->errorString();
            m_authority.reset();
            return false;
        }
    }
    m_state->clock.start();

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("FakeService"));
    m_engine = new FakeServiceEngine(m_state.get(), m_authority.get(), this);
    m_engine->moveToThread(m_thread);
    m_thread->start();

    bool listening = false;
    QString error;
    FakeServiceEngine *engine = m_engine;
    // Blocking until the engine's thread has run this is what makes it sound to capture the locals
    // by reference.
    QMetaObject::invokeMethod(
        m_engine,
        [engine, port, &listening, &error] {
            listening = engine->listen(QHostAddress::LocalHost, port);
            if (!listening)
                error = engine->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        // This deletes the engine, which is why its error text was copied out beforehand.
        stop();
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(error);
        return false;
    }
    m_port = m_engine->serverPort();
    return true;
}

// The engine is deleted on its own thread while that thread's event loop still runs; after quit()
// the blocking call would wait forever. For the same reason this must not be called from the
// engine's thread.
void FakeService::stop()
{
    if (!m_thread)
        return;
    FakeServiceEngine *engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    m_engine = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_port = 0;
}

QUrl FakeService::proxyUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

QSslCertificate FakeService::caCertificate() const
{
    return m_authority ? m_authority->caCertificate() : QSslCertificate();
}

bool FakeService::writeCaCertificate(const QString &path, QString *error) const
{
    const QSslCertificate ca = caCertificate();
    QSaveFile file(path);
    // A null CA ends the chain before the file is opened. QSaveFile replaces the target only in
    // commit(), so a failure leaves an older file as it was.
    if (ca.isNull() || !file.open(QIODevice::WriteOnly) || file.write(ca.toPem()) < 0
        || !file.commit()) {
        if (error)
            *error
                = ca.isNull() ? QStringLiteral("the service has not started") : file.errorString();
        return false;
    }
    return true;
}

void FakeService::setTlsIdentity(const QString &host, TlsIdentity identity)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->identities.insert(host.toLower(), identity);
}

void FakeService::setReply(const QString &host, const QString &path, const FakeReply &reply)
{
    setReply(QByteArray(), host, path, reply);
}

void FakeService::setReply(const QByteArray &method, const QString &host, const QString &path,
                           const FakeReply &reply)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->routes.insert(FakeServiceState::routeKey(method, host, path), reply);
}

void FakeService::queueReply(const QString &host, const QString &path, const FakeReply &reply)
{
    queueReply(QByteArray(), host, path, reply);
}

void FakeService::queueReply(const QByteArray &method, const QString &host, const QString &path,
                             const FakeReply &reply)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->onceRoutes[FakeServiceState::routeKey(method, host, path)].append(reply);
}

void FakeService::setResponder(const QString &host, const QString &path, Responder responder)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->responders.insert(FakeServiceState::routeKey({}, host, path), std::move(responder));
}

void FakeService::removeReply(const QString &host, const QString &path, const QByteArray &method)
{
    QMutexLocker lock(&m_state->mutex);
    // Responders are stored without a method, so removing a route for "GET" alone leaves the
    // responder in place. It leaves the table before the wait, so that no new call can find it
    // there.
    if (method.isEmpty()) {
        m_state->responders.remove(FakeServiceState::routeKey({}, host, path));
        m_state->waitForRespondersLocked();
    }
    m_state->routes.remove(FakeServiceState::routeKey(method, host, path));
    m_state->onceRoutes.remove(FakeServiceState::routeKey(method, host, path));
}

void FakeService::clearReplies()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->routes.clear();
    m_state->onceRoutes.clear();
    m_state->responders.clear();
    m_state->waitForRespondersLocked();
    // installPushFeed() takes this mutex again through setResponder(), so it has to be released
    // first. The feed object is kept, and with it the pushes still queued.
    lock.unlock();
    installPushFeed();
}

QList<FakeRequest> FakeService::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->log.toList();
}

QList<FakeRequest> FakeService::requests(const QString &host, const QString &path) const
{
    const QString wanted = host.toLower();
    QList<FakeRequest> found;
    QMutexLocker lock(&m_state->mutex);
    for (const FakeRequest &request : qAsConst(m_state->log)) {
        // A null path matches every path, whereas an empty one that is not null matches only an
        // empty path. CONNECT entries open tunnels and are left out.
        if (request.method != "CONNECT" && request.host == wanted
            && (path.isNull() || request.path == path))
            found.append(request);
    }
    return found;
}

int FakeService::requestCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->log.size();
}

void FakeService::clearLog()
{
    QMutexLocker lock(&m_state->mutex);
    // Adds up the entries dropped so far: clearing 5 and later 3 leaves a base of 8.
    m_state->logBase += m_state->log.size();
    m_state->log.clear();
}

int FakeService::gateHeld() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->gateHeld;
}

int FakeService::gatePeak() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->gatePeak;
}

void FakeService::resetGatePeak()
{
    QMutexLocker lock(&m_state->mutex);
    // Requests still held count towards the new peak: with 2 held and a peak of 6, it becomes 2,
    // not 0.
    m_state->gatePeak = m_state->gateHeld;
}

// Gives 0 when the service is not running. Like stop(), it would deadlock if called from the
// engine's thread.
int FakeService::releaseGate(int count)
{
    if (!m_engine)
        return 0;
    int released = 0;
    FakeServiceEngine *engine = m_engine;
    QMetaObject::invokeMethod(
        engine, [engine, count, &released] { released = engine->releaseGate(count); },
        Qt::BlockingQueuedConnection);
    return released;
}

void FakeService::trustCertificate(const QSslCertificate &ca)
{
    // Changes the default for the whole process, keeping the CAs already there; configurations
    // copied earlier do not change.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificate(ca);
    QSslConfiguration::setDefaultConfiguration(config);
}

void FakeService::trustCaCertificate() const
{
    trustCertificate(caCertificate());
}

void FakeService::exportProxyEnvironment(const QUrl &proxy)
{
    const QByteArray url = proxy.toEncoded();
    qputenv("http_proxy", url);
    qputenv("https_proxy", url);
    // Upper-case forms matter to other programs a test may start.
    qputenv("HTTP_PROXY", url);
    qputenv("HTTPS_PROXY", url);
    // An inherited exception list could send some hosts past the proxy.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
}

void FakeService::exportProxyEnvironment() const
{
    exportProxyEnvironment(proxyUrl());
}

// The signal is emitted on this object's thread, which needs a running event loop. The request is
// copied into the call, and a call still pending when the service is destroyed is dropped.
void FakeService::postFinished(const FakeRequest &request)
{
    QMetaObject::invokeMethod(
        this, [this, request] { emit requestFinished(request); }, Qt::QueuedConnection);
}
