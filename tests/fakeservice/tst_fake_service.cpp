/*
 * Drives a fake HTTP and HTTPS service with real Qt clients, then checks both ends: what the
 * client received and what the service logged. A single service runs for the whole class and acts
 * as the proxy of the managers, so host names that do not resolve still get an answer. The usual
 * path is to script a reply for a host and path, send a request through fetch, and compare the
 * returned Outcome with the logged FakeRequest entries. Framing cases use a bare socket instead.
 * Since the service is shared, its routes, log and gate peak must be reset between tests.
 */
#include "fakeservice.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

// Lets the enum travel as a test data column, which https_data and the matching QFETCH need. It
// has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(FakeService::TlsIdentity)

namespace {

// The .test domain is reserved, so DNS has no answer for these hosts. A request to them succeeds
// by way of the proxy or not at all.
const QString kCenter = QStringLiteral("imcenter.prd.tovane.test");
const QString kPassport = QStringLiteral("passport.prd.tovane.test");

// A copy of what matters in a reply, so that the reply itself can be deleted. The status stays 0
// when no response head arrived, which drop() relies on.
struct Outcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    bool http2 = false;
};

QUrl url(const QString &scheme, const QString &host, const QString &pathAndQuery)
{
    return QUrl(scheme + QStringLiteral("://") + host + pathAndQuery);
}

// Takes ownership of the reply and deletes it, so callers must not touch it afterwards. If the 15
// seconds run out first, the fields hold whatever the reply has by then.
Outcome collect(QNetworkReply *reply)
{
    // A reply that has already finished will not signal again, and the spy would then wait out its
    // full time. No event loop runs between this check and the spy, so the signal cannot slip
    // through in between.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(15000);
    }
    Outcome outcome;
    outcome.error = reply->error();
    outcome.errorString = reply->errorString();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.body = reply->readAll();
    outcome.headers = reply->rawHeaderPairs();
    outcome.http2 = reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    // The fields above are read first because they come from the reply. Deleting directly works
    // because the wait has returned and no slot of the reply is running.
    delete reply;
    return outcome;
}

Outcome fetch(QNetworkAccessManager &manager, const QUrl &target, const QByteArray &method = "GET",
              const QByteArray &body = QByteArray(),
              const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    QNetworkRequest request(target);
    // HTTP/2 stays allowed, as the client allows it: the service must still
    // be spoken to over HTTP/1.1.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    return collect(manager.sendCustomRequest(request, method, body));
}

// Looks a header up without regard to case and gives a null array when it is absent. The first
// match is enough because Qt has already merged repeated headers.
QByteArray headerOf(const Outcome &outcome, const QByteArray &name)
{
    for (const auto &pair : outcome.headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

QList<QByteArray> setCookieLines(const Outcome &outcome)
{
    // Qt folds repeated headers into one value joined by newlines.
    return headerOf(outcome, "Set-Cookie").split('\n');
}

// Picks the status codes out of a raw byte stream in the order they came. For example, a stream
// with "HTTP/1.1 100 Continue" and later "HTTP/1.1 200 OK" gives 100, 200. Answers labelled with
// another protocol version are not counted.
QList<int> statusesIn(const QByteArray &bytes)
{
    QList<int> statuses;
    static const QRegularExpression statusLine(QStringLiteral("HTTP/1\\.1 (\\d{3}) "));
    auto it = statusLine.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext())
        statuses.append(it.next().captured(1).toInt());
    return statuses;
}

} // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function, and around each
// row where a _data function supplies rows.
class TestFakeService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutProxyNothingResolves();
    void http();
    void https_data();
    void https();
    void scriptedReplies_data();
    void scriptedReplies();
    void queuedRepliesAnswerOnce();
    void delay();
    void stallIsSeenAsClientAbort();
    void drop();
    void truncate();
    void logHoldsTheRequestAsSent();
    void gateCountsAndReleases();
    void rawRequests_data();
    void rawRequests();
    void finishedSignalSettlesEachRequest();
    void removedResponderFinishesFirst_data();
    void removedResponderFinishesFirst();

private:
    FakeService m_service;
    // The default TLS settings as they were before the test CA was added, for the https row that
    // must refuse the certificate.
    QSslConfiguration m_withoutTestCa;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

void TestFakeService::initTestCase()
{
    // Has to be copied before trustCaCertificate below. Taken later, it would already trust the
    // test CA and the row without the CA would be accepted.
    m_withoutTestCa = QSslConfiguration::defaultConfiguration();
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(m_service.port() > 0);
    // Comes after start, since the port is known from then on. With the system configuration
    // switched on, managers that set no proxy of their own pick up the exported one, which is why
    // fetch never names a proxy.
    m_service.exportProxyEnvironment();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_service.trustCaCertificate();
}

void TestFakeService::init()
{
    // Tests compare exact counts, such as one logged request or a gate peak of 36, so leftovers
    // from an earlier test would break them.
    m_service.clearReplies();
    m_service.clearLog();
    m_service.resetGatePeak();
    // A new manager per row starts with no open connections and no cookies from the row before.
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestFakeService::cleanup()
{
    // Runs after a failed test as well. Destroying the manager also deletes the replies it still
    // owns, and releasing the gate lets go of requests that a test left held when it returned
    // early.
    m_manager.reset();
    m_service.releaseGate();
}

void TestFakeService::withoutProxyNothingResolves()
{
    // The premise of every net test: a request that misses the proxy fails
    // instead of reaching anything.
    m_service.setReply(kCenter, QStringLiteral("/ping"), FakeReply().setBody("pong"));
    // Set on the manager, this overrides the application-wide proxy lookup. The zero request count
    // below then shows that the service was not reached by another way either.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    const Outcome outcome = fetch(*m_manager, url("http", kCenter, "/ping"));
    QCOMPARE(outcome.error, QNetworkReply::HostNotFoundError);
    QCOMPARE(m_service.requestCount(), 0);
}

void TestFakeService::http()
{
    m_service.setReply(kCenter, QStringLiteral("/api/ping"), FakeReply::json("{\"code\":0}"));
    const Outcome outcome = fetch(*m_manager, url("http", kCenter, "/api/ping?a=1&b=%2F"));
    QCOMPARE(outcome.error, QNetworkReply::NoError);
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.body, QByteArray("{\"code\":0}"));
    QVERIFY(!outcome.http2);

    const QList<FakeRequest> log = m_service.requests();
    // Plain http is sent to the proxy as an ordinary request, so there is one entry, without the
    // CONNECT that comes first for https.
    QCOMPARE(log.size(), 1);
    const FakeRequest &seen = log.first();
    QCOMPARE(seen.method, QByteArray("GET"));
    QCOMPARE(seen.scheme, QStringLiteral("http"));
    QCOMPARE(seen.host, kCenter);
    QCOMPARE(seen.path, QStringLiteral("/api/ping"));
    // The route was set for the path alone, so the query plays no part in finding it. The log
    // keeps the query encoded: %2F has not become a slash.
    QCOMPARE(seen.query, QStringLiteral("a=1&b=%2F"));
    QVERIFY(seen.proxied);
    QCOMPARE(seen.status, 200);
}

// The three refused rows each change one thing from the first: whether the client trusts the CA,
// the name in the certificate, or who signed it.
void TestFakeService::https_data()
{
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<FakeService::TlsIdentity>("identity");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("trusted CA") << true << FakeService::TlsIdentity::Trusted << true;
    QTest::newRow("bare manager without the CA")
        << false << FakeService::TlsIdentity::Trusted << false;
    QTest::newRow("wrong host name") << true << FakeService::TlsIdentity::WrongHost << false;
    QTest::newRow("self-signed") << true << FakeService::TlsIdentity::Untrusted << false;
}

void TestFakeService::https()
{
    QFETCH(bool, trustTestCa);
    QFETCH(FakeService::TlsIdentity, identity);
    QFETCH(bool, accepted);

    const QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    // The manager already exists, but a request without TLS settings of its own takes the default
    // when it is made, so changing it before fetch is enough.
    if (!trustTestCa)
        QSslConfiguration::setDefaultConfiguration(m_withoutTestCa);
    // Neither the default TLS settings nor the identity is reset by init. The guard restores both
    // on every way out, including the early return of refused rows and a failing QVERIFY or
    // QCOMPARE, so that later rows do not inherit them.
    auto restore = qScopeGuard([&] {
        QSslConfiguration::setDefaultConfiguration(trusted);
        m_service.setTlsIdentity(kPassport, FakeService::TlsIdentity::Trusted);
    });
    m_service.setTlsIdentity(kPassport, identity);
    m_service.setReply(kPassport, QStringLiteral("/ids/login"), FakeReply().setBody("welcome"));

    const Outcome outcome = fetch(*m_manager, url("https", kPassport, "/ids/login?ticket=x"));
    // These checks hold for refused rows too. The tunnel is opened, and logged with 200, before
    // the TLS handshake inside it begins.
    const QList<FakeRequest> log = m_service.requests();
    QVERIFY(!log.isEmpty());
    QCOMPARE(log.first().method, QByteArray("CONNECT"));
    QCOMPARE(log.first().host, kPassport);
    QCOMPARE(log.first().port, 443);
    QCOMPARE(log.first().status, 200);

    if (!accepted) {
        QCOMPARE(outcome.error, QNetworkReply::SslHandshakeFailedError);
        QVERIFY(m_service.requests(kPassport).isEmpty()); // nothing reached the origin
        return;
    }
    QCOMPARE(outcome.error, QNetworkReply::NoError);
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.body, QByteArray("welcome"));
    QVERIFY(!outcome.http2);
    // Asking by host leaves out the CONNECT entry, although that entry carries the same host. That
    // is why one entry comes back here and none for a refused handshake.
    const QList<FakeRequest> origin = m_service.requests(kPassport);
    QCOMPARE(origin.size(), 1);
    QCOMPARE(origin.first().scheme, QStringLiteral("https"));
    QCOMPARE(origin.first().path, QStringLiteral("/ids/login"));
    QCOMPARE(origin.first().query, QStringLiteral("ticket=x"));
    QVERIFY(origin.first().proxied);
    QCOMPARE(origin.first().connection, log.first().connection); // inside the tunnel
}

void TestFakeService::scriptedReplies_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("headerName");
    QTest::addColumn<QByteArray>("headerValue");
    QTest::addColumn<QList<QByteArray>>("cookies");

    // Splitting an empty value gives a list with one empty element, not an empty list. A reply
    // without cookies therefore compares equal to this.
    const QList<QByteArray> noCookies { QByteArray() };
    const QList<QByteArray> passportCookies { "TGC=tgc-1; Path=/; HttpOnly",
                                              "rememberMe=rm-1; Path=/" };
    // Routes are set without a scheme, so the same ones must answer both. Eight cases under two
    // schemes make 16 rows, and the tag keeps their names apart.
    for (const QString &scheme : { QStringLiteral("http"), QStringLiteral("https") }) {
        const QByteArray tag = scheme.toLatin1() + ' ';
        // The expected type comes from FakeReply::json itself, as the route adds no header.
        QTest::newRow(tag + "json with its type")
            << scheme << QByteArray("GET") << "/json" << 200 << QByteArray("{\"code\":\"0\"}")
            << QByteArray("Content-Type") << QByteArray("application/json;charset=UTF-8")
            << noCookies;
        QTest::newRow(tag + "server error")
            << scheme << QByteArray("GET") << "/broken" << 500 << QByteArray("oops") << QByteArray()
            << QByteArray() << noCookies;
        // /elsewhere has no route, so a client that followed the redirect would end with 404
        // instead of 302.
        QTest::newRow(tag + "redirect, not followed")
            << scheme << QByteArray("GET") << "/moved" << 302 << QByteArray()
            << QByteArray("Location") << QByteArray("/elsewhere") << noCookies;
        QTest::newRow(tag + "cookies")
            << scheme << QByteArray("GET") << "/login" << 200 << QByteArray("ok")
            << QByteArray("X-Login-Flag") << QByteArray("true") << passportCookies;
        // /either has a POST route and one for any method. The POST must get 201 although the
        // general route was set first, and the GET in the next row must fall back to that general
        // route with 200.
        QTest::newRow(tag + "method route wins")
            << scheme << QByteArray("POST") << "/either" << 201 << QByteArray("posted")
            << QByteArray() << QByteArray() << noCookies;
        QTest::newRow(tag + "any-method route")
            << scheme << QByteArray("GET") << "/either" << 200 << QByteArray("any") << QByteArray()
            << QByteArray() << noCookies;
        QTest::newRow(tag + "no content")
            << scheme << QByteArray("DELETE") << "/gone" << 204 << QByteArray() << QByteArray()
            << QByteArray() << noCookies;
        // The body is compared to the last byte, final newline included, so the service's message
        // and this text must change together.
        QTest::newRow(tag + "unscripted") << scheme << QByteArray("GET") << "/nowhere" << 404
                                          << QByteArray("FakeService: no reply scripted for GET "
                                                        + kCenter.toLatin1() + "/nowhere\n")
                                          << QByteArray() << QByteArray() << noCookies;
    }
}

void TestFakeService::scriptedReplies()
{
    QFETCH(QString, scheme);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, headerName);
    QFETCH(QByteArray, headerValue);
    QFETCH(QList<QByteArray>, cookies);

    m_service.setReply(kCenter, QStringLiteral("/json"), FakeReply::json("{\"code\":\"0\"}"));
    m_service.setReply(kCenter, QStringLiteral("/broken"),
                       FakeReply().setStatus(500).setBody("oops"));
    m_service.setReply(kCenter, QStringLiteral("/moved"),
                       FakeReply().setStatus(302).addHeader("Location", "/elsewhere"));
    m_service.setReply(kCenter, QStringLiteral("/login"),
                       FakeReply()
                           .setBody("ok")
                           .addHeader("X-Login-Flag", "true")
                           .addCookie("TGC=tgc-1; Path=/; HttpOnly")
                           .addCookie("rememberMe=rm-1; Path=/"));
    m_service.setReply(kCenter, QStringLiteral("/either"), FakeReply().setBody("any"));
    m_service.setReply("POST", kCenter, QStringLiteral("/either"),
                       FakeReply().setStatus(201).setBody("posted"));
    m_service.setReply("DELETE", kCenter, QStringLiteral("/gone"), FakeReply().setStatus(204));

    const Outcome outcome = fetch(*m_manager, url(scheme, kCenter, path), method,
                                  method == "POST" ? QByteArray("x=1") : QByteArray());
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.body, body);
    // An empty name in the row means that no particular header is expected.
    if (!headerName.isEmpty())
        QCOMPARE(headerOf(outcome, headerName), headerValue);
    QCOMPARE(setCookieLines(outcome), cookies);
    // This holds for the unscripted row as well: a request without a route is still logged, with
    // its 404. Over https the CONNECT entry is not counted.
    QCOMPARE(m_service.requests(kCenter, path).size(), 1);
    QCOMPARE(m_service.requests(kCenter, path).first().status, status);
}

void TestFakeService::queuedRepliesAnswerOnce()
{
    // A 302 first, then the standing answer: how a redirect back to the same
    // address is scripted.
    const QString path = QStringLiteral("/seq");
    m_service.setReply(kCenter, path, FakeReply().setBody("standing"));
    m_service.queueReply(kCenter, path, FakeReply().setStatus(302).setBody("first"));
    m_service.queueReply("POST", kCenter, path, FakeReply().setBody("posted once"));
    m_service.queueReply(kCenter, path, FakeReply().setBody("second"));

    // The first GET takes the 302, which leaves "posted once" for POST and "second" for any
    // method. The POST takes its own, and the GET with a query takes "second" because the query is
    // not part of the route. The last POST finds nothing queued and gets the standing reply.
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/seq")).status, 302);
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/seq"), "POST", "x").body,
             QByteArray("posted once"));
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/seq?q=1")).body, QByteArray("second"));
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/seq"), "POST", "x").body,
             QByteArray("standing"));

    // Removing a route must discard its queued replies along with the standing one, so the answer
    // is 404 and not "never".
    m_service.queueReply(kCenter, path, FakeReply().setBody("never"));
    m_service.removeReply(kCenter, path);
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/seq")).status, 404);
}

void TestFakeService::delay()
{
    m_service.setReply(kCenter, QStringLiteral("/slow"), FakeReply().setBody("late").setDelay(300));
    // Started before the request, so connecting counts towards the time as well. There is no upper
    // limit, because a busy machine may take any time longer.
    QElapsedTimer clock;
    clock.start();
    const Outcome outcome = fetch(*m_manager, url("http", kCenter, "/slow"));
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(outcome.body, QByteArray("late"));
    QCOMPARE(m_service.requests().first().status, 200);
}

void TestFakeService::stallIsSeenAsClientAbort()
{
    m_service.setReply(kCenter, QStringLiteral("/stall"), FakeReply::stall());
    // Not sent through fetch, which would wait its full 15 seconds for an answer that does not
    // come.
    QNetworkReply *reply = m_manager->get(QNetworkRequest(url("http", kCenter, "/stall")));
    // A request is logged when it arrives, not when it is answered. Waiting for the entry also
    // makes sure that the abort below hits a request the service already holds.
    QTRY_COMPARE(m_service.requestCount(), 1);
    QVERIFY(!reply->isFinished()); // held, not answered
    QVERIFY(!m_service.requests().first().isFinished());

    reply->abort();
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
    delete reply;
    // The service learns of the closed connection some time after the abort, so this has to wait.
    // The two flags tell who ended it: clientAborted here, dropped in drop().
    QTRY_VERIFY(m_service.requests().first().clientAborted);
    const FakeRequest seen = m_service.requests().first();
    QCOMPARE(seen.status, 0);
    QVERIFY(!seen.dropped);
}

void TestFakeService::drop()
{
    m_service.setReply(kCenter, QStringLiteral("/drop"), FakeReply::drop());
    const Outcome outcome = fetch(*m_manager, url("http", kCenter, "/drop"));
    QCOMPARE(outcome.error, QNetworkReply::RemoteHostClosedError);
    QCOMPARE(outcome.status, 0);
    // Qt resends a request whose connection closed unanswered, so there may
    // be more than one; every one was dropped.
    const QList<FakeRequest> log = m_service.requests(kCenter, QStringLiteral("/drop"));
    QVERIFY(!log.isEmpty());
    for (const FakeRequest &seen : log) {
        QVERIFY(seen.dropped);
        QCOMPARE(seen.status, 0);
        QVERIFY(!seen.clientAborted);
    }
}

void TestFakeService::truncate()
{
    m_service.setReply(kCenter, QStringLiteral("/cut"), FakeReply::truncated("0123456789"));
    const Outcome outcome = fetch(*m_manager, url("http", kCenter, "/cut"));
    // The head arrived: a status and an error, and one request only.
    QCOMPARE(outcome.status, 200);
    QCOMPARE(outcome.error, QNetworkReply::RemoteHostClosedError);
    const QList<FakeRequest> log = m_service.requests(kCenter, QStringLiteral("/cut"));
    QCOMPARE(log.size(), 1);
    // The logged status is that of the head which went out. It stays 200 although the body was cut
    // short.
    QCOMPARE(log.first().status, 200);
}

void TestFakeService::logHoldsTheRequestAsSent()
{
    m_service.setReply(kCenter, QStringLiteral("/first"), FakeReply().setBody("1"));
    m_service.setReply(kCenter, QStringLiteral("/second"), FakeReply().setBody("2"));
    // The order is deliberately not alphabetical. Had the headers been sorted, X-Alpha would come
    // before X-Zeta and the order checks below would fail.
    const QList<QPair<QByteArray, QByteArray>> headers {
        { "X-Zeta", "z" },
        { "Cookie", "imAuthId=; TGC=abc=def; flag" },
        { "X-Alpha", "a" },
        { "Content-Type", "application/x-www-form-urlencoded" },
    };
    QVERIFY(
        fetch(*m_manager, url("http", kCenter, "/first?t=1"), "POST", "user=u&pw=p", headers).error
        == QNetworkReply::NoError);
    QVERIFY(fetch(*m_manager, url("http", kCenter, "/second")).error == QNetworkReply::NoError);

    const QList<FakeRequest> log = m_service.requests();
    QCOMPARE(log.size(), 2);
    const FakeRequest &first = log.at(0);
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.body, QByteArray("user=u&pw=p"));
    QCOMPARE(first.query, QStringLiteral("t=1"));
    QCOMPARE(first.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Header names match in any case. The client added this field itself: "user=u&pw=p" is 11
    // bytes long.
    QCOMPARE(first.header("CONTENT-LENGTH"), QByteArray("11"));
    QVERIFY(!first.hasHeader("X-Missing"));

    // Headers keep the order the client wrote them in.
    QStringList names;
    for (const auto &field : first.headers)
        names << QString::fromLatin1(field.first).toLower();
    QVERIFY(names.indexOf(QStringLiteral("x-zeta")) < names.indexOf(QStringLiteral("x-alpha")));
    QVERIFY(names.indexOf(QStringLiteral("x-alpha"))
            < names.indexOf(QStringLiteral("content-type")));

    // Cookies as pairs, an empty value kept apart from an absent cookie.
    QVERIFY(first.hasCookie("imAuthId"));
    QCOMPARE(first.cookie("imAuthId"), QByteArray(""));
    // QByteArray treats null and empty as equal, so the comparison above cannot tell them apart.
    // This check can.
    QVERIFY(!first.cookie("imAuthId").isNull());
    // A cookie is split at its first equals sign, so TGC=abc=def keeps abc=def as the value. A
    // bare word such as flag still counts as a cookie, and unlike header names, cookie names are
    // case-sensitive.
    QCOMPARE(first.cookie("TGC"), QByteArray("abc=def"));
    QVERIFY(first.hasCookie("flag"));
    QVERIFY(!first.hasCookie("tgc"));
    QVERIFY(first.cookie("missing").isNull());

    // Keep-alive: the second request came on the same connection, later.
    const FakeRequest &second = log.at(1);
    QCOMPARE(second.connection, first.connection);
    QVERIFY(second.index > first.index);
    // Two requests may arrive within the same millisecond, so equal times are allowed. The index
    // above is what must strictly grow.
    QVERIFY(second.arrivalMs >= first.arrivalMs);
    QVERIFY(first.arrival.isValid());
    QVERIFY(qAbs(first.arrival.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(!first.clientAborted && !second.clientAborted);
}

void TestFakeService::gateCountsAndReleases()
{
    // More connections at once than the client's five managers open (six per
    // proxy each): every request is held at the gate on a connection of its own.
    m_service.setReply("POST", kCenter, QStringLiteral("/gate"),
                       FakeReply().setBody("through").setGated());
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QList<QNetworkReply *> replies;
    // Six managers with six posts each make 36, and the bodies number them 0 to 35. A seventh post
    // on one manager would wait in the client for a free connection and never show up at the gate.
    for (int m = 0; m < 6; ++m) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        for (int i = 0; i < 6; ++i) {
            QNetworkRequest request(url("http", kCenter, "/gate"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
            replies << managers.back()->post(request, QByteArray::number(m * 6 + i));
        }
    }
    QTRY_COMPARE(m_service.gateHeld(), 36);
    QCOMPARE(m_service.gatePeak(), 36);
    QVERIFY(std::none_of(replies.cbegin(), replies.cend(),
                         [](QNetworkReply *r) { return r->isFinished(); }));

    // The oldest go first; their replies are written when release returns.
    QCOMPARE(m_service.releaseGate(10), 10);
    QCOMPARE(m_service.gateHeld(), 26);
    auto finishedCount = [&] {
        return int(std::count_if(replies.cbegin(), replies.cend(),
                                 [](QNetworkReply *r) { return r->isFinished(); }));
    };
    QTRY_COMPARE(finishedCount(), 10);
    const QList<FakeRequest> log = m_service.requests();
    QList<FakeRequest> answered;
    std::copy_if(log.cbegin(), log.cend(), std::back_inserter(answered),
                 [](const FakeRequest &r) { return r.status == 200; });
    QCOMPARE(answered.size(), 10);
    // The log is in order of arrival and copy_if keeps that order. If ten were answered and the
    // last of them is the tenth entry, the answered ones must be exactly the first ten.
    QCOMPARE(answered.last().index, log.at(9).index);

    // A client that gives up leaves the gate.
    QNetworkReply *leaving = *std::find_if(replies.cbegin(), replies.cend(),
                                           [](QNetworkReply *r) { return !r->isFinished(); });
    leaving->abort();
    QTRY_COMPARE(m_service.gateHeld(), 25);

    QCOMPARE(m_service.releaseGate(), 25);
    QCOMPARE(m_service.gateHeld(), 0);
    // An aborted reply counts as finished too: 10 released, 1 aborted and 25 released now make 36.
    QTRY_COMPARE(finishedCount(), 36);
    for (QNetworkReply *reply : qAsConst(replies)) {
        if (reply != leaving) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll(), QByteArray("through"));
        }
    }
    // The peak does not sink as requests leave the gate. It stays until it is reset.
    QCOMPARE(m_service.gatePeak(), 36);
    QCOMPARE(m_service.requests().size(), 36);
    // This copy of the log was taken after all 36 requests had arrived, so it is complete even
    // though most were unanswered then.
    QCOMPARE(
        std::count_if(log.cbegin(), log.cend(), [](const FakeRequest &r) { return r.proxied; }),
        36);
    m_service.resetGatePeak();
    QCOMPARE(m_service.gatePeak(), 0);
    // Done while the managers still exist. They own the replies as children and would otherwise
    // delete them on leaving scope, as happens when a check above returns early.
    qDeleteAll(replies);
}

void TestFakeService::rawRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("afterFirstAnswer"); // sent once something came back
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QByteArray>("loggedBody");
    QTest::addColumn<bool>("bodyInAnswer");

    // These requests give a bare path, so the host of the route has to come from this header.
    const QByteArray host = "Host: " + kCenter.toLatin1() + "\r\n";
    // The chunks are 5 bytes, "hello", and 6 bytes, " world". The log must hold the joined 11
    // bytes without the sizes, the chunk extension or the trailer.
    QTest::newRow("chunked body") << QByteArray(
        "POST /echo HTTP/1.1\r\n" + host
        + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
          "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n")
                                  << QByteArray() << QList<int> { 200 } << QByteArray("hello world")
                                  << true;
    // Both requests go out in one write, so the second is already waiting when the first is
    // answered. The answers must keep the order, and just the last request asks to close.
    QTest::newRow("pipelined on one connection")
        << QByteArray("GET /echo HTTP/1.1\r\n" + host + "\r\nGET /nowhere HTTP/1.1\r\n" + host
                      + "Connection: close\r\n\r\n")
        << QByteArray() << QList<int> { 200, 404 } << QByteArray() << true;
    // The four body bytes are held back until the interim answer has come, which is why 100 is
    // expected ahead of 200.
    QTest::newRow("expect 100-continue")
        << QByteArray("PUT /echo HTTP/1.1\r\n" + host
                      + "Content-Length: 4\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n")
        << QByteArray("data") << QList<int> { 100, 200 } << QByteArray("data") << true;
    // No Connection header is sent: the version alone must make the service close. The answer is
    // still expected to be labelled HTTP/1.1, as statusesIn finds no other.
    QTest::newRow("HTTP/1.0 closes") << QByteArray("GET /echo HTTP/1.0\r\n" + host + "\r\n")
                                     << QByteArray() << QList<int> { 200 } << QByteArray() << true;
    QTest::newRow("HEAD has no body")
        << QByteArray("HEAD /echo HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n")
        << QByteArray() << QList<int> { 200 } << QByteArray() << false;
    QTest::newRow("not HTTP") << QByteArray("hello there\r\n\r\n") << QByteArray()
                              << QList<int> { 400 } << QByteArray() << false;
    // With two different lengths the end of the body is unclear, so the request must be refused
    // rather than read by one of them.
    QTest::newRow("two lengths") << QByteArray(
        "POST /echo HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nabc")
                                 << QByteArray() << QList<int> { 400 } << QByteArray() << false;
    QTest::newRow("head too large") << QByteArray("GET /echo HTTP/1.1\r\n" + host
                                                  + "X-Big: " + QByteArray(70000, 'x') + "\r\n\r\n")
                                    << QByteArray() << QList<int> { 431 } << QByteArray() << false;
}

void TestFakeService::rawRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, afterFirstAnswer);
    QFETCH(QList<int>, statuses);
    QFETCH(QByteArray, loggedBody);
    QFETCH(bool, bodyInAnswer);

    m_service.setReply(kCenter, QStringLiteral("/echo"), FakeReply().setBody("echoed"));
    QTcpSocket socket;
    // Without this the socket would take the system proxy, which is the service itself, and the
    // bytes would not arrive as written.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, m_service.port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray received;
    // These waits block the thread without running its event loop, so they depend on the service
    // answering from another thread.
    if (!afterFirstAnswer.isEmpty()) {
        QVERIFY(socket.waitForReadyRead(5000));
        received += socket.readAll();
        socket.write(afterFirstAnswer);
    }
    // Every case ends with the service closing the connection.
    QElapsedTimer clock;
    clock.start();
    // Waits in steps of 100 ms so that the state is looked at again and again, for 10 seconds at
    // most. Bytes that come in together with the close are picked up by the read after the loop.
    while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 10000) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    received += socket.readAll();
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(statusesIn(received), statuses);
    // The blank line in the pattern ties the body to the end of a head, so the word has to be
    // where a body starts.
    QCOMPARE(received.contains("\r\n\r\nechoed"), bodyInAnswer);
    if (!loggedBody.isEmpty())
        QCOMPARE(m_service.requests().first().body, loggedBody);
}

void TestFakeService::finishedSignalSettlesEachRequest()
{
    // Settled requests come out on the owner's thread, once each, with their outcome.
    m_service.setReply(kCenter, QStringLiteral("/ok"), FakeReply().setBody("fine"));
    m_service.setReply(kCenter, QStringLiteral("/stall"), FakeReply::stall());
    QSignalSpy settled(&m_service, &FakeService::requestFinished);
    QCOMPARE(fetch(*m_manager, url("http", kCenter, "/ok")).status, 200);
    QNetworkReply *stalled = m_manager->get(QNetworkRequest(url("http", kCenter, "/stall")));
    // The abort must not come before the service has the request, or there would be no second
    // request to settle.
    QTRY_COMPARE(m_service.requestCount(), 2);
    stalled->abort();
    delete stalled;
    // Requests of earlier cases may still be settling: only these two count.
    auto settledHere = [&] {
        QList<FakeRequest> found;
        for (const QList<QVariant> &arguments : qAsConst(settled)) {
            const auto request = arguments.at(0).value<FakeRequest>();
            if (request.path == QLatin1String("/ok") || request.path == QLatin1String("/stall"))
                found << request;
        }
        return found;
    };
    QTRY_COMPARE(settledHere().size(), 2);
    QCOMPARE(settledHere().at(0).path, QStringLiteral("/ok"));
    QCOMPARE(settledHere().at(0).status, 200);
    QCOMPARE(settledHere().at(1).path, QStringLiteral("/stall"));
    QVERIFY(settledHere().at(1).clientAborted);
    QCOMPARE(settledHere().at(1).status, 0);
}

void TestFakeService::removedResponderFinishesFirst_data()
{
    QTest::addColumn<bool>("clearAll");
    QTest::newRow("clearReplies") << true;
    QTest::newRow("removeReply") << false;
}

void TestFakeService::removedResponderFinishesFirst()
{
    // A responder may capture what its owner deletes once the route is gone (an
    // object store): removing the route waits for an answer being made.
    QFETCH(bool, clearAll);
    // The first semaphore tells that the responder is running, the second holds it there. The
    // responder captures these locals by reference, so it must be done before this function
    // returns.
    QSemaphore entered;
    QSemaphore mayAnswer;
    std::atomic<bool> answered { false };
    m_service.setResponder(kCenter, QStringLiteral("/slow"), [&](const FakeRequest &) {
        entered.release();
        // The limit keeps a failing test from blocking the responder forever.
        mayAnswer.tryAcquire(1, 15000);
        answered = true;
        return FakeReply().setBody("late");
    });
    QNetworkReply *reply = m_manager->get(QNetworkRequest(url("http", kCenter, "/slow")));
    // Checked in a loop that keeps events running, which the client needs to send its request. A
    // blocking acquire would hold that up.
    QTRY_VERIFY_WITH_TIMEOUT(entered.available() > 0, 15000);
    // The answer is let go a moment after the removal starts: a removal that
    // does not wait returns before it.
    std::thread releaser([&mayAnswer] {
        QThread::msleep(100);
        mayAnswer.release();
    });
    if (clearAll)
        m_service.clearReplies();
    else
        m_service.removeReply(kCenter, QStringLiteral("/slow"));
    // Read directly after the removal. Once the releaser has been joined and the reply collected,
    // the flag would be true even if the removal had not waited.
    const bool answeredBeforeRemoval = answered;
    releaser.join();
    collect(reply);
    // Checked last because a failing QVERIFY returns at once. Leaving with the thread not joined
    // would end the whole program, and the reply would not be collected.
    QVERIFY(answeredBeforeRemoval);
}

// The tests need an event loop but no windows, so a QCoreApplication is enough. The moc file is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
TOVANE_TEST_MAIN(TestFakeService, QCoreApplication)
#include "tst_fake_service.moc"
