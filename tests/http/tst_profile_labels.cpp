// The profile client's user-label and user-source requests against the
// service stand-in: the fields sent, the readers, refusals, 480 and time-outs.
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "clienttestbench.h"
#include "profile/httpprofilefun.h"
#include "profile/profilereplyreader.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// Maps an operation name from the data rows to the address its request goes to. "add0", "add1" and
// "add2" share one address by prefix, since the flag only changes the body. An unknown name gives
// an empty string.
QString labelUrl(const QString &operation)
{
    if (operation.startsWith(QLatin1String("add")))
        return getUrlCenterUserInfoAddUserLabel();
    // Built once, on the first call, so these four addresses stay as they were then; the add
    // address above is fetched on each call.
    static const QMap<QString, QString> urls {
        { "labels", getUrlCenterUserInfoGetUserLabel() },
        { "delete", getUrlCenterUserInfoDeleteUserLabel() },
        { "confirm", getUrlCenterUserInfoConfirmUserLabel() },
        { "source", getUrlCenterAgentGetUserSource() },
    };
    return urls.value(operation);
}

// Starts the one client call that the operation name stands for. The argument values reappear in
// the expected bodies of requestBodies_data and in the "u1" and "as-7" of the later rows, so
// change them together. A name not listed here starts nothing, and runOnce would then wait for a
// client that has no request to finish.
void startLabelOperation(HttpProfileFun *client, const QString &operation)
{
    if (operation == QLatin1String("labels"))
        client->getUserLabels(QStringLiteral("u1"), QStringLiteral("1"));
    else if (operation == QLatin1String("add0"))
        client->addUserLabels(QStringLiteral("0"), QStringLiteral("好 人"), QStringLiteral("u1"),
                              QStringLiteral("f@x"));
    else if (operation == QLatin1String("add1"))
        client->addUserLabels(QStringLiteral("1"), QStringLiteral("tag"), QStringLiteral("u1"),
                              QStringLiteral("form"));
    else if (operation == QLatin1String("add2"))
        client->addUserLabels(QStringLiteral("2"), QStringLiteral("tag"), QStringLiteral("u1"),
                              QStringLiteral("form"));
    else if (operation == QLatin1String("delete"))
        client->deleteLabel(QStringLiteral("l1"), QStringLiteral("u1"));
    else if (operation == QLatin1String("confirm"))
        client->confirmLabel(QStringLiteral("l1"), QStringLiteral("u1"));
    else if (operation == QLatin1String("source"))
        client->getUserResource(QStringLiteral("as-7"));
}

// Bundles one client with its recorders. They must be attached before the operation starts,
// because a signal emitted earlier would not be recorded. Nothing here deletes the client: the
// tests wait until the watch reports it gone.
struct LabelRun
{
    explicit LabelRun(HttpProfileFun *made)
        : client(made)
        , signals_(made)
        , watch(made)
    { }
    // A QPointer turns null when the client is destroyed, which has happened by the time runOnce
    // returns. Use it only before or while starting the operation; afterwards read signals_ and
    // watch.
    QPointer<HttpProfileFun> client;
    ClientSignals signals_;
    ClientWatch watch;
};

// Flattens the struct so that a whole result compares in one step and a mismatch shows the
// differing element. The expected rows in userSource_data follow this order, session id first.
QStringList sourceRow(const UserResourceData &source)
{
    return { source.agentSessionId, source.userIp,  source.userAddress,
             source.systemName,     source.fromUrl, source.workGroupName };
}

} // namespace

// Q_OBJECT in a source file needs the matching .moc include at the end of the file, or the class
// does not link.
class TestProfileLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void labelList_data();
    void labelList();
    void addedLabel_data();
    void addedLabel();
    void deleteAndConfirm_data();
    void deleteAndConfirm();
    void userSource_data();
    void userSource();
    void userSourceErrorLine();
    void loginExpired_data();
    void loginExpired();
    void timeOuts_data();
    void timeOuts();

private:
    // Replies are keyed by host and path alone; the rest of the address plays no part in the
    // match.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    // Runs one operation against a scripted reply until the client has gone.
    void runOnce(LabelRun &run, const QString &operation, const FakeReply &reply)
    {
        // The reply has to be in place before the call starts. Waiting for the client to go then
        // makes the recorded signals final, so callers can compare exact lists rather than poll.
        script(labelUrl(operation), reply);
        startLabelOperation(run.client, operation);
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
    }

    // Has to stay the first member: the three references below are initialised from it, and
    // members are constructed in the order of their declaration.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestProfileLabels::initTestCase()
{
    // When this check fails, Qt Test skips the test functions, so none of them runs without a
    // started bench.
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Qt Test calls this before every data row, not just once per function, so each row starts its own
// case. The value given here is the one requestBodies expects in the imAuthId cookie.
void TestProfileLabels::init()
{
    m_bench.beginCase(QStringLiteral("auth-pl"));
}

void TestProfileLabels::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// Bodies are compared byte for byte, so field order and escaping count as well as the values.
void TestProfileLabels::requestBodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("labels") << "labels" << QByteArray("userId=u1&confirm=1");
    // Text is escaped as UTF-8: the two characters become %E5%A5%BD and %E4%BA%BA, the space
    // between them %20 rather than a plus sign, and the @ in f@x becomes %40. With flag 0 the user
    // id and the form are replaced by friendjid, which carries the last argument.
    QTest::newRow("add, flag 0") << "add0"
                                 << QByteArray("labelflag=0&label=%E5%A5%BD%20%E4%BA%BA"
                                               "&friendjid=f%40x");
    QTest::newRow("add, flag 1") << "add1"
                                 << QByteArray("userId=u1&labelForm=form&label=tag&confirm=1");
    // A flag other than 0 or 1 still sends a request, but with no fields in it.
    QTest::newRow("add, flag 2") << "add2" << QByteArray();
    QTest::newRow("delete") << "delete" << QByteArray("userId=u1&labelId=l1");
    QTest::newRow("confirm") << "confirm" << QByteArray("userId=u1&labelId=l1");
    QTest::newRow("user source") << "source" << QByteArray("agentSessionId=as-7");
}

void TestProfileLabels::requestBodies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    LabelRun run(new HttpProfileFun);
    runOnce(run, operation, FakeReply::json(R"({"code":0})"));
    // Which signal arrives depends on the operation, so only the count is checked here; the later
    // tests check the names.
    QCOMPARE(run.signals_.total(), 1);
    const QList<FakeRequest> requests = requestsTo(labelUrl(operation));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-pl"));
}

// The labels column is compared only in rows that expect signal_getConfirmLabels; in the others it
// is a filler.
void TestProfileLabels::labelList_data()
{
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QVariantMap>("labels");

    // Three entries but two ids, since "a" occurs twice. The result is keyed by labelId, so the
    // map ends with a = later and b = other.
    const QByteArray twoOfOne = R"({"code":0,"labels":[
        {"labelId":"a","label":"first","userId":"u1","labelForm":"f"},
        {"labelId":"b","label":"other"},
        {"labelId":"a","label":"later"}]})";
    QTest::newRow("later duplicate wins")
        << "1" << twoOfOne << QStringList { "signal_getConfirmLabels" }
        << QVariantMap { { "a", "later" }, { "b", "other" } };
    // The same successful reply as the row above, yet neither a success nor a failure signal is
    // emitted when confirm is "0".
    QTest::newRow("confirm not 1: nothing") << "0" << twoOfOne << QStringList() << QVariantMap();
    QTest::newRow("no labels") << "1" << QByteArray(R"({"code":0})")
                               << QStringList { "signal_getConfirmLabels" } << QVariantMap();
    QTest::newRow("refused") << "1" << QByteArray(R"({"code":2,"labels":[]})")
                             << QStringList { "signal_getUserLabelsFail" } << QVariantMap();
    // The list reader wants an array, so an object counts as a failure even with code 0. The reply
    // to an add is the other way round, as addedLabel_data shows.
    QTest::newRow("labels an object")
        << "1" << QByteArray(R"({"code":0,"labels":{"labelId":"a"}})")
        << QStringList { "signal_getUserLabelsFail" } << QVariantMap();
}

void TestProfileLabels::labelList()
{
    QFETCH(QString, confirm);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, emitted);
    QFETCH(QVariantMap, labels);
    script(getUrlCenterUserInfoGetUserLabel(), FakeReply::json(body));
    // runOnce is not used because startLabelOperation always passes confirm as "1", while this
    // test varies it.
    LabelRun run(new HttpProfileFun);
    run.client->getUserLabels(QStringLiteral("u1"), confirm);
    WAIT_VERIFY(run.watch.allGone());
    QCOMPARE(run.signals_.emitted(), emitted);
    // value(0) gives an empty string for an empty list, so the row that expects no signal skips
    // this block instead of reading past the end.
    if (emitted.value(0) == QLatin1String("signal_getConfirmLabels")) {
        const QVariantList arguments = run.signals_.first(emitted.at(0));
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("u1"));
        QVariantMap actual;
        // The signal carries a string map, while the expected column is a QVariantMap; the entries
        // are copied over so that both sides have the same type.
        const auto map = arguments.at(1).value<QMap<QString, QString>>();
        for (auto it = map.begin(); it != map.end(); ++it)
            actual.insert(it.key(), it.value());
        QCOMPARE(actual, labels);
    }
}

// An empty label list marks a row that must fail. Successful rows hold five values, the last of
// which, "u1", comes from the request and not from the reply. That is why it is present even when
// the reply has no labels.
void TestProfileLabels::addedLabel_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("label");

    QTest::newRow("added") << QByteArray(
        R"({"code":0,"labels":{"labelid":"L9","jid":"j@x","label":"好","label_from":"me"}})")
                           << QStringList { "L9", "j@x", "好", "me", "u1" };
    QTest::newRow("without labels")
        << QByteArray(R"({"code":0})") << QStringList { "", "", "", "", "u1" };
    QTest::newRow("refused") << QByteArray(R"({"code":7})") << QStringList();
    QTest::newRow("labels an array")
        << QByteArray(R"({"code":0,"labels":[{"labelid":"L9"}]})") << QStringList();
}

void TestProfileLabels::addedLabel()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, label);
    LabelRun run(new HttpProfileFun);
    runOnce(run, QStringLiteral("add1"), FakeReply::json(body));
    if (label.isEmpty()) {
        QCOMPARE(run.signals_.emitted(), QStringList { "signal_addUserLabelsFail" });
        return;
    }
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_addUserLabels" });
    const LabelData added
        = run.signals_.first(QStringLiteral("signal_addUserLabels")).at(0).value<LabelData>();
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    QCOMPARE(
        (QStringList { added.labelId, added.jid, added.label, added.labelFrom, added.labelText1 }),
        label);
}

void TestProfileLabels::deleteAndConfirm_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");

    QTest::newRow("deleted") << "delete" << QByteArray(R"({"code":0})") << "signal_deleteLabel";
    QTest::newRow("delete refused")
        << "delete" << QByteArray(R"({"code":5})") << "signal_deleteLabelFail";
    QTest::newRow("confirmed") << "confirm" << QByteArray(R"({"code":0})") << "signal_confirmLabel";
    QTest::newRow("confirm refused")
        << "confirm" << QByteArray(R"({"code":5})") << "signal_confirmLabelFail";
    // The code must be a JSON number: the text "0" is treated as a refusal although it reads as
    // zero.
    QTest::newRow("confirm, code as text")
        << "confirm" << QByteArray(R"({"code":"0"})") << "signal_confirmLabelFail";
}

void TestProfileLabels::deleteAndConfirm()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    LabelRun run(new HttpProfileFun);
    runOnce(run, operation, FakeReply::json(body));
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    // Derived from the body text: only the code 5 rows contain that digit. The row with code "0"
    // as text fails too, but must not write the errorCode=5 line, so the log is checked for
    // absence as well as presence. A new row with a 5 elsewhere in its body would upset this.
    const bool refused = body.contains("5");
    QCOMPARE(m_log.sinceMark().contains(QStringLiteral("was error,errorCode=5 result=")
                                        + QString::fromUtf8(body)),
             refused);
}

// Success and failure share one signal here, so the data tells them apart. A failure leaves all
// six fields empty, session id included. Code 0 without data still carries "as-7", which comes
// from the request.
void TestProfileLabels::userSource_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("source");

    const QStringList none { "", "", "", "", "", "" };
    // The reply lists its fields in the reverse of sourceRow's order, so a reader that went by
    // position instead of by name would fail.
    QTest::newRow("in order") << QByteArray(
        R"({"code":0,"data":{"workGroupName":"W","fromUrl":"https://x.test/?a=1",
               "systemName":"Linux","userAddress":"上海","userIp":"10.0.0.1"}})")
                              << QStringList {
                                     "as-7", "10.0.0.1", "上海", "Linux", "https://x.test/?a=1", "W"
                                 };
    QTest::newRow("no data") << QByteArray(R"({"code":0})")
                             << QStringList { "as-7", "", "", "", "", "" };
    QTest::newRow("non-zero code")
        << QByteArray(R"({"code":1,"data":{"userIp":"10.0.0.1"}})") << none;
    QTest::newRow("data an array") << QByteArray(R"({"code":0,"data":[]})") << none;
    QTest::newRow("not JSON") << QByteArray("oops") << none;
}

void TestProfileLabels::userSource()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, source);
    LabelRun run(new HttpProfileFun);
    runOnce(run, QStringLiteral("source"), FakeReply::json(body));
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_UserResourceData" });
    QCOMPARE(sourceRow(run.signals_.first(QStringLiteral("signal_UserResourceData"))
                           .at(0)
                           .value<UserResourceData>()),
             source);
}

void TestProfileLabels::userSourceErrorLine()
{
    const QString url = getUrlCenterAgentGetUserSource();
    // Queued ahead of the standing reply that runOnce sets, so the first request gets the 500 and
    // the second gets code 0. Hence two requests but a single signal, with the failed attempt
    // visible only in the log.
    m_environment.service().queueReply(QUrl(url).host(), QUrl(url).path(),
                                       FakeReply().setStatus(500).setBody("busy"));
    LabelRun run(new HttpProfileFun);
    runOnce(run, QStringLiteral("source"), FakeReply::json(R"({"code":0})"));
    QCOMPARE(requestsTo(url).size(), 2);
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_UserResourceData" });
    QVERIFY(m_log.sinceMark().contains(
        QStringLiteral("http：slot_getUserResourceFinished error,errorCode=500 result=busy")));
}

// Each operation reports an expired login through its usual failure signal; the user source has
// none and uses its one data signal.
void TestProfileLabels::loginExpired_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("signal");

    QTest::newRow("labels") << "labels"
                            << "signal_getUserLabelsFail";
    QTest::newRow("add") << "add0"
                         << "signal_addUserLabelsFail";
    QTest::newRow("delete") << "delete"
                            << "signal_deleteLabelFail";
    QTest::newRow("confirm") << "confirm"
                             << "signal_confirmLabelFail";
    QTest::newRow("user source") << "source"
                                 << "signal_UserResourceData";
}

void TestProfileLabels::loginExpired()
{
    QFETCH(QString, operation);
    QFETCH(QString, signal);
    LabelRun run(new HttpProfileFun);
    runOnce(run, operation, FakeReply().setStatus(480));
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    // Unlike the 500 above, status 480 is not tried again: one request and one monitor sample.
    QCOMPARE(requestsTo(labelUrl(operation)).size(), 1);
    QVERIFY(m_log.sinceMark().contains(QStringLiteral("CPassportLoginServer::UserOverdue")));
    // Samples may still be on their way when the client has gone, so they are counted only once
    // the monitor is idle.
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("480"));
}

void TestProfileLabels::timeOuts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("signal");

    QTest::newRow("labels") << "labels"
                            << "signal_getUserLabelsFail";
    QTest::newRow("user source") << "source"
                                 << "signal_UserResourceData";
}

void TestProfileLabels::timeOuts()
{
    QFETCH(QString, operation);
    QFETCH(QString, signal);
    LabelRun run(new HttpProfileFun);
    // Raises the session's own limit to twenty times the client's kTimeoutMs, so that the client's
    // limit is the one reached first. It must be set before the request starts, and it relies on
    // the session being a child of the client.
    run.client->findChild<CHttpSession *>()->setTimeout(20 * HttpProfileFun::kTimeoutMs);
    runOnce(run, operation, FakeReply::stall());
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    // A stalled request is tried four times in all, the first attempt and three repeats, before
    // the single failure signal is emitted.
    QCOMPARE(requestsTo(labelUrl(operation)).size(), 4);
    if (operation == QLatin1String("source"))
        QCOMPARE(sourceRow(run.signals_.first(signal).at(0).value<UserResourceData>()),
                 (QStringList { "", "", "", "", "", "" }));
    WAIT_VERIFY(m_monitor.idle());
    int timeOuts = 0;
    // Each comparison adds 1 or 0, so the sum is the number of samples with error code 103. Four
    // are expected, one for each stalled attempt.
    for (const MonitorWatch::Sample &sample : m_monitor.samples())
        timeOuts += sample.errorCode == QLatin1String("103");
    QCOMPARE(timeOuts, 4);
}

TOVANE_TEST_MAIN(TestProfileLabels, QCoreApplication)
#include "tst_profile_labels.moc"
