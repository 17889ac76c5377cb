// The shape every service client is built on, through a small client made
// for the test: one result per request whatever the service does, the
// monitor records it leaves, the passport calls, the time-out variants, and
// nothing left alive afterwards.
#include "clientwatch.h"
#include "core/chttpsession.h"
#include "core/serviceclientcall.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>

#include <algorithm>

using namespace HttpTestKit;

namespace {

// FakeReply scripts and the request log are both looked up by host and path, so setting a reply,
// sending and checking must all use this one path.
const QString kPath = QStringLiteral("/center/shape/probe.do");
const QString kTag = QStringLiteral("lumex-shape-20001");

// The enum value indexes the table directly, so the names must stand in the order in which
// ServiceClientCall::Outcome declares its values. The data rows compare against these texts.
QString outcomeName(ServiceClientCall::Outcome outcome)
{
    static const char *const names[] = { "Succeeded",    "Refused",  "Unreadable", "Redirected",
                                         "LoginExpired", "Degraded", "HttpFailed",
                                         "TransferFailed" };
    return QString::fromLatin1(names[outcome]);
}

} // namespace

// One request, one result: the outcome's name, or "timeout".
class ShapeClient : public QObject
{
    Q_OBJECT

public:
    // The time-out slot is set here, before probe() can be called, so a request cannot start
    // without its guard's handler in place.
    ShapeClient(const ServiceClientCall::Options &options, char variant)
        : m_call(this, options)
        , m_variant(variant)
    {
        m_call.setTimeoutSlot(this, &ShapeClient::slot_timeout);
    }

    // The fixed request whose traces replies() looks for afterwards: the body, the header and the
    // cookie in the service's log, the module and activity in the business record.
    void probe(const QString &url)
    {
        ServiceClientCall::Request request;
        request.url = url;
        // The space and the ampersand in the value show the encoding at work: "a b&c" must leave
        // as a%20b%26c, so the body reads name=a%20b%26c&n=42 and the & between fields stays the
        // only bare one.
        request.body.text(QStringLiteral("name"), QStringLiteral("a b&c")).number("n", 42);
        request.rawHeaders = { { "User-Agent", "PcClient" } };
        request.module = QStringLiteral("shape");
        request.activityName = QStringLiteral("Shapes");
        m_call.send(request, this, &ShapeClient::slot_reply);
    }

    // Lets timeouts() lengthen the session's own time-out, so that the call's guard ends the
    // request first.
    CHttpSession *session() const { return m_call.session(); }

signals:
    // `sampleErrors`: the sample's error fields right after its report.
    void result(QString outcome, int status, QString sampleErrors);

private slots:
    // The normal end of a request. The business report comes before the result and end() comes
    // last, so a test that has seen the result can count on the record having been asked for
    // already.
    void slot_reply(QNetworkReply *reply)
    {
        const std::optional<ServiceClientCall::Reply> taken = m_call.takeReply(reply);
        // When takeReply() hands nothing over there is nothing to read and no result to give;
        // going on would dereference an empty optional.
        if (!taken)
            return;
        // Everything but a success leaves a business record, the redirect and the expired login
        // included; replies() expects exactly one for each such row.
        if (!taken->succeeded())
            m_call.reportBusiness(kTag, taken->bodyText());
        // The two error fields are joined so that a single empty string proves both of them
        // cleared by the time the result goes out.
        emit result(outcomeName(taken->outcome()), taken->status(),
                    m_call.sample().errorCode + m_call.sample().errorText);
        m_call.end();
    }

    // Four ways to end a request that ran out of time. Each gives the result "timeout" once; they
    // differ in what the monitor is told, in whether the request is aborted by hand and in whether
    // the client stays for its reply.
    void slot_timeout()
    {
        if (!m_call.timeoutBegins())
            return;
        switch (m_variant) {
        case 'A':
            emit result(QStringLiteral("timeout"), 0, QString());
            m_call.end();
            break;
        case 'B':
            // Leaves the sample with error code 103 and the time-out text that timeouts() searches
            // for; variant B is the one row that expects it.
            m_call.reportTimeoutSample();
            emit result(QStringLiteral("timeout"), 0, QString());
            m_call.end();
            break;
        case 'C':
            m_call.reportBusiness(kTag, QStringLiteral("timeout"));
            emit result(QStringLiteral("timeout"), 0, QString());
            // Unlike end(), this keeps the client alive until its reply has come in, which
            // timeouts() proves by holding the reply at the gate and finding the client still
            // there.
            m_call.endAwaitingReply();
            break;
        case 'D':
            // The request is aborted before the caller hears anything, and the business record
            // follows the result. It still has to arrive, since end() comes after it.
            m_call.abortRequest();
            emit result(QStringLiteral("timeout"), 0, QString());
            m_call.reportBusiness(kTag, QStringLiteral("timeout"));
            m_call.end();
            break;
        }
    }

private:
    ServiceClientCall m_call;
    // One of 'A' to 'D', read in slot_timeout() alone. Another letter would match no case there
    // and give neither a result nor an end.
    char m_variant;
};

// Qt Test runs the private slots in the order of their declaration, with init() and cleanup()
// around each data row. One environment, one monitor watch and one log file serve the whole run;
// the two counters carry what replies() saw over to the last test.
class TestClientShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formBody();
    void replies_data();
    void replies();
    void timeouts_data();
    void timeouts();
    // Has to stay the last slot: it finishes the shared log and compares it with counts that
    // replies() gathers.
    void passportLogLines();

private:
    QUrl probeUrl() const { return url(QStringLiteral("http"), centerHost(), kPath); }

    // Must be declared before m_monitor, whose initialiser takes the service from it; members are
    // built in the order of declaration.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
    // How many rows of replies() ended as LoginExpired; m_redirected counts the Redirected ones.
    // They grow over the rows and are not reset in init().
    int m_expired = 0;
    int m_redirected = 0;
};

void TestClientShape::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // Started once for the whole run and not per case, because passportLogLines() counts lines
    // over all the rows together.
    startLog(m_environment.context(), m_logPath);
}

// Removes what the row before left: its scripted reply, its monitor records and its logged
// requests. Without the last step requests() would still list the older request and the size check
// for 1 would fail.
void TestClientShape::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestClientShape::cleanup()
{
    // Also needed when a case stops at a failed check before its own release; a reply still held
    // would otherwise reach into the next case. Waiting for the monitor keeps late records out of
    // it too.
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

void TestClientShape::formBody()
{
    ServiceClientCall::Form form;
    // The first character is three bytes in UTF-8, E5 BC A0, and each is escaped on its own. The
    // space becomes %20 and not a plus, & and = become %26 and %3D, while ~ . _ - pass as they
    // are. A negative number keeps its sign and an empty text keeps its key.
    form.text("t", QStringLiteral("张 a&=~._-")).number("n", -7).text("e", QString());
    QCOMPARE(form.toString(), QStringLiteral("t=%E5%BC%A0%20a%26%3D~._-&n=-7&e="));
    QCOMPARE(ServiceClientCall::Form().toString(), QString());
}

// Each row pairs a scripted reply and two client options with the outcome, the status in the
// sample and whether the sample carries a network error.
void TestClientShape::replies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("asText");
    QTest::addColumn<bool>("codeDue"); // MissingFails: the class's replies must carry a code
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("sampleStatus");
    QTest::addColumn<bool>("networkError");

    const auto json = [](const char *body) { return FakeReply::json(body); };
    QTest::newRow("code 0") << json(R"({"code":0})") << false << false << "Succeeded"
                            << "200" << false;
    QTest::newRow("code 1") << json(R"({"code":1})") << false << false << "Refused"
                            << "200" << false;
    QTest::newRow("text code, text test") << json(R"({"code":"0"})") << true << false << "Succeeded"
                                          << "200" << false;
    QTest::newRow("text code 12, text test")
        << json(R"({"code":"12"})") << true << false << "Refused"
        << "200" << false;
    // Whatever is no code of an int is never taken for one, 0 least of all.
    const QList<QPair<const char *, bool>> noCodes {
        { R"({"code":4294967296})", false },  { R"({"code":-2147483649})", false },
        { R"({"code":0.5})", false },         { R"({"code":0.0})", false },
        { R"({"code":{"v":0}})", false },     { R"({"code":[0]})", false },
        { R"({"code":"0"})", false },         { R"({"code":false})", false },
        { R"({"code":0.0})", true },          { R"({"code":" 0"})", true },
        { R"({"code":"+0"})", true },         { R"({"code":"0x0"})", true },
        { R"({"code":"4294967296"})", true },
    };
    // 4294967296 is 2 to the 32nd, so cutting it to 32 bits would give 0 and a false success;
    // -2147483649 lies one below the smallest int. The kind of test is part of the row name
    // because {"code":0.0} is listed for both kinds.
    for (const auto &noCode : noCodes)
        QTest::addRow("%s, %s test", noCode.first, noCode.second ? "text" : "integer")
            << json(noCode.first) << noCode.second << false << "Unreadable"
            << "200" << false;
    // The service may leave the code out: a missing or null code reads as 0,
    // unless the class's replies must carry one.
    QTest::newRow("no code") << json(R"({"data":1})") << false << false << "Succeeded"
                             << "200" << false;
    QTest::newRow("null code") << json(R"({"code":null})") << false << false << "Succeeded"
                               << "200" << false;
    QTest::newRow("no code, text test") << json(R"({"data":1})") << true << false << "Succeeded"
                                        << "200" << false;
    QTest::newRow("no code where one is due")
        << json(R"({"data":1})") << false << true << "Unreadable"
        << "200" << false;
    QTest::newRow("not JSON") << FakeReply().setBody("<html>") << false << false << "Unreadable"
                              << "200" << false;
    // Valid JSON, but the root is no object. It must not pass for a reply without a code, which
    // would read as 0.
    QTest::newRow("array root") << json("[0]") << false << false << "Unreadable"
                                << "200" << false;
    QTest::newRow("302 without Location")
        << FakeReply().setStatus(302) << false << false << "Redirected"
        << "302" << false;
    // Qt reports an error status as a network error too.
    QTest::newRow("480") << FakeReply().setStatus(480) << false << false << "LoginExpired"
                         << "480" << true;
    // Comes out as Degraded with the degradedBranch option, which replies() switches on for all
    // rows.
    QTest::newRow("999") << FakeReply().setStatus(999).setBody("degraded") << false << false
                         << "Degraded"
                         << "999" << true;
    QTest::newRow("500") << FakeReply().setStatus(500).setBody("oops") << false << false
                         << "HttpFailed"
                         << "500" << true;
    // No status line ever arrives, so the sample's status is 0.
    QTest::newRow("dropped") << FakeReply::drop() << false << false << "TransferFailed"
                             << "0" << true;
    // The 200 has arrived before the body breaks off, so the sample shows 200, yet the network
    // error decides the outcome.
    QTest::newRow("200 with a network error")
        << FakeReply::truncated(R"({"code":0,"data":"cut short"})") << false << false
        << "TransferFailed"
        << "200" << true;
    // Asked for as stored, a body sent compressed is refused unread, even one
    // whose bytes would read as a success; identity is as stored.
    QTest::newRow("gzip-encoded")
        << json(R"({"code":0})").addHeader("Content-Encoding", "gzip") << false << false
        << "Unreadable"
        << "200" << true;
    // The capital letter is deliberate input: the header's value has to be recognised whatever its
    // case.
    QTest::newRow("identity-encoded")
        << json(R"({"code":0})").addHeader("Content-Encoding", "Identity") << false << false
        << "Succeeded"
        << "200" << false;
}

// Sends one probe against the scripted reply, waits until client and replies are gone, and then
// checks three traces: the result, the request the service received and the monitor's records.
void TestClientShape::replies()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, asText);
    QFETCH(bool, codeDue);
    QFETCH(QString, outcome);
    QFETCH(QString, sampleStatus);
    QFETCH(bool, networkError);

    m_environment.service().setReply(probeUrl().host(), kPath, reply);
    ServiceClientCall::Options options;
    options.codeAsText = asText;
    if (codeDue)
        options.missingCode = HttpReplyReader::MissingFails;
    options.degradedBranch = true;
    // The client goes away by itself after its end, so nothing here deletes it and the QPointer
    // turns null. The 'A' has no effect unless the guard fires.
    QPointer<ShapeClient> client = new ShapeClient(options, 'A');
    QSignalSpy results(client.data(), &ShapeClient::result);
    const ClientWatch watch(client);
    client->probe(probeUrl().toString());
    WAIT_COMPARE(results.count(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    // Counted again once everything is gone: the wait above would also be content with a first
    // result that a second one follows.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), outcome);
    QCOMPARE(results.at(0).at(2).toString(), QString()); // errors cleared after the report
    if (outcome == QLatin1String("LoginExpired"))
        ++m_expired;
    if (outcome == QLatin1String("Redirected"))
        ++m_redirected;

    // What went out.
    const QList<FakeRequest> requests
        = m_environment.service().requests(probeUrl().host(), kPath);
    // Qt sends a request again on a connection closed without an answer.
    QVERIFY(!requests.isEmpty());
    // A dropped connection may show up more than once because of the resend, so the exact count is
    // checked for the other replies alone.
    if (reply.action != FakeReply::Drop)
        QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, QByteArray("name=a%20b%26c&n=42"));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).header("User-Agent"), QByteArray("PcClient"));
    QVERIFY(requests.at(0).hasCookie("imAuthId"));

    // The sample: reported once, with the status (0 when none) and, after a
    // network error, its number and text.
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, probeUrl().toString());
    QCOMPARE(samples.at(0).status, sampleStatus);
    // Checked in both directions: a network error must fill the number and the text, and a plain
    // refusal such as code 1 must leave both empty.
    QCOMPARE(!samples.at(0).errorCode.isEmpty(), networkError);
    QCOMPARE(!samples.at(0).errorText.isEmpty(), networkError);

    // The business record of every failure, with the body.
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    if (outcome == QLatin1String("Succeeded")) {
        QVERIFY(errors.isEmpty());
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).value("errorCode").toString(), kTag);
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("shape"));
        QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Shapes"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), probeUrl().toString());
        // A body refused for its encoding is not read.
        const bool refused = std::any_of(reply.headers.cbegin(), reply.headers.cend(),
                                         [](const QPair<QByteArray, QByteArray> &header) {
                                             return header.first == "Content-Encoding"
                                                 && header.second == "gzip";
                                         });
        // For a failed transfer the record must exist, but its detail is left open here.
        if (outcome != QLatin1String("TransferFailed"))
            QCOMPARE(errors.at(0).value("errorDetail").toString(),
                     refused ? QString() : QString::fromUtf8(reply.body));
    }
}

// The columns mirror the switch in ShapeClient::slot_timeout(); a change to a variant there needs
// its row changed here.
void TestClientShape::timeouts_data()
{
    QTest::addColumn<char>("variant");
    QTest::addColumn<bool>("keptForReply");
    QTest::addColumn<bool>("timeoutSample");
    QTest::addColumn<bool>("business");

    QTest::newRow("A") << 'A' << false << false << false;
    QTest::newRow("B") << 'B' << false << true << false;
    QTest::newRow("C") << 'C' << true << false << true;
    QTest::newRow("D") << 'D' << false << false << true;
}

// The reply is gated, so it cannot come before the guard fires. After the time-out result the test
// follows either the kept client to its late reply or the released one to its broken connection.
void TestClientShape::timeouts()
{
    QFETCH(char, variant);
    QFETCH(bool, keptForReply);
    QFETCH(bool, timeoutSample);
    QFETCH(bool, business);

    m_environment.service().setReply(probeUrl().host(), kPath,
                                     FakeReply::json(R"({"code":0})").setGated());
    QPointer<ShapeClient> client = new ShapeClient(ServiceClientCall::Options(), variant);
    // The client's own guard comes first.
    client->session()->setTimeout(600000);
    QSignalSpy results(client.data(), &ShapeClient::result);
    const ClientWatch watch(client);
    client->probe(probeUrl().toString());
    WAIT_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toString(), QStringLiteral("timeout"));

    // Reads the log anew on each call, because the status and the abort mark are filled in after
    // the request was logged. Before anything is logged it gives a default FakeRequest instead of
    // reading an empty list.
    const auto request = [this] {
        const QList<FakeRequest> requests
            = m_environment.service().requests(probeUrl().host(), kPath);
        return requests.isEmpty() ? FakeRequest() : requests.first();
    };
    if (keptForReply) {
        QVERIFY(client);
        // Waits until the service really holds the request; checking the client earlier would
        // prove little about its waiting.
        WAIT_COMPARE(m_environment.service().gateHeld(), 1);
        QVERIFY(client); // still waiting for its reply
        m_environment.service().releaseGate();
        WAIT_VERIFY(watch.allGone());
        QCOMPARE(request().status, 200);
    } else {
        // Released at once, its request abandoned with it.
        WAIT_VERIFY(watch.allGone());
        // Checked before the gate opens, so the abort is seen while the reply is still held back.
        WAIT_VERIFY(request().clientAborted);
        m_environment.service().releaseGate();
    }
    WAIT_COMPARE(liveReplies(), 0);
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(results.count(), 1);

    // Looks for the time-out sample among all samples instead of counting them, so another sample
    // of the same request does not disturb the check.
    bool sampled = false;
    for (const MonitorWatch::Sample &sample : m_monitor.samples())
        sampled = sampled
            || (sample.errorCode == QLatin1String("103")
                && sample.errorText == QStringLiteral("Http请求超时!"));
    QCOMPARE(sampled, timeoutSample);
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), business ? 1 : 0);
    if (business)
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QStringLiteral("timeout"));
}

void TestClientShape::passportLogLines()
{
    // With both counts at 0 the comparisons below could pass without proving anything, so running
    // this slot without replies() fails here.
    QVERIFY(m_expired > 0 && m_redirected > 0);
    const QStringList lines = finishLog(m_logPath);
    // One line per expired login and one per redirect: a missing line means the passport call was
    // not made, an extra one that it was made twice.
    QCOMPARE(lines.filter("CPassportLoginServer::UserOverdue return direct.").size(), m_expired);
    QCOMPARE(lines.filter("CPassportLoginServer::ManualRefreshAuthID return direct.").size(),
             m_redirected);
}

// The moc include that follows is needed because the Q_OBJECT classes are defined in this source
// file and not in a header.
TOVANE_TEST_MAIN(TestClientShape, QCoreApplication)
#include "tst_client_shape.moc"
