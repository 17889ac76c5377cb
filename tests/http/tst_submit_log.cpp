// Log submission against the service stand-in: the bodies as the service
// receives them, the guards, and the logout report's one end.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "settings/chttpsubmitlog.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QPointer>
#include <QSignalSpy>

using namespace HttpTestKit;

namespace {

// Built from the registry at each call and not kept, so the address follows the environment type
// in force at that moment. inProduction() relies on this when it switches the type halfway.
QUrl submitUrl()
{
    return QUrl(getUrlMonitorWebLogSubmitLog());
}

QUrl anonymousUrl()
{
    return QUrl(getUrlMonitorWebLogSubmitLogAnonymous());
}

} // namespace

// Each sending test scripts a reply, starts a client, waits until the client and its session are
// gone, and then reads what the service and the monitor recorded. Qt Test runs the slots in the
// order they are declared, so moving a declaration changes the run order.
class TestSubmitLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contentEncoded();
    void loginTypeReport();
    void loginTypeOutsideRangeSendsNothing_data();
    void loginTypeOutsideRangeSendsNothing();
    void anonymousGuardEndsOnce();
    void anonymousReplyBeforeTheGuard();
    void submitStallEndsSilently();
    void inProduction();
    // Last: it ends the log.
    void failureStatusLoggedAndSampled();

private:
    FakeService &service() { return m_environment.service(); }

    Environment m_environment;
    // Built from the service inside m_environment, so it must stay declared after it: members are
    // initialised in declaration order.
    MonitorWatch m_monitor { m_environment.service() };
    // Set in initTestCase() and read back by failureStatusLoggedAndSampled(), which closes the
    // log.
    QString m_logPath;
};

// QVERIFY2 returns on failure, so the log is started only with a running environment. Qt Test then
// skips the tests if this function has failed.
void TestSubmitLog::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

// The environment type is put back here because inProduction() leaves it at 0. The auth id set
// after the clear is the value the tests expect in the imAuthId cookie.
void TestSubmitLog::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-sl"));
    service().clearReplies();
    m_monitor.reset();
    service().clearLog();
}

// Also runs after a failed test. The gate is opened before the waits, so a gated reply left over
// from a test that stopped early is not still held while they run.
void TestSubmitLog::cleanup()
{
    service().releaseGate();
    WAIT_COMPARE(liveReplies(), 0);
    WAIT_VERIFY(m_monitor.idle());
}

// The content's own & and = must arrive as %26 and %3D, or they would split the form into extra
// fields. A space becomes %20 and not a plus sign, and each of the two Chinese characters becomes
// its three UTF-8 bytes, such as E5 BE AE.
void TestSubmitLog::contentEncoded()
{
    service().setReply(submitUrl().host(), submitUrl().path(), FakeReply::json(R"({"code":0})"));
    // The test never deletes the client, which ends itself after the call. QPointer turns null at
    // that point instead of dangling.
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    client->submitLog(12, QStringLiteral("{\"emoticonName\":\"a b&c=d 微笑\"}"));
    // Made before the first wait, while the client still has its one session to be counted.
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());

    const QList<FakeRequest> requests = service().requests(submitUrl().host(), submitUrl().path());
    QCOMPARE(requests.size(), 1);
    const QByteArray expected
        = "type=12&content="
          "%7B%22emoticonName%22%3A%22a%20b%26c%3Dd%20%E5%BE%AE%E7%AC%91%22%7D";
    QCOMPARE(requests.at(0).body, expected);
    QCOMPARE(requests.at(0).header("Content-Length"), QByteArray::number(expected.size()));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-sl"));
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("200"));
}

void TestSubmitLog::loginTypeReport()
{
    service().setReply(submitUrl().host(), submitUrl().path(), FakeReply::json(R"({"code":0})"));
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    client->submitLoginTypeLog(2);
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());

    const QList<FakeRequest> requests = service().requests(submitUrl().host(), submitUrl().path());
    QCOMPARE(requests.size(), 1);
    const QByteArray body = requests.at(0).body;
    QVERIFY(body.startsWith("type=2&content="));
    QCOMPARE(requests.at(0).header("Content-Length"), QByteArray::number(body.size()));
    // Decoded before the comparison, so the check is on the JSON text itself. Only the part after
    // the fixed prefix is decoded.
    const QString content = QUrl::fromPercentEncoding(body.mid(qstrlen("type=2&content=")));
    // jsoncpp's styled form: sorted keys, three-space indents, a final newline.
    const QString expected = QStringLiteral("{\n   \"appVersion\" : \"%1\",\n"
                                            "   \"deviceName\" : \"%2\",\n"
                                            "   \"deviceType\" : \"pc\",\n"
                                            "   \"deviceVersion\" : \"%3\",\n"
                                            "   \"loginType\" : 2\n}\n")
                                 .arg(CommonFun::getClientVersionString(),
                                      QHostInfo::localHostName(), CommonFun::getOsName());
    QCOMPARE(content, expected);
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-sl"));
}

void TestSubmitLog::loginTypeOutsideRangeSendsNothing_data()
{
    QTest::addColumn<int>("loginType");
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
}

// The values 0 and 4 are refused, while loginTypeReport() shows 2 being sent. A refused client
// must still end itself, and the request count is read only after that, because a zero read
// straight after the call would prove little.
void TestSubmitLog::loginTypeOutsideRangeSendsNothing()
{
    QFETCH(int, loginType);
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    client->submitLoginTypeLog(loginType);
    WAIT_VERIFY(client.isNull());
    QCOMPARE(service().requestCount(), 0);
}

// The reply is held at the gate, so only the client's own guard can end the report. The test then
// lets the late reply go and checks that the finish signal is not emitted a second time.
void TestSubmitLog::anonymousGuardEndsOnce()
{
    service().setReply(anonymousUrl().host(), anonymousUrl().path(),
                       FakeReply::json(R"({"code":0})").setGated());
    QElapsedTimer clock;
    // Started before the client exists, so the measured time cannot come out shorter than the
    // guard itself.
    clock.start();
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    QSignalSpy finished(client.data(), &CHttpSubmitLog::signal_logoutSubmitFinish);
    client->submitLogAnonymous(2, QStringLiteral("{\"logoutUser\":\"u1\"}"));
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_COMPARE(finished.count(), 1);
    const qint64 elapsed = clock.elapsed();
    // A tenth is allowed for timers that fire a little early: at a scale of 1 the 2 s guard must
    // last at least 1800 ms.
    QVERIFY(elapsed >= TimeoutScale::scaled(CHttpSubmitLog::kAnonymousTimeoutMs) * 9 / 10);
    QVERIFY2(elapsed < TimeoutScale::scaled(CHttpSession::kDefaultTimeoutMs),
             "the session's own time-out must not be what ended it");
    WAIT_VERIFY(watch.allGone());
    // The service may notice the closed connection later than the client ends, so the flag is
    // waited for. value(0) yields a default request when the list is empty, where at(0) would be
    // out of range.
    WAIT_VERIFY(
        service().requests(anonymousUrl().host(), anonymousUrl().path()).value(0).clientAborted);
    const FakeRequest request
        = service().requests(anonymousUrl().host(), anonymousUrl().path()).value(0);
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-sl"));

    service().releaseGate();
    QTest::qWait(200);
    QCOMPARE(finished.count(), 1);
    // The guard takes no sample.
    QCOMPARE(m_monitor.samples().size(), 0);
}

// The opposite case to the guard test: the reply comes after 500 ms, well inside the 2 s guard,
// with both scaled alike. The finish signal must come once, from the reply, and not again when the
// guard's time has passed.
void TestSubmitLog::anonymousReplyBeforeTheGuard()
{
    service().setReply(anonymousUrl().host(), anonymousUrl().path(),
                       FakeReply::json(R"({"code":0})").setDelay(TimeoutScale::scaled(500)));
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    QSignalSpy finished(client.data(), &CHttpSubmitLog::signal_logoutSubmitFinish);
    client->submitLogAnonymous(2, QStringLiteral("{}"));
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_COMPARE(finished.count(), 1);
    WAIT_VERIFY(watch.allGone());
    // Past the guard: the timer went with the client.
    QTest::qWait(TimeoutScale::scaled(CHttpSubmitLog::kAnonymousTimeoutMs));
    QCOMPARE(finished.count(), 1);
    // The sample shows the reply ended it.
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("200"));
    QCOMPARE(service().requests(anonymousUrl().host(), anonymousUrl().path()).value(0).status, 200);
}

// The service never answers, so the client has to end on its submit time-out. It does so without
// signal_logoutSubmitFinish, which the anonymous tests see once per report.
void TestSubmitLog::submitStallEndsSilently()
{
    service().setReply(submitUrl().host(), submitUrl().path(), FakeReply::stall());
    QElapsedTimer clock;
    clock.start();
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    QSignalSpy finished(client.data(), &CHttpSubmitLog::signal_logoutSubmitFinish);
    client->submitLog(13, QStringLiteral("{\"source\":\"pc\",\"type\":1}"));
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());
    // The same one-tenth allowance as for the guard: 9 s of the 10 s at a scale of 1.
    QVERIFY(clock.elapsed() >= TimeoutScale::scaled(CHttpSubmitLog::kSubmitTimeoutMs) * 9 / 10);
    QCOMPARE(finished.count(), 0);
    WAIT_VERIFY(service().requests(submitUrl().host(), submitUrl().path()).value(0).clientAborted);
}

void TestSubmitLog::inProduction()
{
    // Replaces the type set by init(). It has to come before the URL helpers are called, since
    // they read the registry afresh.
    m_environment.setEnvironmentType(0);
    m_monitor.reset();
    QCOMPARE(anonymousUrl().scheme(), QStringLiteral("https"));
    service().setReply(anonymousUrl().host(), anonymousUrl().path(),
                       FakeReply::json(R"({"code":0})"));
    // The tunnel's first certificate may take longer than the 2 s guard
    // under a loaded run, so the submit-log endpoint (10 s) goes first.
    service().setReply(submitUrl().host(), submitUrl().path(), FakeReply::json(R"({"code":0})"));
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    client->submitLog(10, QStringLiteral("{\"pcTheme\":\"blue\"}"));
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());
    const QList<FakeRequest> requests = service().requests(submitUrl().host(), submitUrl().path());
    QCOMPARE(requests.size(), 1);
    // The scheme as recorded with the request at the service, not just the one in the address the
    // client was given.
    QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    QCOMPARE(requests.at(0).status, 200);
}

// A 500 reply still ends the client and gives one monitor sample with that status, but no business
// error. The body "busy" is there to be found again in the log line.
void TestSubmitLog::failureStatusLoggedAndSampled()
{
    service().setReply(submitUrl().host(), submitUrl().path(),
                       FakeReply().setStatus(500).setBody("busy"));
    QPointer<CHttpSubmitLog> client = new CHttpSubmitLog;
    client->submitLog(13, QStringLiteral("{}"));
    const ClientWatch watch(client);
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("500"));
    QCOMPARE(m_monitor.businessErrors().size(), 0);

    // Ends the log before reading it, so no test that needs the log can run after this one.
    const QStringList lines = finishLog(m_logPath);
    // The earlier tests write to the same log, so one matching line among the others is enough.
    // endsWith leaves the start of the line free, and the status and "strResult" follow each other
    // without a space.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(QStringLiteral("[INFO]"))
            && line.endsWith(
                QStringLiteral("Entry Function CHttpSubmitLog::slot_submitLogFinish.nStatusCode:500"
                               "strResult:busy"));
    }));
}

TOVANE_TEST_MAIN(TestSubmitLog, QCoreApplication)
#include "tst_submit_log.moc"
