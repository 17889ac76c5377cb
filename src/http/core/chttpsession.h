#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkProxy;
class QNetworkReply;

// Carries one HTTP request of an API client to the service and hands the
// finished reply back through exactly one finished(), which then belongs to
// the receiver (deleteLater). On the way it
//  - sends on one of five process-wide managers, taken in turn, that share one
//    cookie jar, through the system proxy configuration;
//  - puts the passport holder's cookies into the jar before each request and
//    copies the jar's passport cookies back into the holder after each reply;
//  - aborts a request after its time-out (10000 ms unless set, scaled by
//    TimeoutScale); the reply then ends as cancelled without a status;
//  - with the queue flag, keeps at most 20 posts in flight (6 video-message
//    transfers, resource type 15), the rest waiting in arrival order;
//  - follows 301 and 302, at most 10 hops, over http or https and never from
//    https down to http; to another origin (scheme, host or port) only when
//    it is one of the service's own hosts on its scheme's port and the
//    request has no body (a body never goes where it was not meant for);
//  - takes the login cookies from the passport host's replies only;
//  - asks for every body as stored ("Accept-Encoding: identity" unless the
//    request names an encoding): Qt then never inflates one, so the reply
//    reader's bound on arriving bytes bounds what a body takes in memory;
//  - verifies TLS: a certificate error fails the request;
//  - on the expired-login header ("true" only) emits the holder's
//    signal_UserOverdue and hands the reply over marked with kLoginExpiredProperty.
//
// A new post or get while a reply is in hand drops that reply unreported: the
// owner has replaced its request. Destroying a session aborts its request
// without a result, and so does the end of the application object for every
// session (endAllRequests). Everything runs on the GUI thread.
class CHttpSession : public QObject
{
    Q_OBJECT

public:
    using RawHeaderMap = QMap<QByteArray, QByteArray>;

    // Resource type of video-message transfers, which have their own limit.
    static constexpr short kVideoMessageType = 15;
    static constexpr int kActiveLimit = 20;
    static constexpr int kVideoActiveLimit = 6;
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr int kMaxRedirects = 10;
    // A bool property set on a reply handed over after the expired-login header.
    static const char *const kLoginExpiredProperty;

    explicit CHttpSession(QObject *parent = nullptr);
    ~CHttpSession() override;

    int post(const QNetworkRequest &request, const QString &body);
    int get(const QNetworkRequest &request);
    // A get that waits in the queue as a post does (get itself never waits):
    // the transfers' first steps are gets, and their limit must hold for them.
    int getInQueue(const QNetworkRequest &request);
    int postWithRedirectRaw(const QNetworkRequest &request, const QString &body,
                            const RawHeaderMap *rawHeaders = nullptr);
    void abort();

    void setUseQueue(bool use) { m_useQueue = use; }
    bool getUseQueue() const { return m_useQueue; }
    // Values of 0 or less keep the current time-out.
    void setTimeout(int ms);
    int getTimeout() const { return m_timeout; }
    static void setProxy(const QNetworkProxy &proxy);

    // Leaves the active list and starts the first waiting request of the same
    // kind, without finished(); only with the queue flag.
    void releaseQueueSlot();

    // Asked before a redirect is followed, after the checks above; this
    // session accepts every target.
    virtual bool acceptRedirect(const QString &url);

    QNetworkRequest getRequest() const { return m_request; }
    QString getBody() const { return m_body; }
    static int getActiveLimit() { return kActiveLimit; }
    static int waitingCount(short resourceType);
    bool isInActive() const { return m_inActive; }
    void setInActive(bool in) { m_inActive = in; }
    bool isInWaiting() const { return m_inWaiting; }
    void setInWaiting(bool in) { m_inWaiting = in; }
    // Each removes every entry of this session, clears the matching flag and
    // returns how many entries there were.
    int removeFromWaitingList();
    int removeFromActiveList();
    // Disconnects and deleteLaters the reply in hand, unreported.
    void dropReply();

    // The shared jar, built with the pool on first use; does not advance the turn.
    static QNetworkCookieJar *sharedCookieJar();
    // Removes every cookie named "imAuthId" or after the current environment's
    // passport cookies from the shared jar (logout, user switch).
    static void removePassportCookies();

    // For tests: the pool as built so far, the turn, the queue lists.
    static QList<QNetworkAccessManager *> networkManagers();
    // Ends every session's request without a result (running or waiting: none
    // starts later) and then the pool's managers with their transfer threads.
    // Runs when the application object goes, before main returns; the next
    // request builds the pool again.
    static void endAllRequests();
    // Ends the pool's managers and their transfer threads, so that none is
    // still at work while the process exits; the next request builds the pool
    // again. Nothing is done, and false returned, while a session is running.
    static bool releaseNetworkManagers();
    static int poolTurn();
    static QList<CHttpSession *> activeSessions(short resourceType);
    static QList<CHttpSession *> waitingSessions(short resourceType);

signals:
    void finished(QNetworkReply *reply);

public slots:
    void replyFinished();
    void slot_timeout();
    void slot_sslErrors(const QList<QSslError> &errors);
    void setResourceType(short type) { m_resourceType = type; }
    short getResourceType() const { return m_resourceType; }

private:
    static QNetworkAccessManager *nextNetworkManager();
    bool isVideoMessage() const { return m_resourceType == kVideoMessageType; }
    void sendRequest(QNetworkRequest request, const QString &body,
                     const RawHeaderMap *rawHeaders = nullptr);
    void startRequest(const QNetworkRequest &request, const QString &body,
                      const RawHeaderMap *rawHeaders);
    bool followRedirect(QNetworkReply *reply, int status);
    void harvestPassportCookies(const QUrl &url);
    void leaveQueueAndStartNext();
    static void startWaitingAfterRelease(bool video);
    static void startWaitingWhileRoom(bool video);
    void handOver();

    QNetworkReply *m_reply = nullptr;
    QNetworkRequest m_request;
    RawHeaderMap m_rawHeaders;
    QString m_body;
    bool m_isPost = true;
    QTimer m_timer;
    int m_timeout = kDefaultTimeoutMs;
    bool m_completed = false;
    bool m_useQueue = false;
    bool m_inActive = false;
    bool m_inWaiting = false;
    short m_resourceType = 0;
    int m_hops = 0; // redirects followed for the current request
};
