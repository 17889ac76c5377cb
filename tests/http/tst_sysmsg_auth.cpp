// The system-message authorisation client against the service stand-in: the
// answer to a request and the query of request states, their failures,
// business errors and the four sends of the time-out.
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "message/httpopenplatform.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// One client together with its observers. They are attached in the constructor, before the test
// makes its call, so a signal emitted early is still recorded.
struct SysMsgRun
{
    explicit SysMsgRun(HttpOpenPlatForm *made)
        : client(made)
        , signals_(made)
        , watch(made)
    { }
    // The session is found as a child object of the client, so this is of use only while the
    // client lives. timeOuts() calls it before sending.
    CHttpSession *session() const { return client->findChild<CHttpSession *>(); }
    // Turns null when the client ends itself, which the tests wait for instead of deleting it.
    QPointer<HttpOpenPlatForm> client;
    ClientSignals signals_;
    ClientWatch watch;
};

// Brings the map carried by the signal into the type of the "states" column, so that QCOMPARE can
// compare the two.
QVariantMap toVariantMap(const QMap<QString, int> &map)
{
    QVariantMap result;
    for (auto it = map.begin(); it != map.end(); ++it)
        result.insert(it.key(), it.value());
    return result;
}

} // namespace

// The data-driven tests share one course: script the reply, build a SysMsgRun, make the call, wait
// in expectGone(), then check signals, requests, monitor and log.
class TestSysMsgAuth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void confirmCodes_data();
    void confirmCodes();
    void queryReplies_data();
    void queryReplies();
    void timeOuts_data();
    void timeOuts();

private:
    QString confirmUrl() const { return getUrlCenterSysmsgComfirmApply(); }
    QString queryUrl() const { return getUrlCenterSysmsgQuerySysMsgStatus(); }
    // Replies are set by host and path alone, the same key requestsTo() uses to look up what
    // arrived.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    // Runs the event loop until the client is gone and no reply is live. Signals and requests are
    // read after it, when nothing more can be added by this run.
    void expectGone(SysMsgRun &run)
    {
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
    }
    // The kind "480" gives that HTTP status with the body unchanged, and any other kind gives an
    // ordinary JSON reply. A row can so pair a good body with a failed status.
    FakeReply replyFor(const QString &kind, const QByteArray &body) const
    {
        if (kind == QLatin1String("480"))
            return FakeReply().setStatus(480).setBody(body);
        return FakeReply::json(body);
    }

    // Must stay the first of these members: the three references below are bound to its parts when
    // the object is built.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestSysMsgAuth::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// The name given here comes back as the imAuthId cookie that requestBodies() expects.
void TestSysMsgAuth::init()
{
    m_bench.beginCase(QStringLiteral("auth-sm"));
}

void TestSysMsgAuth::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// The ids are joined by a comma, which is sent encoded as %2C. An empty list still sends the field
// name with nothing after it. In the confirm row "r 1" becomes r%201 and "s&1" becomes s%261, so
// the & cannot start a new field.
void TestSysMsgAuth::requestBodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("query of two") << "query2" << QByteArray("requestIdList=r1%2Cr2");
    QTest::newRow("query of none") << "query0" << QByteArray("requestIdList=");
    QTest::newRow("confirm, type never sent")
        << "confirm" << QByteArray("reqId=r%201&seqId=s%261&status=1");
}

void TestSysMsgAuth::requestBodies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    const bool confirm = operation == QLatin1String("confirm");
    const QString url = confirm ? confirmUrl() : queryUrl();
    script(url, FakeReply::json(R"({"code":0})"));
    SysMsgRun run(new HttpOpenPlatForm(nullptr, nullptr));
    if (confirm)
        run.client->comfirmApply(QStringLiteral("r 1"), QStringLiteral("s&1"),
                                 QStringLiteral("secret-type"), QStringLiteral("1"));
    else
        run.client->querySysMsgStatus(
            operation == QLatin1String("query2")
                ? QStringList { QStringLiteral("r1"), QStringLiteral("r2") }
                : QStringList(),
            QStringLiteral("secret-type"));
    expectGone(run);
    // One call ends in one signal, here for a reply of code 0 in both operations.
    QCOMPARE(run.signals_.total(), 1);
    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
    // The type is for the client's own use: it stays out of the body, and confirmCodes() sees it
    // handed back in signal_regetAuthRequestStatus.
    QVERIFY(!requests.at(0).body.contains("secret-type"));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));
    QCOMPARE(requests.at(0).header("User-Agent"), QByteArray("PcClient"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-sm"));
}

// The "emitted" column lists the expected signals in order. "update" holds the arguments of
// signal_updateAuthRequestStatus, a success flag, the request id and the new state, and is left
// empty when that signal is not expected.
void TestSysMsgAuth::confirmCodes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QVariantList>("update");
    QTest::addColumn<bool>("businessError");

    const QString update = QStringLiteral("signal_updateAuthRequestStatus");
    const QString failed = QStringLiteral("signal_operateFailed");
    QTest::newRow("0") << "json" << QByteArray(R"({"code":0})") << QStringList { update }
                       << QVariantList { true, "r1", "1" } << false;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("missing code") << "json" << QByteArray(R"({"msg":"ok"})")
                                  << QStringList { update } << QVariantList { true, "r1", "1" }
                                  << false;
    // Code 1 gives no state. The client instead asks for the states to be fetched again, passing
    // on the request id and the type.
    QTest::newRow("1") << "json" << QByteArray(R"({"code":1})")
                       << QStringList { "signal_regetAuthRequestStatus" } << QVariantList()
                       << false;
    // The state is chosen by the code, not copied from the request: "1" was sent, yet code 2
    // reports "3", and codes 4 and 5 report "2".
    QTest::newRow("2") << "json" << QByteArray(R"({"code":2})") << QStringList { update }
                       << QVariantList { true, "r1", "3" } << false;
    QTest::newRow("3") << "json" << QByteArray(R"({"code":3})") << QStringList { failed }
                       << QVariantList() << false;
    // Codes 4 and 5 emit two signals, first the new state and then the failure. Code 3 emits the
    // failure alone and leaves the state untouched.
    QTest::newRow("4") << "json" << QByteArray(R"({"code":4})") << QStringList { update, failed }
                       << QVariantList { true, "r1", "2" } << false;
    QTest::newRow("5") << "json" << QByteArray(R"({"code":5})") << QStringList { update, failed }
                       << QVariantList { true, "r1", "2" } << false;
    QTest::newRow("7: not answered")
        << "json" << QByteArray(R"({"code":7})") << QStringList { update }
        << QVariantList { false, "r1", "2" } << false;
    // A code given as text is not converted. It counts as a parse error, with the flag false, just
    // like a body that is not JSON.
    QTest::newRow("code as text") << "json" << QByteArray(R"({"code":"0"})")
                                  << QStringList { update } << QVariantList { false, "r1", "2" }
                                  << false;
    QTest::newRow("not JSON") << "json" << QByteArray("<html/>") << QStringList { update }
                              << QVariantList { false, "r1", "2" } << false;
    // The body alone would mean success, so this row proves that the HTTP status decides first. It
    // is also the one row here that expects a business error.
    QTest::newRow("480 is a failed reply")
        << "480" << QByteArray(R"({"code":0})") << QStringList { update }
        << QVariantList { false, "r1", "2" } << true;
}

void TestSysMsgAuth::confirmCodes()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, emitted);
    QFETCH(QVariantList, update);
    QFETCH(bool, businessError);
    script(confirmUrl(), replyFor(kind, body));
    SysMsgRun run(new HttpOpenPlatForm);
    run.client->comfirmApply(QStringLiteral("r1"), QStringLiteral("s1"), QStringLiteral("t9"),
                             QStringLiteral("1"));
    expectGone(run);
    // Compares the names and their order, so an extra, missing or swapped signal fails the row.
    QCOMPARE(run.signals_.emitted(), emitted);
    if (!update.isEmpty())
        QCOMPARE(run.signals_.first(QStringLiteral("signal_updateAuthRequestStatus")), update);
    // The plain literal becomes a QString variant, which is what the recorded argument is compared
    // with.
    if (emitted.contains(QStringLiteral("signal_operateFailed")))
        QCOMPARE(run.signals_.first(QStringLiteral("signal_operateFailed")), QVariantList { "r1" });
    // The id comes as a list even for a single request, followed by the type "t9" given to the
    // call.
    if (emitted.contains(QStringLiteral("signal_regetAuthRequestStatus")))
        QCOMPARE(run.signals_.first(QStringLiteral("signal_regetAuthRequestStatus")),
                 (QVariantList { QStringList { "r1" }, "t9" }));
    // No code makes the client send again by itself, not even code 1, which leaves the new query
    // to whoever receives the signal.
    QCOMPARE(requestsTo(confirmUrl()).size(), 1);

    // The reports are read only once the monitor is idle, so one still on its way is not missed.
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-sysMsg-20001"));
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString());
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("sysMsg"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Systemmessagerelatedinterface"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), confirmUrl());
    }
    const QString log = m_log.sinceMark();
    // Two rows expect the parse error: the HTML body and the code given as text. The search for a
    // quoted 0 picks out the latter, since {"code":0} has no quotes around its digit.
    QCOMPARE(log.contains(QStringLiteral("JsonString prase error!")),
             body == "<html/>" || body.contains("\"0\""));
    // The network error line belongs to the failed status alone; a bad body in a good reply must
    // not write it.
    QCOMPARE(log.contains(QStringLiteral("networkerror=")), kind != QLatin1String("json"));
}

// A null "businessDetail" means that no business error is expected. Any other value means exactly
// one, with that text as its detail.
void TestSysMsgAuth::queryReplies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("states");
    QTest::addColumn<QString>("businessDetail");

    QTest::newRow("states") << "json" << QByteArray(R"({"code":0,"data":{"a":1,"b":0}})") << true
                            << QVariantMap { { "a", 1 }, { "b", 0 } } << QString();
    // A missing "data" is a success with no states, whereas "data" of the wrong type fails the
    // whole query.
    QTest::newRow("no data") << "json" << QByteArray(R"({"code":0})") << true << QVariantMap()
                             << QString();
    // A non-zero code is reported as a business error with the complete body as its detail. The
    // malformed replies below fail without such a report.
    QTest::newRow("refused, body reported")
        << "json" << QByteArray(R"({"code":3,"msg":"no"})") << false << QVariantMap()
        << QStringLiteral(R"({"code":3,"msg":"no"})");
    QTest::newRow("state as text") << "json" << QByteArray(R"({"code":0,"data":{"a":"1"}})")
                                   << false << QVariantMap() << QString();
    QTest::newRow("data an array")
        << "json" << QByteArray(R"({"code":0,"data":[1]})") << false << QVariantMap() << QString();
    QTest::newRow("not JSON") << "json" << QByteArray("][") << false << QVariantMap() << QString();
    // The literal is not null, unlike the QString() of the rows above, so this row does expect one
    // business error.
    QTest::newRow("480") << "480" << QByteArray(R"({"code":0})") << false << QVariantMap()
                         << QStringLiteral("");
}

// Success and failure come through the same signal, so the flag in its first argument tells them
// apart. The map in the second must be empty on failure.
void TestSysMsgAuth::queryReplies()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QVariantMap, states);
    QFETCH(QString, businessDetail);
    script(queryUrl(), replyFor(kind, body));
    SysMsgRun run(new HttpOpenPlatForm);
    run.client->querySysMsgStatus({ QStringLiteral("a"), QStringLiteral("b") },
                                  QStringLiteral("t"));
    expectGone(run);
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_getAuthRequestStatus" });
    const QVariantList result = run.signals_.first(QStringLiteral("signal_getAuthRequestStatus"));
    QCOMPARE(result.at(0).toBool(), success);
    QCOMPARE(toVariantMap(result.at(1).value<QMap<QString, int>>()), states);
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // Tested with isNull() and not isEmpty(), because the 480 row must count as expecting an
    // error.
    QCOMPARE(errors.size(), businessDetail.isNull() ? 0 : 1);
    if (!businessDetail.isNull())
        QCOMPARE(errors.at(0).value("errorDetail").toString(), businessDetail);
}

void TestSysMsgAuth::timeOuts_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirm") << true;
    QTest::newRow("query") << false;
}

void TestSysMsgAuth::timeOuts()
{
    QFETCH(bool, confirm);
    const QString url = confirm ? confirmUrl() : queryUrl();
    script(url, FakeReply::stall());
    SysMsgRun run(new HttpOpenPlatForm);
    // Twenty times the client's own limit keeps the session's time-out from ending a send first,
    // so the client's timer is what is tested. It has to be set before the call that sends.
    run.session()->setTimeout(20 * HttpOpenPlatForm::kTimeoutMs);
    if (confirm)
        run.client->comfirmApply(QStringLiteral("r1"), QStringLiteral("s1"), QStringLiteral("t"),
                                 QStringLiteral("1"));
    else
        run.client->querySysMsgStatus({ QStringLiteral("r1") }, QStringLiteral("t"));
    expectGone(run);
    // The first send and three repeats, after which the client gives up.
    QCOMPARE(requestsTo(url).size(), 4);
    // After the last time-out a confirmation emits only signal_operateFailed, with no state
    // update, while a 480 reply gives an update with a false flag. The query reports both kinds of
    // failure through its usual signal.
    if (confirm) {
        QCOMPARE(run.signals_.emitted(), QStringList { "signal_operateFailed" });
        QCOMPARE(run.signals_.first(QStringLiteral("signal_operateFailed")), QVariantList { "r1" });
    } else {
        QCOMPARE(run.signals_.emitted(), QStringList { "signal_getAuthRequestStatus" });
        QCOMPARE(run.signals_.first(QStringLiteral("signal_getAuthRequestStatus")).at(0).toBool(),
                 false);
    }
    const QString log = m_log.sinceMark();
    // The line for the last time-out, with the count at 4. The function type is 1 for a
    // confirmation and 0 for a query.
    QVERIFY(log.contains(QStringLiteral("HttpContactFun::slot_timeout(),m_count=4m_funType=%1")
                             .arg(confirm ? 1 : 0)));
    WAIT_VERIFY(m_monitor.idle());
    int timeOuts = 0;
    // The comparison adds 1 for a sample with code "103" and 0 otherwise. Four are expected, one
    // for each send and not one for the whole call.
    for (const MonitorWatch::Sample &sample : m_monitor.samples())
        timeOuts += sample.errorCode == QLatin1String("103");
    QCOMPARE(timeOuts, 4);
    // Running out of time is sampled but not reported as a business error, unlike the 480 replies
    // in the other tests.
    QVERIFY(m_monitor.businessErrors().isEmpty());
}

TOVANE_TEST_MAIN(TestSysMsgAuth, QCoreApplication)
#include "tst_sysmsg_auth.moc"
