// The cloud-disk user lookup against the service stand-in: the bound of its
// wait, the ids read exactly, the business errors and passport calls, hostile
// replies, what runs while it waits and what waits for it, and the demo's
// user through the dev service.
#include "clienttestbench.h"
#include "clientwatch.h"
#include "clouduserlookup.h"
#include "clouduserqueryinstaller.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/timeoutscale.h"
#include "devserviceprocess.h"
#include "httptestkit.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfer/chttpqueryclouduser.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace HttpTestKit;

namespace {

// panErrors() compares this with a report's errorCode to pick the lookup's own reports out of
// everything the monitor has collected.
const char kPanTag[] = "lumex-pan-20001";

// Puts the struct into one fixed order so that a single comparison covers it. The ids come as
// imFolderId, rootId, userId, so a reply with rootId 11 and imFolderId 12 reads "12", "11" here.
QStringList fields(const CloudUserInfo &info)
{
    return { info.reservedText1, info.reservedText2, info.imFolderId, info.rootId, info.userId };
}

} // namespace

// Most tests script one reply for route(), run a blocking lookup and then compare the returned
// ids, the requests the service saw and the reports the monitor received. The bench is shared by
// all of them, so whatever a test leaves installed would reach the next one.
class TestCloudUserLookup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void replies_data();
    void replies();
    void hostileReplies_data();
    void hostileReplies();
    void silentServiceIsBounded();
    void passportCalls_data();
    void passportCalls();
    void whileItWaits();
    void answersTheBusQuestion();
    void overHttps();
    void fromDevService();
    void failuresAreSampled_data();
    void failuresAreSampled();

private:
    // Asked anew on each call rather than kept, so overHttps() sees the address that holds after
    // its setEnvironmentType(0).
    QUrl route() const { return QUrl(getUrlCenterCloudGetPanUser()); }
    void script(const FakeReply &reply)
    {
        m_environment.service().setReply(route().host(), route().path(), reply);
    }
    // One lookup; the object must be gone once the outer loop has run.
    CloudUserInfo lookUp()
    {
        // Nothing here deletes the client: it has to delete itself after the call, and the
        // QPointer and the watch only observe that.
        QPointer<CHttpQueryCloudUser> client = new CHttpQueryCloudUser;
        const ClientWatch watch(client);
        const CloudUserInfo info = client->queryCloudUser();
        // A failing wait macro returns without a value, which lookUp() cannot do, so each wait
        // gets a lambda of its own. A failure ends only that lambda; it is recorded, and the
        // lookup's result is still returned.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        return info;
    }
    // Reports reach the monitor some time after the lookup returns. Wait for the count when one is
    // expected, and for idle() before claiming there is none.
    QList<QJsonObject> panErrors()
    {
        QList<QJsonObject> errors;
        for (const QJsonObject &error : m_monitor.businessErrors()) {
            if (error.value("errorCode").toString() == QLatin1String(kPanTag))
                errors.append(error);
        }
        return errors;
    }

    // Must stay the first member: the references below are initialised from it, and members are
    // initialised in the order they are declared.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

// When a check fails in initTestCase(), Qt Test runs none of the test functions, so a bench that
// did not start gives one error rather than many.
void TestCloudUserLookup::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Qt Test calls init() and cleanup() around each data row, so beginCase() and endCase() pair up
// per row and not per test function.
void TestCloudUserLookup::init()
{
    m_bench.beginCase(QStringLiteral("auth-pan"));
}

void TestCloudUserLookup::cleanup()
{
    QVERIFY(m_bench.endCase());
}

void TestCloudUserLookup::replies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids"); // imFolderId, rootId, userId
    QTest::addColumn<bool>("businessError");

    QTest::newRow("all three")
        << QByteArray(R"({"code":0,"data":{"rootId":11,"imFolderId":12,"userId":13}})")
        << QStringList { "12", "11", "13" } << false;
    // A zero counts as no id and comes back as an empty text, not as "0".
    QTest::newRow("root id 0")
        << QByteArray(R"({"code":0,"data":{"rootId":0,"imFolderId":12,"userId":13}})")
        << QStringList { "12", "", "13" } << false;
    // A non-zero numeric code is reported as an error but does not discard the data that came with
    // it.
    QTest::newRow("code 5, ids still read")
        << QByteArray(R"({"code":5,"data":{"rootId":11,"imFolderId":12,"userId":13}})")
        << QStringList { "12", "11", "13" } << true;
    // Only a number counts as an error code: the same 5 in quotes raises no report.
    QTest::newRow("code \"5\" as text")
        << QByteArray(R"({"code":"5","data":{"rootId":11,"imFolderId":12,"userId":13}})")
        << QStringList { "12", "11", "13" } << false;
    // Cut to 32 bits, this id would come out as 1.
    QTest::newRow("2^32 + 1")
        << QByteArray(R"({"data":{"userId":4294967297}})") << QStringList { "", "", "4294967297" }
        << false;
    // The first whole number a double cannot hold; read through one it would end in 992 instead of
    // 993.
    QTest::newRow("2^53 + 1") << QByteArray(R"({"data":{"userId":9007199254740993}})")
                              << QStringList { "", "", "9007199254740993" } << false;
    QTest::newRow("2^63 - 1") << QByteArray(R"({"data":{"userId":9223372036854775807}})")
                              << QStringList { "", "", "9223372036854775807" } << false;
    // Needs an unsigned 64-bit reading; taken as signed, the same bits would be -1.
    QTest::newRow("2^64 - 1") << QByteArray(R"({"data":{"userId":18446744073709551615}})")
                              << QStringList { "", "", "18446744073709551615" } << false;
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << QStringList { "", "", "" }
                             << false;
}

void TestCloudUserLookup::replies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    QFETCH(bool, businessError);
    script(FakeReply::json(body));
    const CloudUserInfo info = lookUp();
    QCOMPARE(fields(info), (QStringList { "", "" } + ids));
    const QList<FakeRequest> sent
        = m_environment.service().requests(route().host(), route().path());
    // Exactly one request: the lookup neither repeats itself nor asks twice.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).method, QByteArray("GET"));
    QVERIFY(sent.at(0).hasCookie("imAuthId"));
    // Without this wait the isEmpty() check below could pass merely because a report was still on
    // its way.
    WAIT_VERIFY(m_monitor.idle());
    if (businessError) {
        WAIT_COMPARE(panErrors().size(), 1);
        // For a business error the detail is the whole reply body, whereas passportCalls() finds
        // the HTTP status there.
        QCOMPARE(panErrors().at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(panErrors().at(0).value("module").toString(), QString("pan"));
    } else {
        QVERIFY(panErrors().isEmpty());
    }
}

void TestCloudUserLookup::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("ids");
    // 1,048,576 digits. They are sent inside quotes, so it is the JSON type that rules them out as
    // an id, not their characters.
    const QByteArray big(1 << 20, '7');
    // Texts, arrays and objects are not converted, even where a number could be found in them.
    QTest::newRow("ids as texts")
        << QByteArray(R"({"code":0,"data":{"rootId":"11","imFolderId":[12],"userId":{"a":1}}})")
        << QStringList { "", "", "" };
    // Fractions are cut towards zero, not rounded: 11.9 gives 11 and -3.5 gives -3.
    QTest::newRow("ids as floats") << QByteArray(R"({"data":{"rootId":11.9,"userId":-3.5}})")
                                   << QStringList { "", "11", "-3" };
    // A number beyond the 64-bit range gives an empty id and leaves its neighbour readable: rootId
    // is still 5.
    QTest::newRow("id 1e300") << QByteArray(R"({"data":{"userId":1e300,"rootId":5}})")
                              << QStringList { "", "5", "" };
    QTest::newRow("data an array") << QByteArray(R"({"data":[{"userId":1}]})")
                                   << QStringList { "", "", "" };
    QTest::newRow("code a float") << QByteArray(R"({"code":1.5,"data":{"userId":1}})")
                                  << QStringList { "", "", "1" };
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList { "", "", "" };
    QTest::newRow("1 MB text") << QByteArray(R"({"data":{"userId":")") + big + "\"}}"
                               << QStringList { "", "", "" };
    // The raw string keeps the escape as six plain characters, so the NUL appears only once the
    // JSON is decoded. The array closes properly with 1001 numbers, so the body is valid JSON and
    // the ids are empty because they are texts.
    QTest::newRow("NUL and paths")
        << QByteArray(R"({"data":{"userId":"../\u0000","rootId":"/"},"x":[)")
               + QByteArray("1,").repeated(1000) + "1]}"
        << QStringList { "", "", "" };
}

void TestCloudUserLookup::hostileReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    script(FakeReply::json(body));
    QCOMPARE(fields(lookUp()), (QStringList { "", "" } + ids));
}

// Does not go through lookUp(), whose waits for the client's end would be counted in the measured
// time.
void TestCloudUserLookup::silentServiceIsBounded()
{
    script(FakeReply::stall());
    QElapsedTimer clock;
    clock.start();
    QPointer<CHttpQueryCloudUser> client = new CHttpQueryCloudUser;
    const ClientWatch watch(client);
    const CloudUserInfo info = client->queryCloudUser();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(fields(info), (QStringList { "", "", "", "", "" }));
    // The scaled second, well before the session's own (ten times longer)
    // time-out; a coarse timer may end it up to 5 % early.
    const int bound = TimeoutScale::scaled(CHttpQueryCloudUser::kWaitMs);
    // With a bound of 1000 ms this accepts 900 to 2999 ms. The lower limit shows that the lookup
    // really waited, the upper one that its own bound ended the wait.
    QVERIFY2(elapsed >= bound * 9 / 10 && elapsed < 3 * bound,
             qPrintable(QString::number(elapsed)));
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    WAIT_VERIFY(m_monitor.idle());
    // A time-out leaves no trace in the monitor.
    QVERIFY(panErrors().isEmpty());
    // Looks for part of the address instead of the exact route, so a sample with a differently
    // written URL would be caught too.
    for (const MonitorWatch::Sample &sample : m_monitor.samples())
        QVERIFY(!sample.url.contains("getPanUser"));
}

// Both statuses come with the same good body: after 302 its ids are used, after 480 they are
// dropped.
void TestCloudUserLookup::passportCalls_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("302") << 302 << "CPassportLoginServer::ManualRefreshAuthID return direct."
                         << QStringList { "12", "11", "13" };
    QTest::newRow("480") << 480 << "CPassportLoginServer::UserOverdue return direct."
                         << QStringList { "", "", "" };
}

void TestCloudUserLookup::passportCalls()
{
    QFETCH(int, status);
    QFETCH(QString, logged);
    QFETCH(QStringList, ids);
    // A 302 without target is still read.
    script(FakeReply::json(R"({"code":0,"data":{"rootId":11,"imFolderId":12,"userId":13}})")
               .setStatus(status));
    QCOMPARE(fields(lookUp()), (QStringList { "", "" } + ids));
    QCOMPARE(m_log.count(logged), 1);
    // The body's code is 0, so this report stems from the status alone.
    WAIT_COMPARE(panErrors().size(), 1);
    QCOMPARE(panErrors().at(0).value("errorDetail").toString(), QString::number(status));
}

void TestCloudUserLookup::whileItWaits()
{
    // Replies, timers and other clients run inside the call; a click queued
    // by the window system reaches its button only after the call returns.
    script(FakeReply::json(R"({"code":0,"data":{"userId":13}})").setDelay(300));
    const QUrl other(getUrlCenterReminderGetReminder());
    m_environment.service().setReply(other.host(), other.path(), FakeReply::json("{}"));

    QPushButton button("click");
    button.resize(100, 40);
    button.show();
    // The button needs its native window before the timer asks for windowHandle() and maps the
    // click to the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QPushButton::clicked);

    bool timerRan = false;
    bool otherAnswered = false;
    // Starts at -1 so that the later comparison with 0 also proves that the 250 ms timer fired.
    int clicksWhileWaiting = -1;
    // Both timers are set before the blocking call and can fire only in the event loop it runs. At
    // 20 ms and 250 ms they fall before the reply, which is held back for 300 ms.
    QTimer::singleShot(20, [&] {
        timerRan = true;
        const QPoint centre(50, 20);
        const QPoint global = button.mapToGlobal(centre);
        QWindow *window = button.windowHandle();
        // Asynchronous delivery puts the event in the window system's queue. Delivered
        // synchronously, the click would reach the button at once and the test would show nothing.
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, centre, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window, centre, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
        TestClient *client = new TestClient(true);
        QObject::connect(client, &TestClient::replied, [&otherAnswered] { otherAnswered = true; });
        client->session()->post(QNetworkRequest(other), QString());
    });
    QTimer::singleShot(250, [&] { clicksWhileWaiting = clicked.count(); });

    m_environment.setEnvironmentType(2);
    QPointer<CHttpQueryCloudUser> lookup = new CHttpQueryCloudUser;
    const CloudUserInfo info = lookup->queryCloudUser();
    QCOMPARE(info.userId, QString("13"));
    QVERIFY(timerRan);
    QVERIFY(otherAnswered);
    QCOMPARE(clicksWhileWaiting, 0);
    // No event loop has run since the call returned, so the click is still queued; the
    // QTRY_COMPARE below runs one and lets it through.
    QCOMPARE(clicked.count(), 0);
    QTRY_COMPARE(clicked.count(), 1);
    WAIT_VERIFY(lookup.isNull());
}

// queryUser() fills the list in the order of fields(). A lookup that times out returns false and
// overwrites the earlier ids with five empty texts instead of leaving them.
void TestCloudUserLookup::answersTheBusQuestion()
{
    // Event 4233's query, as start-up installs it.
    script(FakeReply::json(R"({"code":0,"data":{"rootId":1,"imFolderId":2,"userId":3}})"));
    CloudUserQueryInstaller::install();
    QStringList found;
    QVERIFY(CloudUserLookup::queryUser(&found));
    QCOMPARE(found, (QStringList { "", "", "2", "1", "3" }));
    script(FakeReply::stall());
    QVERIFY(!CloudUserLookup::queryUser(&found));
    QCOMPARE(found, (QStringList { "", "", "", "", "" }));
    // The installed query is global state; clearing it keeps it from outliving this test.
    CloudUserLookup::setQuery({});
    WAIT_COMPARE(liveReplies(), 0);
}

void TestCloudUserLookup::overHttps()
{
    m_environment.setEnvironmentType(0);
    QCOMPARE(route().scheme(), QString("https"));
    script(FakeReply::json(R"({"code":0,"data":{"userId":21}})"));
    QCOMPARE(lookUp().userId, QString("21"));
}

void TestCloudUserLookup::fromDevService()
{
    m_environment.setEnvironmentType(0);
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir("devservice"), &error),
             qPrintable(error));
    // The wait is bounded: on a loaded machine the first TLS handshake with
    // a new service may take longer, so a few tries.
    CloudUserInfo info;
    // Ends at the first try that brings a user id. If all five fail, info stays empty and the
    // comparison below reports it.
    for (int attempt = 0; attempt < 5 && info.userId.isEmpty(); ++attempt)
        info = lookUp();
    // Comes before the comparison because a failing QCOMPARE leaves the function at once and would
    // skip it.
    devService.stop(&m_environment.service());
    QCOMPARE(fields(info),
             (QStringList { "", "", "880002", "880001", "4294967297" }));
}

void TestCloudUserLookup::failuresAreSampled_data()
{
    QTest::addColumn<bool>("overdue"); // a 480 reply, else a network error
    QTest::newRow("480") << true;
    QTest::newRow("network error") << false;
}

void TestCloudUserLookup::failuresAreSampled()
{
    QFETCH(bool, overdue);
    // The 480 reply carries a usable id, so the empty result shows that the status overrides the
    // body.
    script(overdue ? FakeReply::json(R"({"code":0,"data":{"userId":13}})").setStatus(480)
                   : FakeReply::drop());
    QCOMPARE(fields(lookUp()), (QStringList { "", "", "", "", "" }));
    WAIT_VERIFY(m_monitor.idle());
    QList<MonitorWatch::Sample> samples;
    // The monitor's samples may cover other addresses too, so only those for this exact route are
    // counted.
    for (const MonitorWatch::Sample &sample : m_monitor.samples()) {
        if (sample.url == route().toString())
            samples.append(sample);
    }
    QCOMPARE(samples.size(), 1);
    const MonitorWatch::Sample sample = samples.at(0);
    QVERIFY(!sample.errorCode.isEmpty() && sample.errorCode != QLatin1String("0"));
    QVERIFY(!sample.errorText.isEmpty());
    WAIT_COMPARE(panErrors().size(), 1);
    if (overdue) {
        QCOMPARE(sample.status, QStringLiteral("480"));
        QCOMPARE(panErrors().at(0).value("errorDetail").toString(), QStringLiteral("480"));
    } else {
        // For a network error the business report repeats the sample's error text, so both can be
        // matched to the same failure.
        QCOMPARE(panErrors().at(0).value("errorDetail").toString(), sample.errorText);
    }
}

// whileItWaits() shows a QPushButton, and widgets need a QApplication rather than a
// QCoreApplication.
TOVANE_TEST_MAIN(TestCloudUserLookup, QApplication)
#include "tst_cloud_user_lookup.moc"
