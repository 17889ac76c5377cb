/*
 * Drives CHttpSession and several service clients against a scripted fake HTTP service, then
 * checks how a request ended, which hops the service saw, where login cookies went and what
 * reached the log. A typical case sets replies on the FakeService, sends through runToTheEnd and
 * compares the collected Result with the service's own request record. The environment, cookie
 * holder, shared cookie jar and log file live for the whole run, so init resets state before a
 * case and cleanup insists that no session is still active or waiting. Pool rotation depends on
 * process-wide state and therefore runs in a child process. The log case must stay last, because
 * it searches what the earlier cases wrote.
 */
#include "account/httpsetpassword.h"
#include "appcenter/chttpapplicationoperationnew.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "favorite/httpfavorite.h"
#include "gzipbody.h"
#include "httptestkit.h"
#include "log/clogmanger.h"
#include "log/logfilewriter.h"
#include "settings/chttpcheckversion.h"
#include "testmain.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPointer>

using namespace HttpTestKit;

namespace {

// Set where the time-out is not under test, so that the session's much shorter scaled default
// cannot end a request on a slow machine.
const int kLongTimeout = 600000; // scaled, still far beyond any request here

using CookieList = QList<QPair<QByteArray, QByteArray>>;

// A hop as the service saw it: method, URL with query, body, and the raw
// header only postWithRedirectRaw adds.
QString describeHop(const FakeRequest &request)
{
    // The port is negative when the URL named none, so a port appears in the text just where a
    // redirect spelled it out, as in the ":80" of the "/redir/ownport" row.
    QString text = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.scheme
        + QStringLiteral("://") + request.host
        + (request.port < 0 ? QString() : QStringLiteral(":%1").arg(request.port)) + request.path;
    // The query is part of the text on purpose: a second hop sent with "?again=1" would not match
    // the list expected for "/redir/same", which has no query on either hop.
    if (!request.query.isEmpty())
        text += QLatin1Char('?') + request.query;
    if (!request.body.isEmpty())
        text += QLatin1Char(' ') + QString::fromUtf8(request.body);
    if (request.hasHeader("X-Raw"))
        text += QStringLiteral(" +raw");
    return text;
}

// Orders by name and then by value, on a copy, so two cookie lists can be compared by content.
// Duplicates are kept, so a cookie sent twice still makes a difference.
CookieList sorted(CookieList cookies)
{
    std::sort(cookies.begin(), cookies.end());
    return cookies;
}

QStringList hopsSeen(const FakeService &service)
{
    QStringList hops;
    for (const FakeRequest &request : service.requests()) {
        // CONNECT opens the tunnel for an https request and is not a hop of the session. Left in,
        // it would add an entry to the https rows of redirects_data.
        if (request.method != "CONNECT")
            hops << describeHop(request);
    }
    return hops;
}

// Sends one request through a self-deleting client and waits until the
// client, its session and the reply are gone; returns every result it got.
struct SessionRun
{
    // One entry for each replied signal. Cases compare the size with 1, which catches a missing
    // completion as well as a repeated one.
    QList<Result> results;
    // Turns true when the client has deleted itself and liveReplies() is back to zero within the
    // 30 s wait. It stays false when the wait runs out, even if a result did arrive.
    bool clean = false;
};

// configure runs before start, so a time-out or queue setting already holds when the request is
// sent. An empty configure leaves the session with its defaults.
SessionRun runToTheEnd(const std::function<void(CHttpSession *)> &start,
                       const std::function<void(CHttpSession *)> &configure = {})
{
    SessionRun run;
    // The QPointer becomes null when the client is deleted, which is how the wait below notices
    // it. A plain pointer would go on pointing at freed memory.
    QPointer<TestClient> client = new TestClient(true);
    // Copies the result out at once, because the client and its list are gone by the time the
    // caller looks. The client must have stored the result before it emits replied, since last()
    // needs a list that is not empty.
    QObject::connect(client, &TestClient::replied, client,
                     [&run, client] { run.results.append(client->results().last()); });
    if (configure)
        configure(client->session());
    start(client->session());
    // qWaitFor runs the event loop, which both moves the request forward and carries out deferred
    // deletions. Client and replies are awaited together because a reply may be freed later than
    // the client.
    run.clean = QTest::qWaitFor([&] { return client.isNull() && liveReplies() == 0; }, 30000);
    return run;
}

// A representative call of a service client: where it goes, and how to
// start it on a client made for it; `done` receives whether the client
// reported success.
struct ClientCall
{
    // The full URL. The case splits it into host and path to script the redirect exactly where the
    // client will ask.
    QString endpoint;
    // Returns the client as a QObject so that the caller can watch its deletion through a
    // QPointer, whatever its class.
    std::function<QObject *(const std::function<void(bool)> &done)> start;
};

// Picks the client by the names used in clientCallsStayWithTheService_data. A name that matches no
// branch gets the version check at the end, so a new row needs its own branch here.
ClientCall clientCall(const QString &name)
{
    if (name == QLatin1String("set password")) {
        return { getUrlIdsSetPassword(), [](const std::function<void(bool)> &done) {
                    // Created without a parent and not deleted here: the case waits for the object
                    // to disappear, so the client has to delete itself once it has finished.
                    auto *client = new HttpSetPassword;
                    QObject::connect(
                        client, &HttpSetPassword::signal_OnRequestFinish,
                        [done](int code, const SetPasswordResult &) { done(code == 0); });
                    SetPasswordRequest request;
                    request.mobile = QStringLiteral("13800000000");
                    request.encryptPassword = QStringLiteral("encrypted-password");
                    request.verifyCode = QStringLiteral("246810");
                    client->setPassword(request);
                    return client;
                } };
    }
    if (name == QLatin1String("favourite list")) {
        return { getUrlCenterFavoritesGetFavoriteList(), [](const std::function<void(bool)> &done) {
                    auto *client = new HttpFavorite;
                    // Connected before the call, so that a result reported while the call is still
                    // running is not lost.
                    QObject::connect(client, &HttpFavorite::signal_getFavoriteListFinished,
                                     [done](bool success) { done(success); });
                    client->getFavoriteList(1, 20, QString());
                    return client;
                } };
    }
    if (name == QLatin1String("popular applications")) {
        return { getUrlMdmobileAdminWorkbenchGetPopularAppList(),
                 [](const std::function<void(bool)> &done) {
                     auto *client = new CHttpApplicationOperationNew;
                     QObject::connect(client,
                                      &CHttpApplicationOperationNew::signal_getPopularAppListFinish,
                                      [done](bool success) { done(success); });
                     client->getPopularAppList(QStringLiteral("r1"), QStringLiteral("0"));
                     return client;
                 } };
    }
    // The version check, a GET.
    return { getUrlCenterClientVersionCheck(), [](const std::function<void(bool)> &done) {
                auto *client = new CHttpCheckVersion;
                QObject::connect(client, &CHttpCheckVersion::signal_CheckVersionResult,
                                 [done](bool success) { done(success); });
                client->checkVersion();
                return client;
            } };
}
} // namespace

// The pool is made by the first request of the process: a process of its own.
TOVANE_CHILD_CASE(poolRotation)
{
    // Each check that fails returns a code of its own, from 10 to 17, and 0 means success. The
    // parent case compares the code with 0, so the number in its failure message points to the
    // check that failed.
    Q_UNUSED(args)
    Environment environment;
    QString error;
    if (!environment.start(&error))
        return 10;
    // Precondition of the counting below: starting the environment must not have sent a request,
    // so there is no pool yet and the turn stands at 0.
    if (!CHttpSession::networkManagers().isEmpty() || CHttpSession::poolTurn() != 0)
        return 11;
    environment.service().setReply(centerHost(), QStringLiteral("/rotate"), FakeReply());

    // The managers that carried the requests, in order of completion, taken from the reply while
    // the finished handler still has it.
    QList<QNetworkAccessManager *> used;
    TestClient client;
    client.onFinished = [&used](QNetworkReply *reply) { used << reply->manager(); };
    client.session()->setTimeout(kLongTimeout);
    QSignalSpy replied(&client, &TestClient::replied);

    client.session()->get(QNetworkRequest(url("http", centerHost(), "/rotate")));
    if (CHttpSession::poolTurn() != 1)
        return 12;
    if (!replied.wait(20000))
        return 13;
    if (CHttpSession::poolTurn() != 2) // the completion reached the jar through index 2
        return 14;
    client.session()->get(QNetworkRequest(url("http", centerHost(), "/rotate")));
    // The turn is compared right after the call and before waiting, since the completion may move
    // it again, as the first one did.
    if (CHttpSession::poolTurn() != 3 || !replied.wait(20000))
        return 15;
    const QList<QNetworkAccessManager *> pool = CHttpSession::networkManagers();
    // The turn runs 0, then 1 for the first get, 2 for its completion and 3 for the second get.
    // The two requests therefore went through indexes 1 and 3, and index 2 was used up without
    // sending anything.
    if (pool.size() != 5 || used != QList<QNetworkAccessManager *> { pool.at(1), pool.at(3) })
        return 16;
    // One jar for all five.
    for (QNetworkAccessManager *manager : pool) {
        // Successive requests go through different managers, so a login cookie set by one reply
        // reaches the next request only if the managers share a jar. The comparison is by pointer:
        // equal contents would not do.
        if (manager->cookieJar() != CHttpSession::sharedCookieJar())
            return 17;
    }
    return 0;
}

class TestHttpSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void poolRotatesFromIndexOne();
    void endings_data();
    void endings();
    void redirects_data();
    void redirects();
    void compressedRepliesComeAsSent_data();
    void compressedRepliesComeAsSent();
    void zeroTimeoutKeepsTheLastOne();
    void timeoutAfterCompletionStartedDoesNothing();
    void destroyedSessionEndsWithoutResult();
    void passportCookies_data();
    void passportCookies();
    void clientCallsStayWithTheService_data();
    void clientCallsStayWithTheService();
    void loginCookiesOnlyFromThePassport_data();
    void loginCookiesOnlyFromThePassport();
    // Reads the log of the whole run back, so it comes last.
    void logFileHoldsNoSecrets();

private:
    // Owns the fake service, the cookie holder and the application context used by the cases in
    // this process. It is started once, and init brings it back to a known state.
    Environment m_environment;
    // Set in initTestCase. The finishing time-out case reads the file while logging goes on, and
    // the last case reads it at the end of the run.
    QString m_logPath;
};

void TestHttpSession::initTestCase()
{
    QString error;
    // A failure here keeps Qt Test from running the test functions, so they need not check again
    // that the service is up.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // Logging starts before the first case because logFileHoldsNoSecrets searches the lines of the
    // whole run.
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

void TestHttpSession::init()
{
    // passportCookies leaves the type at its row's kind, so it goes back to 0 first. The order
    // matters: the clear that follows drops the jar's cookies under the names of the current kind,
    // and cookies under another kind's names would stay.
    m_environment.setEnvironmentType(0);
    m_environment.holder()->clear();
    // Replies and request log both start empty, because later checks count requests from zero and
    // take the first or last one for a path.
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
}

void TestHttpSession::cleanup()
{
    // A case that failed half-way may have left a gated reply held back. Releasing it keeps the
    // held request from reaching into the next case.
    m_environment.service().releaseGate();
    // Runs after failed cases too, so a session that still holds or awaits a slot is reported with
    // the case that left it and not with a later one.
    QCOMPARE(CHttpSession::activeSessions(0).size(), 0);
    QCOMPARE(CHttpSession::waitingCount(0), 0);
}

void TestHttpSession::poolRotatesFromIndexOne()
{
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("poolRotation"));
    // Checked before the exit code, because a crash has no code from the child's list. What the
    // child wrote to standard error is the more useful message then.
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

void TestHttpSession::endings_data()
{
    // The key that endings() turns into a scripted reply. A value without a branch there would
    // leave the path unscripted.
    QTest::addColumn<QString>("ending");
    // 0 means that no HTTP status arrived at all, as with a dropped or stalled connection or a
    // failed TLS handshake.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<HttpReplyReader::Outcome>("outcome");
    QTest::addColumn<bool>("loginExpired");

    QTest::newRow("200") << "200" << 200 << 0 << HttpReplyReader::Answered << false;
    QTest::newRow("500") << "500" << 500 << int(QNetworkReply::InternalServerError)
                         << HttpReplyReader::HttpFailure << false;
    QTest::newRow("dropped") << "dropped" << 0 << int(QNetworkReply::RemoteHostClosedError)
                             << HttpReplyReader::TransferFailure << false;
    // An abort by the time-out shows up as OperationCanceledError, the same code as in the row
    // with the oversized body. Status and outcome tell the two apart: 0 and TransferFailure here,
    // 200 and BodyFailure there.
    QTest::newRow("stalled past the time-out")
        << "stalled" << 0 << int(QNetworkReply::OperationCanceledError)
        << HttpReplyReader::TransferFailure << false;
    QTest::newRow("untrusted certificate")
        << "untrusted" << 0 << int(QNetworkReply::SslHandshakeFailedError)
        << HttpReplyReader::TransferFailure << false;
    QTest::newRow("wrong host name")
        << "wrong host" << 0 << int(QNetworkReply::SslHandshakeFailedError)
        << HttpReplyReader::TransferFailure << false;
    // Transport and status are both fine, with error 0 and status 200. The flag header alone turns
    // the result into a failure, so the reader must not report the body as an answer.
    QTest::newRow("login expired")
        << "login expired" << 200 << 0 << HttpReplyReader::TransferFailure << true;
    // The flag value is compared with regard to case: "true" ends the login, while "True" leaves
    // an ordinary answer.
    QTest::newRow("login flag \"True\" is ordinary")
        << "login flag True" << 200 << 0 << HttpReplyReader::Answered << false;
    // A redirect that is not followed is handed over as it came. Qt reports no network error for
    // it, so the failure rests on the status 302.
    QTest::newRow("refused redirect")
        << "refused redirect" << 302 << 0 << HttpReplyReader::HttpFailure << false;
    QTest::newRow("hop limit") << "hop limit" << 302 << 0 << HttpReplyReader::HttpFailure << false;
    // Cut off once the head announces it: the body never fills memory.
    QTest::newRow("announced beyond the bound")
        << "too large" << 200 << int(QNetworkReply::OperationCanceledError)
        << HttpReplyReader::BodyFailure << false;
}

void TestHttpSession::endings()
{
    QFETCH(QString, ending);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(HttpReplyReader::Outcome, outcome);
    QFETCH(bool, loginExpired);

    FakeService &service = m_environment.service();
    const QString host = centerHost();
    const QString path = QStringLiteral("/center/ending.do");
    QString scheme = QStringLiteral("http");
    const QByteArray flag = CommonFun::getLoginFlagHeaderName().toLatin1();
    const FakeReply success = FakeReply::json("{\"code\":0}");
    // True for the one row that has to be ended by the session's default time-out. The other rows
    // get kLongTimeout.
    bool timed = false;
    if (ending == QLatin1String("200")) {
        service.setReply(host, path, success);
    } else if (ending == QLatin1String("500")) {
        service.setReply(host, path, FakeReply().setStatus(500).setBody("busy"));
    } else if (ending == QLatin1String("dropped")) {
        service.setReply(host, path, FakeReply::drop());
    } else if (ending == QLatin1String("stalled")) {
        service.setReply(host, path, FakeReply::stall());
        timed = true;
    } else if (ending == QLatin1String("untrusted") || ending == QLatin1String("wrong host")) {
        // The identity matters over https alone, so these two rows change the scheme. The reply is
        // still a success, so a session that accepted the certificate would produce a 200 and fail
        // the row.
        scheme = QStringLiteral("https");
        service.setTlsIdentity(host,
                               ending == QLatin1String("untrusted")
                                   ? FakeService::TlsIdentity::Untrusted
                                   : FakeService::TlsIdentity::WrongHost);
        service.setReply(host, path, success);
    } else if (ending == QLatin1String("login expired")) {
        service.setReply(host, path, FakeReply(success).addHeader(flag, "true"));
    } else if (ending == QLatin1String("login flag True")) {
        service.setReply(host, path, FakeReply(success).addHeader(flag, "True"));
    } else if (ending == QLatin1String("refused redirect")) {
        // The passport host is one of the service's own hosts, yet the request is a POST with a
        // body, and that may not move to another host.
        service.setReply(host, path,
                         FakeReply().setStatus(302).addHeader(
                             "Location", "http://" + passportHost().toLatin1() + "/ids/x"));
    } else if (ending == QLatin1String("hop limit")) {
        // The relative target resolves against "/center/" to the same path with a query. A reply
        // set this way keeps answering, so each follow-up receives the next 302 until the limit
        // stops the chain.
        service.setReply(host, path,
                         FakeReply().setStatus(302).addHeader("Location", "ending.do?again=1"));
    } else if (ending == QLatin1String("too large")) {
        FakeReply huge = FakeReply::json("{\"code\":0,\"pad\":\"");
        // Announces one byte more than the bound but sends just the short opening and then goes
        // quiet. The end can therefore come from the announced length, and not from counting bytes
        // that arrived.
        huge.declaredLength = HttpReplyReader::kMaxBodyBytes + 1;
        huge.stallAfter = huge.body.size(); // the rest never comes
        service.setReply(host, path, huge);
    }
    // The identity belongs to the host and would carry over into later cases. The guard puts it
    // back even when a failed check returns early.
    auto restore
        = qScopeGuard([&] { service.setTlsIdentity(host, FakeService::TlsIdentity::Trusted); });

    QSignalSpy overdue(m_environment.holder(), &CPassportLoginServer::signal_UserOverdue);
    QElapsedTimer clock;
    clock.start();
    const SessionRun run = runToTheEnd(
        [&](CHttpSession *session) {
            // The ticket contains the word that logFileHoldsNoSecrets looks for at the end, so
            // these endings add to what that case checks.
            session->post(QNetworkRequest(url(scheme, host, path + "?ticket=ST-secret")),
                          QStringLiteral("a=1"));
            // The session has to be listed as active as soon as post returns. A failed comparison
            // leaves just this lambda, but it still marks the case as failed.
            QCOMPARE(CHttpSession::activeSessions(0), QList<CHttpSession *> { session });
        },
        [&](CHttpSession *session) {
            // Queued, so that the checks on activeSessions here and in cleanup also show that a
            // slot is given back after each kind of ending.
            session->setUseQueue(true);
            if (!timed)
                session->setTimeout(kLongTimeout);
        });

    QVERIFY(run.clean); // no client, session or reply left
    QCOMPARE(run.results.size(), 1);
    const Result &result = run.results.first();
    QCOMPARE(result.status, status);
    QCOMPARE(int(result.error), error);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.loginExpired, loginExpired);
    // The expired login is announced exactly once, and the other endings must not announce it at
    // all.
    QCOMPARE(overdue.size(), loginExpired ? 1 : 0);
    QVERIFY(CHttpSession::activeSessions(0).isEmpty()); // the slot is free again

    const QList<FakeRequest> seen = service.requests(host, path);
    if (scheme == QLatin1String("https")) {
        QVERIFY(seen.isEmpty()); // refused before anything reached the origin
    } else if (ending == QLatin1String("hop limit")) {
        // The first request and its follow-ups are counted together: a limit of 10 gives 11
        // requests.
        QCOMPARE(seen.size(), 1 + CHttpSession::kMaxRedirects);
    } else if (ending == QLatin1String("dropped")) {
        QVERIFY(!seen.isEmpty()); // Qt may send once more on a fresh connection
    } else {
        QCOMPARE(seen.size(), 1);
    }
    if (timed) {
        // The default 10 s, scaled for tests, ended it; the service saw it go.
        QVERIFY2(clock.elapsed() < CHttpSession::kDefaultTimeoutMs,
                 qPrintable(QString::number(clock.elapsed())));
        // Retried, because the service learns of the closed connection on its own time, which may
        // be after the client has gone.
        QTRY_VERIFY(service.requests(host, path).first().clientAborted);
    }
    if (ending == QLatin1String("refused redirect"))
        QVERIFY(service.requests(passportHost()).isEmpty());
    if (ending == QLatin1String("too large"))
        QTRY_VERIFY(service.requests(host, path).first().clientAborted);
}

void TestHttpSession::redirects_data()
{
    QTest::addColumn<QString>("method"); // post, raw (postWithRedirectRaw) or get
    QTest::addColumn<QString>("scheme"); // of the first request
    QTest::addColumn<QString>("path");
    // The complete list in order, as describeHop writes it. The target of a refused redirect must
    // not appear, so such a row lists just the request that was redirected.
    QTest::addColumn<QStringList>("hops");
    // Status of the last reply received: 200 when the landing page was reached, 302 or 303 when
    // the redirect itself was handed over.
    QTest::addColumn<int>("status");

    const QString c = QStringLiteral("http://") + centerHost();
    const QString cs = QStringLiteral("https://") + centerHost();
    const QString p = passportHost();
    // The target adds "?again=1", yet the second hop is expected without it and with the raw
    // header. That is the mark of the first request being sent once more, and not of the target
    // being fetched.
    QTest::newRow("same URL plus a query: the stored request again")
        << "raw"
        << "http"
        << "/redir/same"
        << QStringList { "POST " + c + "/redir/same a=1 +raw",
                         "POST " + c + "/redir/same a=1 +raw" }
        << 200;
    // On a new path the form body travels on, but the raw header does not: "+raw" is missing from
    // the second hop.
    QTest::newRow("another path") << "raw"
                                  << "http"
                                  << "/redir/path"
                                  << QStringList { "POST " + c + "/redir/path a=1 +raw",
                                                   "POST " + c + "/redir/landing a=1" }
                                  << 200;
    QTest::newRow("another path over https")
        << "post"
        << "https"
        << "/redir/path"
        << QStringList { "POST " + cs + "/redir/path a=1", "POST " + cs + "/redir/landing a=1" }
        << 200;
    // A 301 is treated like a 302 here: the second hop is still a POST with its body, where many
    // HTTP clients would switch to GET.
    QTest::newRow("301 to another path")
        << "post"
        << "http"
        << "/redir/moved"
        << QStringList { "POST " + c + "/redir/moved a=1", "POST " + c + "/redir/landing a=1" }
        << 200;
    // The body never goes to a host it was not meant for, own or not.
    QTest::newRow("another own host over https, with a body")
        << "post"
        << "http"
        << "/redir/tls" << QStringList { "POST " + c + "/redir/tls a=1" } << 302;
    // Without a body the same redirect is followed, so the GET crosses over to the passport host
    // and ends with its 200.
    QTest::newRow("another own host over https, without a body")
        << "get"
        << "http"
        << "/redir/tls"
        << QStringList { "GET " + c + "/redir/tls", "GET https://" + p + "/ids/landing" } << 200;
    QTest::newRow("another own host over plain http, with a body")
        << "post"
        << "http"
        << "/redir/plain" << QStringList { "POST " + c + "/redir/plain a=1" } << 302;
    QTest::newRow("another own host over plain http, without a body")
        << "get"
        << "http"
        << "/redir/plain"
        << QStringList { "GET " + c + "/redir/plain", "GET http://" + p + "/ids/landing" } << 200;
    // Another port of the same host may be another program: neither the
    // password form nor the login cookies go there.
    QTest::newRow("same host, another port, with a body")
        << "post"
        << "http"
        << "/redir/port" << QStringList { "POST " + c + "/redir/port a=1" } << 302;
    QTest::newRow("same host, another port, without a body")
        << "get"
        << "http"
        << "/redir/port" << QStringList { "GET " + c + "/redir/port" } << 302;
    // 80 is the default port of http, so naming it leads to the same place and the body may
    // follow. The port shows in the second hop because the target URL contains it.
    QTest::newRow("same host, its own port named")
        << "post"
        << "http"
        << "/redir/ownport"
        << QStringList { "POST " + c + "/redir/ownport a=1", "POST " + c + ":80/redir/landing a=1" }
        << 200;
    // With a body even the step up to https on the same host is refused. The next row shows that a
    // GET may take it.
    QTest::newRow("same host over https, with a body")
        << "post"
        << "http"
        << "/redir/upgrade" << QStringList { "POST " + c + "/redir/upgrade a=1" } << 302;
    QTest::newRow("same host over https, without a body")
        << "get"
        << "http"
        << "/redir/upgrade"
        << QStringList { "GET " + c + "/redir/upgrade", "GET " + cs + "/redir/landing" } << 200;
    QTest::newRow("a host outside the service, without a body")
        << "get"
        << "http"
        << "/redir/foreign" << QStringList { "GET " + c + "/redir/foreign" } << 302;
    // This row and the next two establish that https does not fall back to plain http: not with a
    // body, not without one, and not towards another own host.
    QTest::newRow("https down to plain http, same host, with a body")
        << "post"
        << "https"
        << "/redir/down" << QStringList { "POST " + cs + "/redir/down a=1" } << 302;
    QTest::newRow("https down to plain http, same host, without a body")
        << "get"
        << "https"
        << "/redir/down" << QStringList { "GET " + cs + "/redir/down" } << 302;
    QTest::newRow("https down to plain http, another own host")
        << "get"
        << "https"
        << "/redir/plain" << QStringList { "GET " + cs + "/redir/plain" } << 302;
    // There is no target to go to, so the 302 goes to the owner as the final reply.
    QTest::newRow("302 without Location")
        << "post"
        << "http"
        << "/redir/nowhere" << QStringList { "POST " + c + "/redir/nowhere a=1" } << 302;
    // The same target is followed from "/redir/path" with a 302, so here it is the status alone
    // that stops the session.
    QTest::newRow("303 is not followed")
        << "post"
        << "http"
        << "/redir/see" << QStringList { "POST " + c + "/redir/see a=1" } << 303;
    // A target with the file scheme must not make the session open something local.
    QTest::newRow("not a web address")
        << "post"
        << "http"
        << "/redir/file" << QStringList { "POST " + c + "/redir/file a=1" } << 302;
    // Starts with loopA, then odd hops go to loopB and even hops to loopA. With a limit of 10 the
    // list has 11 entries and ends with loopA, whose 302 is handed over.
    QStringList loop { "POST " + c + "/redir/loopA a=1" };
    for (int hop = 1; hop <= CHttpSession::kMaxRedirects; ++hop)
        loop << "POST " + c + (hop % 2 ? "/redir/loopB" : "/redir/loopA") + " a=1";
    QTest::newRow("a loop ends after 10 hops") << "post"
                                               << "http"
                                               << "/redir/loopA" << loop << 302;
}

void TestHttpSession::redirects()
{
    QFETCH(QString, method);
    QFETCH(QString, scheme);
    QFETCH(QString, path);
    QFETCH(QStringList, hops);
    QFETCH(int, status);

    FakeService &service = m_environment.service();
    const QString c = centerHost();
    const QByteArray p = passportHost().toLatin1();
    const FakeReply landed = FakeReply::json("{\"code\":0}");
    const auto moved = [](int code, const QByteArray &location) {
        return FakeReply().setStatus(code).addHeader("Location", location);
    };
    // The queued reply is used up by the first request, and the reply set below it answers the
    // repeat. With the 302 set permanently the row would circle until the hop limit.
    service.queueReply(c, "/redir/same",
                       moved(302, "http://" + c.toLatin1() + "/redir/same?again=1"));
    service.setReply(c, "/redir/same", landed);
    service.setReply(c, "/redir/path", moved(302, "/redir/landing"));
    // A target without a leading slash resolves against the directory of "/redir/moved", which
    // gives "/redir/landing".
    service.setReply(c, "/redir/moved", moved(301, "landing"));
    service.setReply(c, "/redir/tls", moved(302, "https://" + p + "/ids/landing"));
    service.setReply(c, "/redir/plain", moved(302, "http://" + p + "/ids/landing"));
    service.setReply(c, "/redir/foreign", moved(302, "https://evil.test/landing"));
    service.setReply(c, "/redir/port",
                     moved(302, "http://" + c.toLatin1() + ":8081/redir/landing"));
    service.setReply(c, "/redir/ownport",
                     moved(302, "http://" + c.toLatin1() + ":80/redir/landing"));
    service.setReply(c, "/redir/upgrade",
                     moved(302, "https://" + c.toLatin1() + "/redir/landing"));
    service.setReply(c, "/redir/down", moved(302, "http://" + c.toLatin1() + "/redir/landing"));
    service.setReply(c, "/redir/nowhere", FakeReply().setStatus(302));
    service.setReply(c, "/redir/see", moved(303, "/redir/landing"));
    service.setReply(c, "/redir/file", moved(302, "file:///etc/hostname"));
    service.setReply(c, "/redir/loopA", moved(302, "/redir/loopB"));
    service.setReply(c, "/redir/loopB", moved(302, "/redir/loopA"));
    service.setReply(c, "/redir/landing", landed);
    service.setReply(QString::fromLatin1(p), "/ids/landing", landed);
    // The outside host would answer with a success. A redirect followed by mistake thus shows up
    // as an extra hop and a 200 where 302 is expected.
    service.setReply(QStringLiteral("evil.test"), "/landing", landed);

    QNetworkRequest request(url(scheme, c, path));
    // Set by the caller on the first request. The loop at the end checks that followed POST
    // requests carry it as well.
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const SessionRun run = runToTheEnd(
        [&](CHttpSession *session) {
            if (method == QLatin1String("get")) {
                session->get(request);
            } else if (method == QLatin1String("raw")) {
                // The map ends with this lambda, while the repeat for "/redir/same" is sent later
                // from the event loop and must still show "+raw".
                const CHttpSession::RawHeaderMap raw { { "X-Raw", "1" } };
                session->postWithRedirectRaw(request, QStringLiteral("a=1"), &raw);
            } else {
                session->post(request, QStringLiteral("a=1"));
            }
        },
        [](CHttpSession *session) { session->setTimeout(kLongTimeout); });

    QVERIFY(run.clean);
    QCOMPARE(run.results.size(), 1);
    QCOMPARE(run.results.first().status, status);
    // Compares order and number as well as content, so an extra, missing or swapped hop fails the
    // row.
    QCOMPARE(hopsSeen(service), hops);
    // Every POST hop, followed or first, sends form content.
    for (const FakeRequest &seen : service.requests()) {
        if (seen.method == "POST")
            QCOMPARE(seen.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    }
}

// Qt would inflate a compressed body a whole network read at a time, before
// any bound saw it: a few kilobytes could take gigabytes. The session asks for
// the body as stored, so what its owner reads is what arrived, and the bound
// on arriving bytes is the bound on memory. A service that compresses anyway
// sends what was not asked for: the reply is refused once its headers are in,
// its body unread, and its owner reads a failure that names the encoding.
void TestHttpSession::compressedRepliesComeAsSent_data()
{
    QTest::addColumn<QByteArray>("encoding"); // one Content-Encoding header per "|"
    QTest::addColumn<QByteArray>("body");
    // True where the body must arrive byte for byte, false where the reply must be refused because
    // of its encoding.
    QTest::addColumn<bool>("stored");

    // Inflates to a JSON object padded with twice the allowed number of spaces. It is well-formed,
    // so a session that did inflate it could not fail merely for unreadable content.
    const QByteArray bomb = GzipBody::make("{\"code\":0,\"pad\":\"", ' ',
                                           2 * HttpReplyReader::kMaxBodyBytes, "\"}");
    // The arriving bytes must stay few, otherwise the rows would say something about large
    // transfers and not about inflating. A failure here ends the function before a row is added.
    QVERIFY(!bomb.isEmpty() && bomb.size() < 1024 * 1024);
    QTest::newRow("gzip, inflating to twice the bound") << QByteArray("gzip") << bomb << false;
    // Uses the same bytes as the gzip row under another label. That is enough, because the refusal
    // goes by the header and the body is not read.
    QTest::newRow("deflate, inflating to twice the bound")
        << QByteArray("deflate") << bomb << false;
    // Even a tiny body is refused, which shows that the encoding decides and not the size.
    QTest::newRow("gzip, a small answer")
        << QByteArray("gzip") << GzipBody::make("{\"code\":0}", ' ', 0) << false;
    // Sent as two headers in this order. A harmless first value must not hide the real encoding
    // behind it.
    QTest::newRow("gzip after identity") << QByteArray("identity|gzip") << bomb << false;
    // Qt joins the two headers into "identity, identity": still as stored.
    QTest::newRow("identity twice")
        << QByteArray("identity|identity") << QByteArray("{\"code\":0}") << true;
}

void TestHttpSession::compressedRepliesComeAsSent()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, body);
    QFETCH(bool, stored);
    FakeService &service = m_environment.service();
    const QString path = QStringLiteral("/center/compressed.do");
    FakeReply reply = FakeReply::json(body);
    // Adds one header per part, in order, so "identity|gzip" reaches the client as two separate
    // Content-Encoding headers.
    for (const QByteArray &coding : encoding.split('|'))
        reply.addHeader("Content-Encoding", coding);
    service.setReply(centerHost(), path, reply);

    QNetworkRequest request(url("http", centerHost(), path));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    const SessionRun run = runToTheEnd(
        [&](CHttpSession *session) { session->post(request, QStringLiteral("a=1")); },
        [](CHttpSession *session) { session->setTimeout(kLongTimeout); });

    QVERIFY(run.clean);
    QCOMPARE(run.results.size(), 1);
    const Result &result = run.results.first();
    QCOMPARE(result.status, 200);
    if (stored) {
        QCOMPARE(result.body, body);
        QCOMPARE(result.outcome, HttpReplyReader::Answered);
    } else {
        // The status is still 200 because the headers had arrived. The body is empty since the
        // reply was given up before it was read.
        QCOMPARE(result.body, QByteArray());
        QCOMPARE(result.outcome, HttpReplyReader::BodyFailure);
        // The last part is the encoding that causes the refusal, so "identity|gzip" must produce a
        // message containing "gzip".
        QVERIFY2(result.readerError.contains(QString::fromLatin1(encoding.split('|').last())),
                 qPrintable(result.readerError));
    }
    const QList<FakeRequest> seen = service.requests(centerHost(), path);
    QCOMPARE(seen.size(), 1);
    // Naming Accept-Encoding explicitly also switches off Qt's own decompression, which applies
    // when Qt adds that header itself.
    QCOMPARE(seen.first().header("Accept-Encoding"), QByteArray("identity"));
}

void TestHttpSession::zeroTimeoutKeepsTheLastOne()
{
    // 0 keeps the time-out set before; the scaled default would end the
    // request before the delayed answer.
    FakeService &service = m_environment.service();
    const QString path = QStringLiteral("/center/slow.do");
    // Twice the scaled default, so a session that had fallen back to it would give up half-way. If
    // the default scaled to 1 s, for example, the answer would come after 2 s.
    const int delay = 2 * TimeoutScale::scaled(CHttpSession::kDefaultTimeoutMs);
    service.setReply(centerHost(), path, FakeReply::json("{\"code\":0}").setDelay(delay));
    const SessionRun run = runToTheEnd(
        [&](CHttpSession *session) {
            session->get(QNetworkRequest(url("http", centerHost(), path)));
        },
        [](CHttpSession *session) {
            // The calls are made in this order so that the last positive value has to survive both
            // 0 and a negative number.
            session->setTimeout(kLongTimeout);
            session->setTimeout(0);
            session->setTimeout(-5);
        });
    QCOMPARE(run.results.size(), 1);
    QCOMPARE(run.results.first().status, 200);
}

void TestHttpSession::timeoutAfterCompletionStartedDoesNothing()
{
    // The expired-login signal goes out while the reply is finishing, before it
    // is handed over: a time-out that fires then must leave the reply alone.
    FakeService &service = m_environment.service();
    const QString path = QStringLiteral("/center/t.do");
    service.setReply(centerHost(), path,
                     FakeReply::json("{\"code\":0}")
                         .addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(), "true"));
    TestClient client;
    client.session()->setTimeout(kLongTimeout);
    int timeouts = 0;
    // The handler calls slot_timeout directly, so the time-out happens inside the signal, at the
    // very moment the reply is being finished. No real timer could be relied on to hit that gap.
    const QMetaObject::Connection fire
        = connect(m_environment.holder(), &CPassportLoginServer::signal_UserOverdue, this, [&] {
              ++timeouts;
              client.session()->slot_timeout();
          });
    // The handler refers to local variables, while the holder lives on for later cases. The guard
    // is declared after the client and so runs first, cutting the connection before the client is
    // destroyed.
    auto disconnectFire = qScopeGuard([fire] { QObject::disconnect(fire); });
    // The two marks enclose the part of the log that belongs to this request. An abort logged by
    // an earlier case stays outside them.
    IMLOG_INFO << "before the finishing time-out";
    QSignalSpy replied(&client, &TestClient::replied);
    client.session()->get(QNetworkRequest(url("http", centerHost(), path)));
    QVERIFY(replied.wait(20000));
    // Proves that the time-out really fired during completion. Without this check the case would
    // also pass if the signal had never been sent.
    QCOMPARE(timeouts, 1);

    // Nothing was aborted: no abort line between the two marks of the log.
    IMLOG_INFO << "after the finishing time-out";
    QStringList between;
    // The lambda runs again on each try: it flushes the writer, reads the whole file and cuts out
    // the text between the last two marks. A try without both marks in order fails, and whatever
    // it left in between is overwritten by the next one.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            m_environment.context()->getLogFileWriter()->flush();
            QFile file(m_logPath);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QString log = QString::fromUtf8(file.readAll());
            const int from = log.lastIndexOf(QLatin1String("before the finishing time-out"));
            const int to = log.lastIndexOf(QLatin1String("after the finishing time-out"));
            between = log.mid(from, to - from).split(QLatin1Char('\n'));
            return from >= 0 && to > from;
        }(),
        20000);
    for (const QString &line : qAsConst(between))
        QVERIFY2(!line.contains(QLatin1String("Http request abort")), qPrintable(line));
    // The reply was handed over once and complete, with no error from the time-out that came in
    // between.
    QCOMPARE(client.finishedCount(), 1);
    const Result result = client.results().first();
    QCOMPARE(result.error, QNetworkReply::NoError);
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body, QByteArray("{\"code\":0}"));
    QVERIFY(result.loginExpired);
}

void TestHttpSession::destroyedSessionEndsWithoutResult()
{
    FakeService &service = m_environment.service();
    const QString path = QStringLiteral("/center/held.do");
    // The service holds this reply back, so the request is certain to be in flight when the client
    // is deleted.
    service.setReply(centerHost(), path, FakeReply().setGated());
    int finished = 0;
    // Made without the self-deleting flag that runToTheEnd passes, since this case decides when
    // the client goes.
    QPointer<TestClient> client = new TestClient;
    connect(client, &TestClient::replied, this, [&finished] { ++finished; });
    client->session()->setTimeout(kLongTimeout);
    client->session()->post(QNetworkRequest(url("http", centerHost(), path)),
                            QStringLiteral("a=1"));
    // Waits until the service has the request. Deleting earlier might cancel it before it was
    // sent, and the first() below would then have nothing to return.
    QTRY_COMPARE(service.gateHeld(), 1);

    delete client;
    QTRY_VERIFY(service.requests(centerHost(), path).first().clientAborted);
    QTRY_COMPARE(liveReplies(), 0);
    // Compared last, after the connection and the replies are gone, so a result sent during the
    // teardown would have been counted.
    QCOMPARE(finished, 0);
}

void TestHttpSession::passportCookies_data()
{
    // The number given to setEnvironmentType. It decides which cookie names the holder accepts.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("tgc");
    QTest::addColumn<QByteArray>("rememberMe");
    QTest::addColumn<QByteArray>("foreignTgc"); // another environment's name: ignored

    QTest::newRow("production") << 0 << QByteArray("IMTGC") << QByteArray("im_ids_r_me")
                                << QByteArray("SIT_IMTGC");
    QTest::newRow("SIT") << 1 << QByteArray("SIT_IMTGC") << QByteArray("sit_im_ids_r_me")
                         << QByteArray("IMTGC");
    // Kinds 2 and 3 expect the same names, so the foreign name in their rows has to come from
    // production or SIT.
    QTest::newRow("PRE") << 2 << QByteArray("PREXG_IMTGC") << QByteArray("prexg_im_ids_r_me")
                         << QByteArray("IMTGC");
    QTest::newRow("PREXG") << 3 << QByteArray("PREXG_IMTGC") << QByteArray("prexg_im_ids_r_me")
                           << QByteArray("SIT_IMTGC");
}

void TestHttpSession::passportCookies()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, tgc);
    QFETCH(QByteArray, rememberMe);
    QFETCH(QByteArray, foreignTgc);

    m_environment.setEnvironmentType(kind);
    CPassportLoginServer *holder = m_environment.holder();
    AppContext *context = m_environment.context();
    FakeService &service = m_environment.service();
    const QUrl login(getUrlIdsLogin());
    const QString p = login.host();
    const QString c = centerHost();
    // Copies the login URL and replaces host and path, so the scheme and port of the login stay in
    // place.
    const auto at = [&](const QString &host, const QString &path) {
        QUrl target = login;
        target.setHost(host);
        target.setPath(path);
        return target;
    };
    // The request passes through prepareRequest, unlike the bare ones in redirects(). That step
    // supplies the explicit "imAuthId" cookie which the checks below expect outside "/ids" too.
    const auto send = [&](const QUrl &target) {
        const SessionRun run = runToTheEnd(
            [&](CHttpSession *session) {
                session->post(context->prepareRequest(QNetworkRequest(target)), QString("a=1"));
            },
            [](CHttpSession *session) { session->setTimeout(kLongTimeout); });
        QCOMPARE(run.results.size(), 1);
        QCOMPARE(run.results.first().status, 200);
    };
    // Looks at the latest request to that path and gives an empty list when there was none.
    const auto cookiesSeen = [&](const QString &host, const QString &path) {
        // Which cookies, not in what order the jar keeps them.
        const QList<FakeRequest> seen = service.requests(host, path);
        return sorted(seen.isEmpty() ? CookieList() : seen.last().cookies);
    };

    // Set-Cookie under this kind's names fills the holder.
    service.setReply(
        p, "/ids/login",
        FakeReply::json("{\"code\":0}")
            .addCookie("imAuthId=auth-secret-" + QByteArray::number(kind) + "; HttpOnly")
            .addCookie(tgc + "=tgc-secret; HttpOnly")
            .addCookie(rememberMe + "=rem-secret")
            .addCookie(foreignTgc + "=foreign-secret"));
    // The cookies name no path, so theirs defaults to the directory of the reply's URL. A cookie
    // from "/ids/login" is thus sent to "/ids/check" but not to "/portal/page".
    send(login);
    // A failed comparison inside send returns from the lambda alone. Without this check the case
    // would run on and report follow-up errors.
    if (QTest::currentTestFailed())
        return;
    // The value contains the kind, so one left over from an earlier row could not pass for this
    // row's.
    const QString authId = QStringLiteral("auth-secret-%1").arg(kind);
    QCOMPARE(holder->getAuthId(), authId);
    QCOMPARE(holder->getTGC(), QStringLiteral("tgc-secret"));
    QCOMPARE(holder->getRemCookie(), QStringLiteral("rem-secret"));

    // Which cookies go where. The jar holds cookies for the passport host's
    // "/ids" paths, and there Qt sends the jar's cookies in place of the
    // decoration's explicit header; elsewhere the explicit "imAuthId" is all.
    const FakeReply ok = FakeReply::json("{\"code\":0}");
    service.setReply(p, "/ids/check", ok);
    service.setReply(p, "/portal/page", ok);
    service.setReply(c, "/center/check.do", ok);
    send(at(p, "/ids/check"));
    send(at(p, "/portal/page"));
    send(url(login.scheme(), c, "/center/check.do"));
    const CookieList onlyAuthId { { "imAuthId", authId.toLatin1() } };
    // The foreign cookie is sent as well: the holder picks by name, whereas the jar keeps whatever
    // the host set.
    QCOMPARE(cookiesSeen(p, "/ids/check"),
             sorted(CookieList { { "imAuthId", authId.toLatin1() },
                                 { tgc, "tgc-secret" },
                                 { rememberMe, "rem-secret" },
                                 { foreignTgc, "foreign-secret" } }));
    QCOMPARE(cookiesSeen(p, "/portal/page"), onlyAuthId);
    QCOMPARE(cookiesSeen(c, "/center/check.do"), onlyAuthId);

    // An empty value in a reply never clears a held one.
    service.setReply(p, "/ids/refresh",
                     FakeReply::json("{\"code\":0}")
                         .addCookie("imAuthId=; Path=/ids")
                         .addCookie(tgc + "=; Path=/ids")
                         .addCookie(rememberMe + "=; Path=/ids"));
    // The reply names all three login cookies with empty values. The holder must still return the
    // strings it took from the login reply.
    send(at(p, "/ids/refresh"));
    QCOMPARE(holder->getAuthId(), authId);
    QCOMPARE(holder->getTGC(), QStringLiteral("tgc-secret"));
    QCOMPARE(holder->getRemCookie(), QStringLiteral("rem-secret"));

    // clear empties the holder and the jar; the next request still carries
    // "imAuthId", empty.
    holder->clear();
    QVERIFY(holder->getAuthId().isEmpty());
    QVERIFY(holder->getTGC().isEmpty());
    QVERIFY(holder->getRemCookie().isEmpty());
    QStringList left;
    for (const QNetworkCookie &cookie :
         CHttpSession::sharedCookieJar()->cookiesForUrl(at(p, "/ids/check")))
        left << QString::fromLatin1(cookie.name());
    // The jar is not wholly empty: clear took out the cookies under this kind's names, and the
    // foreign one remains.
    QCOMPARE(left, QStringList { QString::fromLatin1(foreignTgc) });
    // Forgets the earlier request to the same path, so the check below cannot be satisfied by old
    // cookies if nothing is sent.
    service.clearLog();
    send(url(login.scheme(), c, "/center/check.do"));
    // The outer parentheses are needed because the macro would otherwise split the braced list at
    // its comma.
    QCOMPARE(cookiesSeen(c, "/center/check.do"), (CookieList { { "imAuthId", "" } }));
    QCOMPARE(holder->getAuthId(), QString());

    // The foreign cookie stays in the jar of this host; forget it for the next kind.
    for (const QNetworkCookie &cookie :
         CHttpSession::sharedCookieJar()->cookiesForUrl(at(p, "/ids/check")))
        CHttpSession::sharedCookieJar()->deleteCookie(cookie);
}

void TestHttpSession::clientCallsStayWithTheService_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("location");

    // Four clients with two targets each make eight rows. The names must match the branches of
    // clientCall.
    for (const char *call :
         { "set password", "favourite list", "popular applications", "version check" }) {
        QTest::addRow("%s, to another host over https", call)
            << call << QByteArray("https://evil.test/steal");
        QTest::addRow("%s, to another host over plain http", call)
            << call << QByteArray("http://evil.test/steal");
    }
}

// A service host redirecting a client's call elsewhere: the other host
// receives nothing (no body, no login), its answer is not the service's, and
// its cookies do not become the user's login.
void TestHttpSession::clientCallsStayWithTheService()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, location);

    FakeService &service = m_environment.service();
    CPassportLoginServer *holder = m_environment.holder();
    // A known value, so that a login overwritten by the other host's cookie would be noticed. The
    // TGC stays empty from init for the same purpose.
    holder->setAuthId(QStringLiteral("user-auth"));
    const ClientCall client = clientCall(call);
    const QUrl endpoint(client.endpoint);
    service.setReply(endpoint.host(), endpoint.path(),
                     FakeReply().setStatus(302).addHeader("Location", location));
    // Built to look like a full success with code 0 and the cookie names of the current
    // environment. A client that followed the redirect would report true and change the login.
    const FakeReply stolen
        = FakeReply::json("{\"code\":0,\"data\":{\"url\":\"x\"}}")
              .addCookie("imAuthId=evil-auth; Path=/")
              .addCookie(CommonFun::getTgcCookieName().toLatin1() + "=evil-tgc; Path=/");
    service.setReply(QStringLiteral("evil.test"), QStringLiteral("/steal"), stolen);

    QList<bool> results;
    // The client is watched through a QPointer and never touched again, because it may delete
    // itself as soon as it has reported.
    QPointer<QObject> alive = client.start([&results](bool success) { results << success; });
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull() && liveReplies() == 0, 30000);

    // Exactly one report is expected, and a negative one. A client that stays silent or reports
    // twice fails here.
    QCOMPARE(results, QList<bool> { false });
    // Shows that the call did reach the service. Otherwise a client that sent nothing would pass
    // the check on the other host as well.
    QVERIFY(!service.requests(endpoint.host(), endpoint.path()).isEmpty());
    QCOMPARE(service.requests(QStringLiteral("evil.test")).size(), 0);
    QCOMPARE(holder->getAuthId(), QStringLiteral("user-auth"));
    QVERIFY(holder->getTGC().isEmpty());
}

void TestHttpSession::loginCookiesOnlyFromThePassport_data()
{
    QTest::addColumn<QString>("answering"); // passport, centre, own redirect, foreign redirect
    // Whether the three login cookies may end up in the holder. The reply sets the same ones in
    // each row, so the answering host makes the difference.
    QTest::addColumn<bool>("taken");

    QTest::newRow("the passport host's reply") << "passport" << true;
    QTest::newRow("the IM centre's reply") << "centre" << false;
    // This redirect is followed and the reply arrives, but its cookies are still not taken: being
    // an own host is not enough.
    QTest::newRow("a redirect target on another own host") << "own redirect" << false;
    QTest::newRow("a redirect target outside the service") << "foreign redirect" << false;
}

void TestHttpSession::loginCookiesOnlyFromThePassport()
{
    QFETCH(QString, answering);
    QFETCH(bool, taken);

    FakeService &service = m_environment.service();
    CPassportLoginServer *holder = m_environment.holder(); // empty, as init left it
    const QByteArray tgcName = CommonFun::getTgcCookieName().toLatin1();
    const QByteArray remName = CommonFun::getRememberMeCookieName().toLatin1();
    const FakeReply setting = FakeReply::json("{\"code\":0}")
                                  .addCookie("imAuthId=new-auth; Path=/")
                                  .addCookie(tgcName + "=new-tgc; Path=/")
                                  .addCookie(remName + "=new-rem; Path=/");
    const QString login = getUrlIdsLogin();
    const QString centre = centerHost();
    // Just the host of this URL is of interest. It serves as an own host that is neither the
    // centre nor the passport.
    const QString ownOther = QUrl(getUrlMdmobileAdminWorkbenchGetPopularAppList()).host();
    // Guards the meaning of the "own redirect" row: if two of these hosts were the same, it would
    // test one of the other rows again.
    QVERIFY(ownOther != centre && ownOther != passportHost());

    QUrl first;
    QString setter; // the host whose reply sets the cookies
    if (answering == QLatin1String("passport")) {
        first = QUrl(login);
        // Keeps the scheme and host of the login but leaves its path. The cookies are sent with
        // "Path=/", so it is the host and not the path that counts.
        first.setPath(QStringLiteral("/cookies/set"));
        setter = first.host();
    } else {
        // The other three rows start at the centre. Its own row answers there directly, while the
        // redirect rows go to "/cookies/go" first and from there to "/cookies/set" on the setter's
        // host.
        first = url("http", centre, "/cookies/set");
        setter = centre;
        if (answering != QLatin1String("centre")) {
            setter = answering == QLatin1String("own redirect") ? ownOther : QString("evil.test");
            first.setPath(QStringLiteral("/cookies/go"));
            service.setReply(centre, "/cookies/go",
                             FakeReply().setStatus(302).addHeader(
                                 "Location", "http://" + setter.toLatin1() + "/cookies/set"));
        }
    }
    service.setReply(setter, "/cookies/set", setting);

    const SessionRun run
        = runToTheEnd([&](CHttpSession *session) { session->get(QNetworkRequest(first)); },
                      [](CHttpSession *session) { session->setTimeout(kLongTimeout); });
    QVERIFY(run.clean);
    QCOMPARE(run.results.size(), 1);
    // An own host is followed; one outside the service is never asked.
    QCOMPARE(service.requests(setter, "/cookies/set").size(),
             answering == QLatin1String("foreign redirect") ? 0 : 1);
    // The three values stand or fall together: a refused reply must leave the holder as empty as
    // init made it.
    QCOMPARE(holder->getAuthId(), taken ? QString("new-auth") : QString());
    QCOMPARE(holder->getTGC(), taken ? QString("new-tgc") : QString());
    QCOMPARE(holder->getRemCookie(), taken ? QString("new-rem") : QString());

    holder->clear(); // and the login cookies out of the shared jar, for the cases after this one
}

void TestHttpSession::logFileHoldsNoSecrets()
{
    // Its own requests, one for each kind of line the session writes, with
    // secrets in cookies, queries and redirect targets.
    FakeService &service = m_environment.service();
    const QString c = centerHost();
    const QByteArray p = passportHost().toLatin1();
    CPassportLoginServer *holder = m_environment.holder();
    // The planted cookies, tickets and redirect queries share the word "secret", so the search at
    // the end can find each of them with a single test.
    holder->setTGC(QStringLiteral("tgc-secret"));
    holder->setRemCookie(QStringLiteral("rem-secret"));
    holder->setAuthId(QStringLiteral("auth-secret"));
    const FakeReply landed = FakeReply::json("{\"code\":0}");
    service.setReply(c, "/center/ending.do",
                     FakeReply(landed)
                         .addHeader("Set-Cookie", "imAuthId=set-secret; Path=/")
                         .addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(), "true"));
    // Queued for one use, so the first request is redirected and the repeat gets the plain answer
    // set below.
    service.queueReply(c, "/redir/same",
                       FakeReply().setStatus(302).addHeader(
                           "Location", "http://" + c.toLatin1() + "/redir/same?again=secret"));
    service.setReply(c, "/redir/same", landed);
    service.setReply(c, "/redir/plain",
                     FakeReply().setStatus(302).addHeader(
                         "Location", "http://" + p + "/ids/landing?ticket=ST-secret"));
    service.setReply(QString::fromLatin1(p), "/ids/landing", landed);
    service.setReply(c, "/redir/see",
                     FakeReply().setStatus(303).addHeader("Location", "/redir/landing"));
    service.setReply(c, "/redir/held", FakeReply(landed).setGated());
    service.setReply(c, "/redir/tls", landed);
    // Affects the https request to "/redir/tls" and produces its ssl error line. The plain http
    // requests to the same host are not concerned.
    service.setTlsIdentity(c, FakeService::TlsIdentity::Untrusted);
    auto restore
        = qScopeGuard([&] { service.setTlsIdentity(c, FakeService::TlsIdentity::Trusted); });

    const QString query = QStringLiteral("?ticket=ST-secret");
    // Returns a bool instead of checking inside the lambda, so that QVERIFY at the call can end
    // the whole case.
    const auto send = [&](const std::function<void(CHttpSession *)> &start) {
        const SessionRun run
            = runToTheEnd(start, [](CHttpSession *session) { session->setTimeout(kLongTimeout); });
        return run.clean && run.results.size() == 1;
    };
    // This and the following requests are each there for particular messages in the list below:
    // "/ending.do" for the expired cookie, "/plain" for a followed redirect, "/see" for the 303,
    // "/tls" for the ssl error and "/held" for the abort. Dropping one would leave its message to
    // chance.
    QVERIFY(send([&](CHttpSession *session) {
        session->post(QNetworkRequest(url("http", c, "/center/ending.do" + query)),
                      QStringLiteral("a=1"));
    }));
    // A GET, because a request with a body would not be allowed to go on to the passport host.
    QVERIFY(send([&](CHttpSession *session) {
        session->get(QNetworkRequest(url("http", c, "/redir/plain" + query)));
    }));
    QVERIFY(send([&](CHttpSession *session) {
        session->postWithRedirectRaw(QNetworkRequest(url("http", c, "/redir/same" + query)),
                                     QStringLiteral("a=1"));
    }));
    QVERIFY(send([&](CHttpSession *session) {
        session->post(QNetworkRequest(url("http", c, "/redir/see")), QStringLiteral("a=1"));
    }));
    QVERIFY(send([&](CHttpSession *session) {
        session->post(QNetworkRequest(url("https", c, "/redir/tls" + query)),
                      QStringLiteral("a=1"));
    }));
    QVERIFY(send([&](CHttpSession *session) {
        session->post(QNetworkRequest(url("http", c, "/redir/held" + query)),
                      QStringLiteral("a=1"));
        // The abort has to hit a request in flight, so the lambda waits until the service is
        // holding the reply.
        QTRY_COMPARE(service.gateHeld(), 1);
        // An abort still hands over one result, which send demands. Deleting the session, as in
        // destroyedSessionEndsWithoutResult, gives none.
        session->abort();
    }));

    const QStringList lines = finishLog(m_logPath);
    // Finds the text anywhere in the log of the run, so lines written by earlier cases count as
    // well.
    const auto has = [&](const QString &text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const QString &line) { return line.contains(text); });
    };
    // What the session logged, at DEBUG under its own source file, with URLs
    // from their last "/" on.
    const QString at = QStringLiteral("[DEBUG][src\\http\\core\\chttpsession.cpp:");
    // The expected texts show the shortening at work: a URL with the path "/center/ending.do" and
    // a ticket query is logged as "/ending.do".
    for (const char *message :
         { "]: CHttpSession::post().url=/ending.do", "]: CHttpSession::get().url=/plain",
           "]: CHttpSession::postWithRedirectRaw url /same",
           "]: HttpSession::replyFinished cookie expires, url is /ending.do",
           "]: HttpSession::replyFinished redirect url /landing",
           "]: HttpSession::replyFinished status 303,url: /see",
           "]: HttpSession::replyFinished status 200,url: /landing",
           "]: ssl error=", "]: Http request abort" })
        QVERIFY2(has(at) && has(QString::fromLatin1(message)), message);
    // A 302 handed over is never logged with its status.
    QVERIFY(!has(QStringLiteral("status 302")));

    // No cookie value, ticket or query of the run reached the file.
    for (const QString &line : lines) {
        // The three searches cover different leaks: the planted values, a query of whatever
        // content, and the added redirect query should its question mark have been cut off. They
        // apply to the whole run, so a new log message containing a question mark would fail here
        // too.
        QVERIFY2(!line.contains(QLatin1String("secret")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1Char('?')), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("again=")), qPrintable(line));
    }
}

TOVANE_TEST_MAIN(TestHttpSession, QCoreApplication)

#include "tst_http_session.moc"
