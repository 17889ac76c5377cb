#pragma once

#include "fakereply.h"
#include "fakerequest.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class FakePushFeed;
class FakeServiceEngine;
class QThread;
struct FakeServiceState;
class TestCertificateAuthority;

// The service's stand-in: an HTTP/1.1 server on 127.0.0.1 that is both the
// origin (routed by Host) and a forward proxy (absolute-form requests, and
// CONNECT followed by TLS with a leaf for the named host, signed by a CA made
// at start). It runs on a thread of its own; every public call is thread-safe
// except start/stop/destruction, which belong to the owner's thread.
//
// Replies are scripted per host and path, optionally per method (a method's
// own reply wins); anything unscripted gets 404. Every request is logged as it
// completes arriving, and settles as answered, dropped or abandoned by the
// client. Replies marked gated wait until releaseGate.
class FakeService : public QObject
{
    Q_OBJECT

public:
    // The certificate a CONNECT tunnel to a host presents.
    enum class TlsIdentity {
        Trusted, // the host's leaf, signed by the service's CA
        WrongHost, // signed by the CA, but for another host name
        Untrusted, // the host's name, self-signed
    };

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 takes a free one. False with errorString().
    bool start(quint16 port = 0);
    void stop();
    bool isRunning() const { return m_thread != nullptr; }
    quint16 port() const { return m_port; }
    QUrl proxyUrl() const; // "http://127.0.0.1:<port>"
    QString errorString() const { return m_error; }

    // The CA made at start (null before). Written as PEM.
    QSslCertificate caCertificate() const;
    bool writeCaCertificate(const QString &path, QString *error = nullptr) const;
    void setTlsIdentity(const QString &host, TlsIdentity identity);

    // Scripting. Host names are compared in lower case, paths exactly
    // (without query), methods exactly ("POST").
    void setReply(const QString &host, const QString &path, const FakeReply &reply);
    void setReply(const QByteArray &method, const QString &host, const QString &path,
                  const FakeReply &reply);
    // A reply answered once, ahead of the standing one: queued replies are
    // taken oldest first, then the route answers as set by setReply.
    void queueReply(const QString &host, const QString &path, const FakeReply &reply);
    void queueReply(const QByteArray &method, const QString &host, const QString &path,
                    const FakeReply &reply);
    // A computed route: the reply is made from the request as it arrived.
    // It wins over scripted replies of the same route and runs on the
    // service's thread, so it must be safe to call from there.
    using Responder = std::function<FakeReply(const FakeRequest &request)>;
    void setResponder(const QString &host, const QString &path, Responder responder);
    // Removes the standing and the queued replies (and the responder) of a route.
    // Both wait for a responder still answering on the service's thread, so
    // what it captured may be deleted once they return.
    void removeReply(const QString &host, const QString &path, const QByteArray &method = {});
    void clearReplies();

    // The push feed the stand-in plug-ins poll (FakePushFeed): a push due
    // `delayMs` after the service was made. False with *error naming it when
    // its shape is wrong. POSTs to the feed's path queue pushes too.
    bool queuePush(const QJsonObject &push, int delayMs = 0, QString *error = nullptr);

    // The log, oldest first. The filtered form leaves out CONNECT requests: a
    // tunnel is not a request to the origin. A null path takes every path.
    QList<FakeRequest> requests() const;
    QList<FakeRequest> requests(const QString &host, const QString &path = QString()) const;
    int requestCount() const;
    // Empties the log; requests still pending settle without a log entry.
    void clearLog();

    // The gate: requests held by a gated reply right now, the most held at
    // once, and releasing the oldest `count` (all when negative). Returns the
    // number released; their replies have been written when it returns.
    int gateHeld() const;
    int gatePeak() const;
    void resetGatePeak();
    int releaseGate(int count = -1);

    // For test processes only: trust a CA in Qt's default SSL configuration
    // (every request made afterwards verifies against it), and point
    // "http_proxy" and "https_proxy" at a proxy with "no_proxy" cleared, which
    // Qt honours once QNetworkProxyFactory::setUseSystemConfiguration(true).
    static void trustCertificate(const QSslCertificate &ca);
    void trustCaCertificate() const;
    static void exportProxyEnvironment(const QUrl &proxy);
    void exportProxyEnvironment() const;

signals:
    // A request has settled (answered, dropped or aborted by the client).
    // Emitted on this object's thread.
    void requestFinished(const FakeRequest &request);

private:
    friend class FakeServiceEngine;
    void postFinished(const FakeRequest &request);

    void installPushFeed();

    std::shared_ptr<FakeServiceState> m_state;
    std::shared_ptr<FakePushFeed> m_pushFeed;
    std::unique_ptr<TestCertificateAuthority> m_authority;
    QThread *m_thread = nullptr;
    FakeServiceEngine *m_engine = nullptr;
    quint16 m_port = 0;
    QString m_error;
};
