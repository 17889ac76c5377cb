// The reminder list client against the service stand-in: its body, the
// reminders read in order, every failure with its business error and log
// line, hostile replies, the time-out with a late reply, and the demo's list
// through the dev service.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "reminder/httpreminder.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// The errorCode by which businessDetails() picks out this client's business errors; those under
// another code are passed over.
const char kReminderTag[] = "lumex-reminder-20001";

// What one run() saw. The defaults look like a failed call with an empty list, so a test checks
// signals_ as well: a client that never signalled would otherwise pass for one that reported a
// failure.
struct ReminderResult
{
    int signals_ = 0;
    bool ok = false;
    QList<ReminderData> reminders;
};

// Writes a success reply by hand, with the comma before each element but the first. A count of 2
// gives ids r0 and r1, and a count of 0 still closes into a valid empty list.
QByteArray manyReminders(int count)
{
    QByteArray json = R"({"code":0,"result":[)";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray(R"({"id":"r)") + QByteArray::number(i) + "\"}";
    return json + "]}";
}

} // namespace

class TestReminderClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void request();
    void remindersInOrder();
    void failures_data();
    void failures();
    void hostileReplies_data();
    void hostileReplies();
    void timeoutAbortsAndLateReplyIsSilent();
    void overHttps();
    void fromDevService();

private:
    // Worked out anew at each use, because some tests switch the environment type first and the
    // address has to follow.
    QUrl route() const { return QUrl(getUrlCenterReminderGetReminder()); }
    // The reply is filed under host and path alone, so it has to be set after any switch of
    // environment and before the call.
    void script(const FakeReply &reply)
    {
        m_environment.service().setReply(route().host(), route().path(), reply);
    }
    // One call to its end: the client, its session and replies gone.
    ReminderResult run(bool lengthen = false)
    {
        ReminderResult result;
        // The client has no parent and nothing here deletes it. The wait on the watch below passes
        // once it has gone by itself.
        QPointer<HttpReminder> client = new HttpReminder;
        if (lengthen)
            client->findChild<CHttpSession *>()->setTimeout(600000);
        ClientSignals signals_(client);
        // Connected before the call starts, so that even a signal sent at once is caught. The list
        // is copied, as the reference need not outlive the emission.
        QObject::connect(client, &HttpReminder::signal_getReminderListFinished, client,
                         [&result](bool ok, const QList<ReminderData> &list) {
                             result.ok = ok;
                             result.reminders = list;
                         });
        const ClientWatch watch(client);
        client->getReminderList();
        // The waits sit in lambdas without a result because Qt's test macros leave a function with
        // a bare return, which would not compile in run(). A failed wait therefore ends only its
        // lambda, and run() goes on to return what it has.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        // Counted after the waits, so a second signal sent before the client went away shows up as
        // 2.
        result.signals_ = signals_.total();
        return result;
    }
    // Gathers the details in the order of the monitor's list. Tests compare the whole list, so an
    // error reported twice fails just as a missing one does.
    QStringList businessDetails()
    {
        QStringList details;
        for (const QJsonObject &error : m_monitor.businessErrors()) {
            if (error.value("errorCode").toString() == QLatin1String(kReminderTag))
                details.append(error.value("errorDetail").toString());
        }
        return details;
    }

    // Must stay ahead of the three references: members are initialised in the order of their
    // declaration, and each reference is bound through this object.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestReminderClient::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none runs against a bench that did
    // not start.
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Qt Test calls this before every test function and before every row of a data table, so rows do
// not share a case.
void TestReminderClient::init()
{
    m_bench.beginCase(QStringLiteral("auth-rm"));
}

void TestReminderClient::cleanup()
{
    QVERIFY(m_bench.endCase());
}

void TestReminderClient::request()
{
    script(FakeReply::json(R"({"code":0,"result":[{"id":"1"}]})"));
    // run() comes back only after its waits, so the requests read next include what the client
    // sent in its lifetime.
    QCOMPARE(run().signals_, 1);
    const QList<FakeRequest> sent
        = m_environment.service().requests(route().host(), route().path());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).method, QByteArray("POST"));
    // The whole body is compared, so an added field fails as well as a missing one. For the cookie
    // below only its presence counts.
    QCOMPARE(sent.at(0).body, QByteArray("clientType=PC"));
    QCOMPARE(sent.at(0).header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(sent.at(0).hasCookie("imAuthId"));
}

void TestReminderClient::remindersInOrder()
{
    // The first element has every field, the second a numeric object id, the third no more than id
    // and type. The numeric id lies beyond 2^53, where doubles are 16 apart: read through a double
    // it would come back as 90071992547409936.
    script(FakeReply::json(R"({"code":0,"result":[
        {"id":"a","type":"birthday","objectId":"u1","url":"https://x.test/b","hireYears":0,
         "currentTime":"2026-12-15","userName":"李娜","content":"生日"},
        {"id":"b","type":"hireAnniversary","objectId":90071992547409930,"hireYears":5},
        {"id":"c","type":"other"}]})"));
    const ReminderResult result = run();
    QCOMPARE(result.signals_, 1);
    QVERIFY(result.ok);
    QCOMPARE(result.reminders.size(), 3);
    const ReminderData &first = result.reminders.at(0);
    QCOMPARE(first.id, QString("a"));
    QCOMPARE(first.type, QString("birthday"));
    QCOMPARE(first.url, QString("https://x.test/b"));
    QCOMPARE(first.currentTime, QString("2026-12-15"));
    QCOMPARE(first.userName, QString("李娜"));
    QCOMPARE(first.content, QString("生日"));
    // A numeric object id keeps every digit.
    QCOMPARE(result.reminders.at(1).objectId, QString("90071992547409930"));
    QCOMPARE(result.reminders.at(1).hireYears, 5);
    QCOMPARE(result.reminders.at(2).id, QString("c"));
    // The third element has no hireYears, which reads as 0 and does not cost the element its
    // place.
    QCOMPARE(result.reminders.at(2).hireYears, 0);
    QVERIFY(businessDetails().isEmpty());
}

void TestReminderClient::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("business"); // the detail, "-" for none
    QTest::addColumn<QString>("logged");

    // The start of the logged line; rows add the status they expect. A row with an empty "logged"
    // makes no check of the log at all.
    const QString statusLine
        = "HttpReminder::slot_getReminderListFinished ERROR,提醒页列表获取失败,statusCode=";
    // Code 0 without reminders is still a failure to the caller, yet no business error is sent.
    QTest::newRow("empty result") << FakeReply::json(R"({"code":0,"result":[]})") << "-" << "";
    QTest::newRow("no result") << FakeReply::json(R"({"code":0})") << "-" << "";
    // The service may leave the code out: it reads as 0, so an empty list
    // here is no refusal to report.
    QTest::newRow("no code, empty result") << FakeReply::json(R"({"result":[]})") << "-"
                                           << "";
    // A code other than 0 discards the list even though it holds an element, and the whole body
    // becomes the detail.
    QTest::newRow("code 5") << FakeReply::json(R"({"code":5,"result":[{"id":"1"}]})")
                            << R"({"code":5,"result":[{"id":"1"}]})" << "";
    // Both this row and the next log the status, but the body is reported for 500 and not for 999.
    QTest::newRow("999") << FakeReply().setStatus(999).setBody("busy") << "-"
                         << statusLine + "999";
    QTest::newRow("500") << FakeReply().setStatus(500).setBody("down") << "down"
                         << statusLine + "500";
    QTest::newRow("480") << FakeReply().setStatus(480) << "-"
                         << "CPassportLoginServer::UserOverdue return direct.";
    QTest::newRow("not JSON") << FakeReply().setBody("<html>") << "<html>"
                              << "HttpReminder::resolveReminderListJson Error,json解析失败,";
    // An empty detail is not "-": exactly one business error is expected, with nothing in it. The
    // status is logged as 0, as no reply head came.
    QTest::newRow("dropped") << FakeReply::drop() << "" << statusLine + "0";
}

void TestReminderClient::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, business);
    QFETCH(QString, logged);
    script(reply);
    const ReminderResult result = run();
    QCOMPARE(result.signals_, 1);
    QVERIFY(!result.ok);
    QVERIFY(result.reminders.isEmpty());
    // Without this wait the check for no business error could pass while one was still on its way.
    WAIT_VERIFY(m_monitor.idle());
    if (business == QLatin1String("-"))
        QVERIFY(businessDetails().isEmpty());
    else
        WAIT_COMPARE(businessDetails(), QStringList { business });
    if (!logged.isEmpty())
        QCOMPARE(m_log.count(logged), 1);
}

void TestReminderClient::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");

    const QByteArray big(1 << 20, 'x');
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","result":[{"id":"1"}]})")
                                  << false << 0;
    // Cut down to an int, 0.5 would be 0 and pass for success.
    QTest::newRow("code a float") << QByteArray(R"({"code":0.5,"result":[{"id":"1"}]})") << false
                                  << 0;
    QTest::newRow("code 1e300") << QByteArray(R"({"code":1e300,"result":[{"id":"1"}]})") << false
                                << 0;
    QTest::newRow("root an array") << QByteArray(R"([{"id":"1"}])") << false << 0;
    QTest::newRow("result an object") << QByteArray(R"({"code":0,"result":{"id":"1"}})") << false
                                      << 0;
    // Elements that are not objects are dropped one by one without failing the list, so one of
    // these five is left.
    QTest::newRow("elements not objects")
        << QByteArray(R"({"code":0,"result":[1,"x",null,[],{"id":"kept"}]})") << true << 1;
    // Fields of the wrong type fall back to their defaults while the element stays: the id turns
    // out empty, and hireYears "7" reads as 0.
    QTest::newRow("wrong types") << QByteArray(
        R"({"code":0,"result":[{"id":[1],"type":{},"hireYears":"7","content":true}]})")
                                 << true << 1;
    QTest::newRow("hireYears 1e300") << QByteArray(R"({"code":0,"result":[{"hireYears":1e300}]})")
                                     << true << 1;
    QTest::newRow("1 MB text") << QByteArray(R"({"code":0,"result":[{"content":")") + big + "\"}]}"
                               << true << 1;
    QTest::newRow("NUL and paths")
        << QByteArray(R"({"code":0,"result":[{"id":"a\u0000b","url":"../../etc/passwd","userName":"/"}]})")
        << true << 1;
    QTest::newRow("1000 elements") << manyReminders(1000) << true << 1000;
}

void TestReminderClient::hostileReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, count);
    script(FakeReply::json(body));
    const ReminderResult result = run();
    QCOMPARE(result.signals_, 1);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.reminders.size(), count);
    if (QTest::currentDataTag() == QLatin1String("wrong types")) {
        QCOMPARE(result.reminders.at(0).id, QString());
        QCOMPARE(result.reminders.at(0).hireYears, 0);
    }
    if (QTest::currentDataTag() == QLatin1String("NUL and paths")) {
        // The length is given because fromUtf8() would otherwise stop at the NUL and compare with
        // "a" alone.
        QCOMPARE(result.reminders.at(0).id, QString::fromUtf8("a\0b", 3));
        QCOMPARE(result.reminders.at(0).url, QString("../../etc/passwd"));
    }
    if (QTest::currentDataTag() == QLatin1String("1 MB text"))
        QCOMPARE(result.reminders.at(0).content.size(), 1 << 20);
}

void TestReminderClient::timeoutAbortsAndLateReplyIsSilent()
{
    // The gate holds the reply back, so the call can only end without it.
    script(FakeReply::json(R"({"code":0,"result":[{"id":"late"}]})").setGated());
    ReminderResult result;
    QPointer<HttpReminder> client = new HttpReminder;
    client->findChild<CHttpSession *>()->setTimeout(600000);
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    client->getReminderList();
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(signals_.total(), 1);
    QCOMPARE(signals_.first("signal_getReminderListFinished").at(0).toBool(), false);
    // The held reply goes out now and answers no one.
    m_environment.service().releaseGate();
    // Keeps the event loop running for a while, so that a signal set off by the late reply would
    // be counted before the total is compared again.
    QTest::qWait(200);
    QCOMPARE(signals_.total(), 1);
    WAIT_COMPARE(businessDetails(), QStringList { "timeout" });
}

void TestReminderClient::overHttps()
{
    m_environment.setEnvironmentType(0);
    // Makes sure the switch took effect; the scheme of the request itself is checked at the end.
    QCOMPARE(route().scheme(), QString("https"));
    script(FakeReply::json(R"({"code":0,"result":[{"id":"s"}]})"));
    const ReminderResult result = run();
    QVERIFY(result.ok);
    const QList<FakeRequest> sent
        = m_environment.service().requests(route().host(), route().path());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).scheme, QString("https"));
}

void TestReminderClient::fromDevService()
{
    // The demo's list: a birthday, a hire page with its link, an event with
    // its picture in the store, and a work anniversary.
    m_environment.setEnvironmentType(0);
    // No reply is scripted in this test: the list comes from the process started here.
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir("devservice"), &error),
             qPrintable(error));
    const ReminderResult result = run();
    // Stopped before the first comparison, since a failing QCOMPARE leaves the function at once
    // and would skip it.
    devService.stop(&m_environment.service());
    QCOMPARE(result.signals_, 1);
    QVERIFY(result.ok);
    QCOMPARE(result.reminders.size(), 4);
    QCOMPARE(result.reminders.at(0).type, QString("birthday"));
    QCOMPARE(result.reminders.at(1).type, QString("hire"));
    QCOMPARE(result.reminders.at(2).type, QString("event"));
    QCOMPARE(result.reminders.at(2).objectId, QString("reminder-event-1"));
    QCOMPARE(result.reminders.at(3).type, QString("hireAnniversary"));
    QCOMPARE(result.reminders.at(3).hireYears, 5);
    QCOMPARE(result.reminders.at(3).objectId, QString("1003"));
}

TOVANE_TEST_MAIN(TestReminderClient, QCoreApplication)
#include "tst_reminder_client.moc"
