// The medal client against the service stand-in: both bodies, the codes it
// accepts, the fields each operation reads, failures with their business
// error and log line, hostile replies, the time-out's one signal, and the
// demo's medals through the dev service.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "medal/httpgloryhall.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// Holds what one run left behind. The defaults matter: when no signal arrives, ok stays false and
// userId and medals stay empty, so a silent client reads as a failure.
struct MedalResult
{
    QStringList emitted;
    bool ok = false;
    QString userId;
    QList<MedaInfoData> medals;
};

// Pastes code and content in as raw JSON, so the caller picks the JSON type: 0 gives a number, "0"
// with its quotes gives text. An empty code drops the key altogether, so medalPage("", "[]") gives
// {"data":{"content":[]}}.
QByteArray medalPage(const QByteArray &code, const QByteArray &content)
{
    QByteArray json = "{";
    if (!code.isEmpty())
        json += "\"code\":" + code + ",";
    return json + "\"data\":{\"content\":" + content + "}}";
}

// The two elements differ on purpose: the second has a number as its userMedalId and no wear, so
// one reply covers both the conversion to text and the missing field.
const QByteArray kTwoMedals = R"([
    {"userMedalId":"m1","medalSubName":"星","medalObjectId":"o1","headObjectId":"h1","wear":1},
    {"userMedalId":2,"medalSubName":"B","medalObjectId":"o2","headObjectId":"h2"}])";

} // namespace

class TestMedalClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void codes_data();
    void codes();
    void fieldsPerOperation_data();
    void fieldsPerOperation();
    void failures_data();
    void failures();
    void hostileReplies_data();
    void hostileReplies();
    void timeoutGivesOneSignal();
    void overHttps();
    void fromDevService();

private:
    // Asks for the address on each call instead of keeping it, because overHttps changes the
    // environment type first and then expects an https address here.
    QUrl route(int kind) const
    {
        return QUrl(kind == HttpGloryHall::ShownMedals ? getUrlCenterMedalGetConfigShowMedals()
                                                       : getUrlCenterMedalGetAllMedalsByPage());
    }
    // Must come before run, which sends the request straight away. Replies are keyed by host and
    // path alone, so the two operations can be scripted apart.
    void script(int kind, const FakeReply &reply)
    {
        m_environment.service().setReply(route(kind).host(), route(kind).path(), reply);
    }
    // Drives one client through one request and returns once the client and its replies are gone.
    // It never deletes the client itself; it waits for that to happen, and the QPointer turns null
    // when it does.
    MedalResult run(int kind, const QString &userId = "u1", bool lengthen = false)
    {
        MedalResult result;
        QPointer<HttpGloryHall> client = new HttpGloryHall;
        // The session has to exist as a child of the client right after construction, since the
        // result of findChild is used unchecked. With its limit pushed far out,
        // timeoutGivesOneSignal still expects a timeout.
        if (lengthen)
            client->findChild<CHttpSession *>()->setTimeout(600000);
        ClientSignals signals_(client);
        // Both signals carry the same arguments, so one lambda serves them. A second signal would
        // overwrite the first here; it is the length of emitted that gives such a repeat away.
        auto take = [&result](bool ok, const QString &user, const QList<MedaInfoData> &list) {
            result.ok = ok;
            result.userId = user;
            result.medals = list;
        };
        QObject::connect(client, &HttpGloryHall::signal_getConfigShowMedalsFinished, client, take);
        QObject::connect(client, &HttpGloryHall::signal_getAllMedalsByPageFinished, client, take);
        const ClientWatch watch(client);
        if (kind == HttpGloryHall::ShownMedals)
            client->getConfigShowMedals(userId);
        else
            client->getAllMedalsByPage(userId, 3, 20);
        // run returns a value, so a bare return inside a wait macro would not compile in it. The
        // void lambda takes that return, and a failed wait then leaves just the lambda while run
        // carries on.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        // Read after both waits, so that a late second signal is still in the list.
        result.emitted = signals_.emitted();
        return result;
    }
    QString signalOf(int kind) const
    {
        return kind == HttpGloryHall::ShownMedals ? "signal_getConfigShowMedalsFinished"
                                                  : "signal_getAllMedalsByPageFinished";
    }
    // An error without an errorDetail still adds an empty string, so the length of the list stays
    // the number of business errors.
    QStringList businessDetails()
    {
        QStringList details;
        for (const QJsonObject &error : m_monitor.businessErrors())
            details.append(error.value("errorDetail").toString());
        return details;
    }

    // Has to stay declared above the three references: members are initialised in the order of
    // declaration, and each reference is bound to something m_bench hands out.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestMedalClient::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Qt Test runs init and cleanup around each data row, not just around each test function, so every
// row gets its own beginCase and endCase.
void TestMedalClient::init()
{
    m_bench.beginCase(QStringLiteral("auth-md"));
}

void TestMedalClient::cleanup()
{
    QVERIFY(m_bench.endCase());
}

void TestMedalClient::bodies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("body");
    // The user id sent is "u 1&x". The space must become %20 and the ampersand %26; a bare
    // ampersand would end the field and start a new one named x.
    QTest::newRow("shown") << int(HttpGloryHall::ShownMedals)
                           << QByteArray("userId=u%201%26x");
    QTest::newRow("all") << int(HttpGloryHall::AllMedals)
                         << QByteArray("userId=u%201%26x&pageNo=3&resourceType=1&pageSize=20");
}

void TestMedalClient::bodies()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, body);
    script(kind, FakeReply::json(medalPage("0", "[]")));
    const MedalResult result = run(kind, "u 1&x");
    QCOMPARE(result.emitted, QStringList { signalOf(kind) });
    // The signal gives back the id as the caller passed it, not the encoded form from the body.
    QCOMPARE(result.userId, QString("u 1&x"));
    const QList<FakeRequest> sent
        = m_environment.service().requests(route(kind).host(), route(kind).path());
    // A failed QCOMPARE returns from the test, so this also guards the at(0) calls below against
    // an empty list.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).body, body);
    QCOMPARE(sent.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
}

void TestMedalClient::codes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QTest::newRow("0") << medalPage("0", kTwoMedals) << true << 2;
    QTest::newRow("\"0\"") << medalPage("\"0\"", kTwoMedals) << true << 2;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("missing") << medalPage("", kTwoMedals) << true << 2;
    // The reply does hold two medals, yet none may reach the caller: a refused code discards the
    // list.
    QTest::newRow("1, medals given") << medalPage("1", kTwoMedals) << false << 0;
    // Not a number: no success (a reading as 0 would be).
    QTest::newRow("\"abc\"") << medalPage("\"abc\"", kTwoMedals) << false << 0;
    QTest::newRow("no content") << QByteArray(R"({"code":0,"data":{}})") << true << 0;
    QTest::newRow("empty content") << medalPage("0", "[]") << true << 0;
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << true << 0;
}

void TestMedalClient::codes()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, count);
    script(HttpGloryHall::AllMedals, FakeReply::json(body));
    const MedalResult result = run(HttpGloryHall::AllMedals);
    QCOMPARE(result.emitted.size(), 1);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.medals.size(), count);
    // Holds for the refused rows too, so a receiver can tell whose request failed.
    QCOMPARE(result.userId, QString("u1"));
}

void TestMedalClient::fieldsPerOperation_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("shown") << int(HttpGloryHall::ShownMedals);
    QTest::newRow("all") << int(HttpGloryHall::AllMedals);
}

void TestMedalClient::fieldsPerOperation()
{
    QFETCH(int, kind);
    script(kind, FakeReply::json(medalPage("0", kTwoMedals)));
    const MedalResult result = run(kind);
    QVERIFY(result.ok);
    QCOMPARE(result.medals.size(), 2);
    const MedaInfoData &first = result.medals.at(0);
    const MedaInfoData &second = result.medals.at(1);
    QCOMPARE(first.userMedalId, QString("m1"));
    QCOMPARE(first.medalSubName, QString("星"));
    QCOMPARE(second.userMedalId, QString("2"));
    // Both operations get the same reply with all the fields filled in. A field that an operation
    // does not read must keep its default, so headObjectId stays empty for the shown medals
    // although "h1" was sent.
    if (kind == HttpGloryHall::ShownMedals) {
        QCOMPARE(first.medalObjectId, QString("o1"));
        QCOMPARE(first.headObjectId, QString());
        QVERIFY(!first.wear);
    } else {
        QCOMPARE(first.medalObjectId, QString());
        QCOMPARE(first.headObjectId, QString("h1"));
        QVERIFY(first.wear); // 1
        QVERIFY(!second.wear); // missing
    }
}

void TestMedalClient::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("business"); // "-" for none
    QTest::addColumn<QString>("logged");
    QTest::newRow("500") << FakeReply().setStatus(500) << "500"
                         << "HttpGloryHall::slot_requestFinished ERROR,荣耀殿堂操作失败表情,"
                            "statusCode=500,Type=1";
    // A dropped connection brings no HTTP status, hence the 0 in both the business error and the
    // log text.
    QTest::newRow("dropped") << FakeReply::drop() << "0" << ",statusCode=0,Type=1";
    // A 480 still ends in one failed signal, but it must raise no business error.
    QTest::newRow("480") << FakeReply().setStatus(480) << "-"
                         << "CPassportLoginServer::UserOverdue return direct.";
    QTest::newRow("not JSON") << FakeReply().setBody("<html>") << "-"
                              << "HttpGloryHall::resolveGetAllMedalsByPageJson Error,json解析失败,";
}

void TestMedalClient::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, business);
    QFETCH(QString, logged);
    script(HttpGloryHall::AllMedals, reply);
    const MedalResult result = run(HttpGloryHall::AllMedals);
    QCOMPARE(result.emitted, QStringList { signalOf(HttpGloryHall::AllMedals) });
    QVERIFY(!result.ok);
    QVERIFY(result.medals.isEmpty());
    // Absence can be checked only once the monitor has settled; before that, an empty list might
    // just mean that the error is still on its way.
    WAIT_VERIFY(m_monitor.idle());
    if (business == QLatin1String("-"))
        QVERIFY(businessDetails().isEmpty());
    else
        WAIT_COMPARE(businessDetails(), QStringList { business });
    QCOMPARE(m_log.count(logged), 1);
}

void TestMedalClient::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    // Every element but the first gets a leading comma: i = 0 adds {"userMedalId":"0"}, i = 1 adds
    // ,{"userMedalId":"1"}.
    QByteArray thousand = "[";
    for (int i = 0; i < 1000; ++i)
        thousand += (i ? ",{\"userMedalId\":\"" : "{\"userMedalId\":\"") + QByteArray::number(i)
            + "\"}";
    thousand += "]";
    const QByteArray big(1 << 20, 'm');
    // Cutting 0.5 down to an integer would give 0 and pass as success, so a fraction has to be
    // refused.
    QTest::newRow("code a float") << medalPage("0.5", kTwoMedals) << false << 0;
    QTest::newRow("code 1e300") << medalPage("1e300", kTwoMedals) << false << 0;
    QTest::newRow("code text 1.5") << medalPage("\"1.5\"", kTwoMedals) << false << 0;
    QTest::newRow("data an array") << QByteArray(R"({"code":0,"data":[{"content":[{}]}]})")
                                   << true << 0;
    QTest::newRow("content an object")
        << QByteArray(R"({"code":0,"data":{"content":{"userMedalId":"1"}}})") << true << 0;
    QTest::newRow("wear of other types")
        << medalPage("0", R"([{"wear":"true"},{"wear":[1]},{"wear":true},{"wear":0.0}])") << true
        << 4;
    // Elements that are not objects are skipped one by one, without failing the page: four go in,
    // one medal comes out.
    QTest::newRow("elements not objects") << medalPage("0", R"([1,"x",null,{"userMedalId":"k"}])")
                                          << true << 1;
    QTest::newRow("1 MB, NUL and paths")
        << medalPage("0", "[{\"medalSubName\":\"" + big
                              + R"(","userMedalId":"a\u0000b","headObjectId":"../../x/"}])")
        << true << 1;
    QTest::newRow("1000 elements") << medalPage("0", thousand) << true << 1000;
}

void TestMedalClient::hostileReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, count);
    script(HttpGloryHall::AllMedals, FakeReply::json(body));
    const MedalResult result = run(HttpGloryHall::AllMedals);
    QCOMPARE(result.emitted.size(), 1);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.medals.size(), count);
    if (QTest::currentDataTag() == QLatin1String("wear of other types")) {
        QVERIFY(!result.medals.at(0).wear);
        QVERIFY(!result.medals.at(1).wear);
        QVERIFY(result.medals.at(2).wear);
        QVERIFY(!result.medals.at(3).wear);
    }
    if (QTest::currentDataTag() == QLatin1String("1 MB, NUL and paths")) {
        QCOMPARE(result.medals.at(0).medalSubName.size(), 1 << 20);
        // The length 3 is needed because fromUtf8 would otherwise stop at the NUL and yield just
        // "a".
        QCOMPARE(result.medals.at(0).userMedalId, QString::fromUtf8("a\0b", 3));
    }
}

void TestMedalClient::timeoutGivesOneSignal()
{
    // The gated reply is held back until releaseGate, so the run can end only through the client
    // giving up.
    script(HttpGloryHall::ShownMedals, FakeReply::json(medalPage("0", kTwoMedals)).setGated());
    const MedalResult result = run(HttpGloryHall::ShownMedals, "u1", true);
    QCOMPARE(result.emitted, QStringList { signalOf(HttpGloryHall::ShownMedals) });
    QVERIFY(!result.ok);
    QVERIFY(result.medals.isEmpty());
    WAIT_COMPARE(businessDetails(), QStringList { "timeout" });
    // The aborted request is gone from the client's side.
    m_environment.service().releaseGate();
    const QUrl shown = route(HttpGloryHall::ShownMedals);
    // Either outcome ends the wait: the service saw the abort, or it had already written a status.
    // While the list is empty, value(0) yields a default request where at(0) would be out of
    // range.
    WAIT_VERIFY(m_environment.service().requests(shown.host(), shown.path()).value(0).clientAborted
                || m_environment.service().requests(shown.host(), shown.path()).value(0).status);
}

void TestMedalClient::overHttps()
{
    m_environment.setEnvironmentType(0);
    QCOMPARE(route(HttpGloryHall::AllMedals).scheme(), QString("https"));
    script(HttpGloryHall::AllMedals, FakeReply::json(medalPage("0", kTwoMedals)));
    const MedalResult result = run(HttpGloryHall::AllMedals);
    QVERIFY(result.ok);
    QCOMPARE(result.medals.size(), 2);
}

void TestMedalClient::fromDevService()
{
    m_environment.setEnvironmentType(0);
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir("devservice"), &error),
             qPrintable(error));
    const MedalResult shown = run(HttpGloryHall::ShownMedals);
    const MedalResult all = run(HttpGloryHall::AllMedals);
    // Stopped before the checks, since a failing check returns at once and would skip this call.
    devService.stop(&m_environment.service());
    QVERIFY(shown.ok);
    QCOMPARE(shown.medals.size(), 1);
    QCOMPARE(shown.medals.at(0).medalObjectId, QString("demo-emoticon-1"));
    QVERIFY(all.ok);
    QCOMPARE(all.medals.size(), 2);
    QVERIFY(all.medals.at(0).wear);
    QVERIFY(!all.medals.at(1).wear);
}

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// meta-object code is missing at link time.
TOVANE_TEST_MAIN(TestMedalClient, QCoreApplication)
#include "tst_medal_client.moc"
