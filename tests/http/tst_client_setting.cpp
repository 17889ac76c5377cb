// The settings client against the service stand-in: the network limit, the
// settings list and a conversation's settings, each ending in one result.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "settings/httpclientsetting.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>

using namespace HttpTestKit;

namespace {

// An unusual text, so that finding it in a header or a log line can only mean the password itself
// was written there.
const QString kSettingPassword = QStringLiteral("Pw-Secret-831");
const QString kSettingsPath = QStringLiteral("/center/client/getSetting.do");
const QString kActivity
    = QStringLiteral("Usersessionsettinginterface(maskdoesnotpromptforsomesessions)");

// A kind other than the three named ones gives a JSON reply with the body. For "drop" and "stall"
// the body is ignored, which is why their rows leave it empty.
FakeReply replyFor(const QString &kind, const QByteArray &body)
{
    if (kind == QLatin1String("drop"))
        return FakeReply::drop();
    if (kind == QLatin1String("stall"))
        return FakeReply::stall();
    if (kind == QLatin1String("500"))
        return FakeReply().setStatus(500).setBody(body);
    return FakeReply::json(body);
}

} // namespace

// Each test creates a client, makes its call, waits for the matching signal and then has
// expectGone() confirm that the client has ended. The log is opened once in initTestCase() and
// read by the last test, so it covers the calls of all tests run before it.
class TestClientSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void networkLimit_data();
    void networkLimit();
    void networkLimitRequest();
    void networkLimitInProduction();
    void settingsList_data();
    void settingsList();
    void settingsListRequest();
    void sessionSettings_data();
    void sessionSettings();
    void markerPicksTheActingSlot();
    // Last: it ends the log.
    void passwordNeverLogged();

private:
    // Waits until the client and its sessions have gone and checks nothing else outlives it.
    void expectGone(const ClientWatch &watch);

    Environment m_environment;
    // Must stay below m_environment, whose service it takes while the members are initialized in
    // declaration order.
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
};

void TestClientSetting::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // Started once for the whole run and not in init(), so that passwordNeverLogged() finds the
    // lines of the earlier tests too.
    startLog(m_environment.context(), m_logPath);
}

void TestClientSetting::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    // Set after clear(), which would otherwise wipe it. settingsListRequest() expects this value
    // back in a cookie.
    m_environment.holder()->setAuthId(QStringLiteral("auth-77"));
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestClientSetting::cleanup()
{
    m_environment.service().releaseGate();
    // Reports to the monitor may arrive after the result signal. Waiting here keeps them from
    // being counted in the next row.
    WAIT_VERIFY(m_monitor.idle());
}

// Call it after the result has arrived, as the client is expected to go by itself then. A failed
// check returns only from this helper, so the calling test goes on, though Qt Test still marks it
// as failed.
void TestClientSetting::expectGone(const ClientWatch &watch)
{
    QCOMPARE(watch.sessionCount(), 3);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
}

void TestClientSetting::networkLimit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<int>("businessErrors");

    QTest::newRow("text code, limited")
        << "json" << QByteArray(R"({"code":"0","data":{"networkLimit":true}})") << true << true
        << 0;
    // The code may be the number 0 or the text "0", and a missing flag means no limit.
    QTest::newRow("number code, empty data")
        << "json" << QByteArray(R"({"code":0,"data":{}})") << true << false << 0;
    QTest::newRow("no data") << "json" << QByteArray(R"({"code":0})") << true << false << 0;
    // The flag may be a number, with 1 as true and 0 as false, and null counts as false. A text
    // such as "yes" is refused and fails the whole reply.
    QTest::newRow("flag 1") << "json" << QByteArray(R"({"code":"0","data":{"networkLimit":1}})")
                            << true << true << 0;
    QTest::newRow("flag 0") << "json" << QByteArray(R"({"code":"0","data":{"networkLimit":0}})")
                            << true << false << 0;
    QTest::newRow("flag null") << "json"
                               << QByteArray(R"({"code":"0","data":{"networkLimit":null}})") << true
                               << false << 0;
    QTest::newRow("flag as text") << "json"
                                  << QByteArray(R"({"code":"0","data":{"networkLimit":"yes"}})")
                                  << false << false << 1;
    QTest::newRow("data an array")
        << "json" << QByteArray(R"({"code":"0","data":[true]})") << false << false << 1;
    // With another code the flag is not used: the result says not limited although the reply holds
    // true.
    QTest::newRow("other code") << "json"
                                << QByteArray(R"({"code":"3","data":{"networkLimit":true}})")
                                << false << false << 1;
    QTest::newRow("not JSON") << "json" << QByteArray("<html>busy</html>") << false << false << 1;
    QTest::newRow("status 500") << "500" << QByteArray("server busy") << false << false << 1;
    QTest::newRow("dropped") << "drop" << QByteArray() << false << false << 1;
    // The service never answers here, so the result comes from the client's own time limit.
    QTest::newRow("stalled past the time-out") << "stall" << QByteArray() << false << false << 1;
}

void TestClientSetting::networkLimit()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(bool, limited);
    QFETCH(int, businessErrors);
    const QString url = getUrlCenterVcGetNetworkInfo();
    m_environment.service().setReply(centerHost(), pathOf(url), replyFor(kind, body));

    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_checkNetworkLimitedDone);
    client->checkNetworkLimit();
    WAIT_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), success);
    QCOMPARE(done.at(0).at(1).toBool(), limited);
    expectGone(watch);
    // Counted again once the client has gone, to catch a second result sent while it was ending.
    QCOMPARE(done.count(), 1);

    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessErrors);
    // The rows hold 0 or 1, so the number serves as the condition as well. The size check above
    // has to come first, since at(0) needs an entry.
    if (businessErrors) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-message-20001"));
        // For the dropped and stalled rows the body is empty, so the reported detail has to be
        // empty too.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("message"));
        QCOMPARE(errors.at(0).value("activityName").toString(), kActivity);
        QCOMPARE(errors.at(0).value("errorInterface").toString(), url);
    }
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, url);
    // The status is the one received over HTTP, "200" even for a body that isn't JSON. A dropped
    // or stalled call received none, so its sample has an empty status.
    QCOMPARE(samples.at(0).status,
             kind == QLatin1String("500")        ? QStringLiteral("500")
                 : kind == QLatin1String("json") ? QStringLiteral("200")
                                                 : QString());
}

void TestClientSetting::networkLimitRequest()
{
    const QString url = getUrlCenterVcGetNetworkInfo();
    m_environment.service().setReply(centerHost(), pathOf(url),
                                     FakeReply::json(R"({"code":"0","data":{}})"));
    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_checkNetworkLimitedDone);
    client->checkNetworkLimit();
    WAIT_COMPARE(done.count(), 1);
    expectGone(watch);

    const QList<FakeRequest> requests = m_environment.service().requests(centerHost(), pathOf(url));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    // The form content type is sent even though the request has no body.
    QCOMPARE(requests.at(0).body, QByteArray());
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // Not decorated: the session's jar holds the auth id for the passport host only.
    QVERIFY(!requests.at(0).hasCookie("imAuthId"));
}

void TestClientSetting::networkLimitInProduction()
{
    m_environment.setEnvironmentType(0);
    // Read after the switch to type 0, because the address depends on the environment type. The
    // reply is then set for this address's own host instead of centerHost().
    const QUrl url(getUrlCenterVcGetNetworkInfo());
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    m_environment.service().setReply(
        url.host(), url.path(), FakeReply::json(R"({"code":"0","data":{"networkLimit":true}})"));
    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_checkNetworkLimitedDone);
    client->checkNetworkLimit();
    WAIT_COMPARE(done.count(), 1);
    // The parentheses around the list keep its comma from splitting the macro's arguments.
    QCOMPARE(done.at(0), (QVariantList { true, true }));
    expectGone(watch);
    const QList<FakeRequest> requests = m_environment.service().requests(url.host(), url.path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
}

void TestClientSetting::settingsList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("businessErrors");

    // The ids are numbers in the reply and become texts in the result, in the order received: 7
    // and 12 give "7" and "12".
    QTest::newRow("two ids") << QByteArray(
        R"({"code":0,"data":[{"settingId":7},{"settingId":12}]})")
                             << true << QStringList { "7", "12" } << 0;
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << true << QStringList() << 0;
    // Stricter than the network limit: the code must be a number. A text code or a missing one
    // fails the call but reports no business error, unlike the number 3 below.
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","data":[{"settingId":7}]})") << false
                                  << QStringList() << 0;
    QTest::newRow("no code") << QByteArray(R"({"data":[{"settingId":7}]})") << false
                             << QStringList() << 0;
    QTest::newRow("code 3") << QByteArray(R"({"code":3})") << false << QStringList() << 1;
    QTest::newRow("data an object")
        << QByteArray(R"({"code":0,"data":{"settingId":7}})") << false << QStringList() << 1;
    // One entry of the wrong form fails the whole list, so no ids are delivered at all.
    QTest::newRow("id as text") << QByteArray(R"({"code":0,"data":[{"settingId":"7"}]})") << false
                                << QStringList() << 1;
    QTest::newRow("entry a number")
        << QByteArray(R"({"code":0,"data":[7]})") << false << QStringList() << 1;
    QTest::newRow("not an object")
        << QByteArray(R"([{"settingId":7}])") << false << QStringList() << 1;
    QTest::newRow("not JSON") << QByteArray("oops") << false << QStringList() << 1;
}

void TestClientSetting::settingsList()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QStringList, ids);
    QFETCH(int, businessErrors);
    m_environment.service().setReply(centerHost(), kSettingsPath, FakeReply::json(body));

    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_getClientSettingDone);
    // The address is handed in by the caller here. No local variable is called url in this test,
    // so the name still reaches the test kit's function, which the local url hides in
    // networkLimit().
    client->getClientSetting(url("http", centerHost(), kSettingsPath).toString(),
                             QStringLiteral("alice"), kSettingPassword);
    WAIT_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), success);
    QCOMPARE(done.at(0).at(1).toStringList(), ids);
    expectGone(watch);
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.businessErrors().size(), businessErrors);
    // This call takes no sample.
    QCOMPARE(m_monitor.samples().size(), 0);
}

void TestClientSetting::settingsListRequest()
{
    // The answer doesn't matter for the request checks. The 404 also shows that an HTTP error
    // gives a failed result and one business error.
    m_environment.service().setReply(centerHost(), kSettingsPath, FakeReply().setStatus(404));
    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_getClientSettingDone);
    client->getClientSetting(url("http", centerHost(), kSettingsPath).toString(),
                             QStringLiteral("alice"), kSettingPassword);
    WAIT_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toBool(), false);
    expectGone(watch);

    const QList<FakeRequest> requests
        = m_environment.service().requests(centerHost(), kSettingsPath);
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    // The exact comparison shows that neither the user name nor the password given to the call is
    // sent in the body.
    QCOMPARE(request.body, QByteArray("client=1"));
    // The auth id that init() put in the holder. The network limit request, in contrast, must not
    // carry this cookie.
    QCOMPARE(request.cookie("imAuthId"), QByteArray("auth-77"));
    QVERIFY(!request.hasHeader("Authorization"));
    // Goes through all header values, so the password would be found under an unexpected header
    // name too.
    for (const auto &header : request.headers)
        QVERIFY(!header.second.contains(kSettingPassword.toUtf8()));
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.businessErrors().size(), 1);
    QCOMPARE(m_monitor.businessErrors().at(0).value("errorInterface").toString(),
             url("http", centerHost(), kSettingsPath).toString());
}

void TestClientSetting::sessionSettings_data()
{
    QTest::addColumn<bool>("hint");
    QTest::addColumn<bool>("value");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("code");

    QTest::newRow("hint on, code 0")
        << true << true << "json" << QByteArray(R"({"code":0})") << true << "0";
    // Both forms of the code are accepted here, and the signal gives it as the text "0" either
    // way.
    QTest::newRow("top off, code \"0\"")
        << false << false << "json" << QByteArray(R"({"code":"0"})") << true << "0";
    // An error code from the service is handed on as it is, so the receiver can tell code 7 from a
    // reply without a usable code.
    QTest::newRow("hint, code 7") << true << false << "json" << QByteArray(R"({"code":"7"})")
                                  << false << "7";
    QTest::newRow("top, not JSON")
        << false << true << "json" << QByteArray("<busy>") << false << "";
    // The HTTP status goes before the body: the "0" inside is not used, and the code in the result
    // is empty.
    QTest::newRow("hint, status 500")
        << true << true << "500" << QByteArray(R"({"code":"0"})") << false << "";
    QTest::newRow("top, dropped") << false << true << "drop" << QByteArray() << false << "";
}

void TestClientSetting::sessionSettings()
{
    QFETCH(bool, hint);
    QFETCH(bool, value);
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, code);
    const QString url = getUrlCenterSessionSetSetting();
    m_environment.service().setReply(centerHost(), pathOf(url), replyFor(kind, body));
    // Holds characters that would break a form body if sent raw: & would start a new field and =
    // would split one. The space and the Chinese characters need encoding too.
    const QString sessionId = QStringLiteral("群聊&id=1 测试");

    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy hintDone(client.data(), &HttpClientSetting::signal_setSessionMsgConfigDone);
    QSignalSpy topDone(client.data(), &HttpClientSetting::signal_setSessionTopConfigDone);
    if (hint)
        client->setSessionMsgConfig(sessionId, value);
    else
        client->setSessionTopConfig(sessionId, value);
    // A reference to whichever spy should fire, as a QSignalSpy can't be copied.
    QSignalSpy &acting = hint ? hintDone : topDone;
    WAIT_COMPARE(acting.count(), 1);
    // The signal returns the session id as it was passed in, not in its encoded form, together
    // with the requested value, even when the call failed.
    QCOMPARE(acting.at(0), (QVariantList { success, code, sessionId, value }));
    expectGone(watch);
    // Both calls use the same address, so this checks that the result doesn't also come out
    // through the other signal.
    QCOMPARE((hint ? topDone : hintDone).count(), 0);

    // Qt sends again on a connection closed without an answer.
    const QList<FakeRequest> requests = m_environment.service().requests(centerHost(), pathOf(url));
    QCOMPARE(requests.size() > 1, kind == QLatin1String("drop"));
    // The id is percent-encoded as UTF-8, with & as %26, = as %3D and the space as %20, not as a
    // plus sign. For hint and value both true the body ends in &nothint=true.
    const QByteArray expected
        = "sessionId=" + QByteArray("%E7%BE%A4%E8%81%8A%26id%3D1%20%E6%B5%8B%E8%AF%95")
        + (hint ? "&nothint=" : "&top=") + (value ? "true" : "false");
    QCOMPARE(requests.at(0).body, expected);
    QVERIFY(!requests.at(0).hasCookie("imAuthId"));
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.businessErrors().size(), success ? 0 : 1);
    // One sample for the call, even in the dropped row where the service saw several requests.
    QCOMPARE(m_monitor.samples().size(), 1);
}

void TestClientSetting::markerPicksTheActingSlot()
{
    // A hint request replaced by a pin-to-top one before its reply: the one
    // reply of the shared session answers through the pin-to-top signal.
    const QString url = getUrlCenterSessionSetSetting();
    m_environment.service().setReply(centerHost(), pathOf(url), FakeReply::json(R"({"code":0})"));
    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy hintDone(client.data(), &HttpClientSetting::signal_setSessionMsgConfigDone);
    QSignalSpy topDone(client.data(), &HttpClientSetting::signal_setSessionTopConfigDone);
    client->setSessionMsgConfig(QStringLiteral("s1"), true);
    // Called right after the first, with no event loop running in between, so no reply to the
    // first request can have been handled yet.
    client->setSessionTopConfig(QStringLiteral("s2"), true);
    WAIT_COMPARE(topDone.count(), 1);
    // The id must be s2 and not s1: the result belongs to the second call in its arguments as well
    // as in its signal.
    QCOMPARE(topDone.at(0),
             (QVariantList { true, QStringLiteral("0"), QStringLiteral("s2"), true }));
    expectGone(watch);
    // Checked after the client has gone, when no late hint signal can follow.
    QCOMPARE(hintDone.count(), 0);
}

// Has to stay the last slot, because Qt Test runs them in declaration order and finishLog() closes
// the log the others write to.
void TestClientSetting::passwordNeverLogged()
{
    m_environment.service().setReply(centerHost(), kSettingsPath,
                                     FakeReply::json(R"({"code":0,"data":[]})"));
    QPointer<HttpClientSetting> client = new HttpClientSetting;
    const ClientWatch watch(client);
    QSignalSpy done(client.data(), &HttpClientSetting::signal_getClientSettingDone);
    // Makes its own call with the password, so the test has something to look for even when it is
    // run alone.
    client->getClientSetting(url("http", centerHost(), kSettingsPath).toString(),
                             QStringLiteral("alice"), kSettingPassword);
    WAIT_COMPARE(done.count(), 1);
    expectGone(watch);
    const QStringList lines = finishLog(m_logPath);
    // Without this check an empty log would pass, as the loop below would have nothing to compare.
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(!line.contains(kSettingPassword), qPrintable(line));
}

TOVANE_TEST_MAIN(TestClientSetting, QCoreApplication)
#include "tst_client_setting.moc"
