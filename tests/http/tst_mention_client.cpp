// The mention client against the service stand-in: its bodies, the keys of
// the mention list, the receipt's repeated sends, and one result per call.
#include "attention/httpatme.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "httptestkit.h"
#include "testmain.h"

#include <QPointer>

#include <functional>

using namespace HttpTestKit;
using MentionStart = std::function<void(HttpAtMe *)>;
// Lets the table columns carry the callables, since Qt Test stores row data by meta type. The
// macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(MentionStart)

namespace {

// Rows store these as int, which needs no meta type declaration of its own.
enum MentionOperation { Query, MentionReceipt, MentionRemove };

// Gives the address that a test scripts and later inspects. The default branch serves
// MentionRemove, so a new operation needs its own case or it would silently get the remove
// address.
QUrl mentionUrl(int operation)
{
    switch (operation) {
    case Query:
        return QUrl(getUrlCenterAtQueryAtMessage());
    case MentionReceipt:
        return QUrl(getUrlCenterAtAtSessionReceipt());
    default:
        return QUrl(getUrlCenterAtRemoveAtMessage());
    }
}

} // namespace

class TestMentionClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void mentions();
    void failures_data();
    void failures();
    void receipt_data();
    void receipt();
    void timeouts_data();
    void timeouts();

private:
    // One call to its end: every result it gave, as (signal, arguments).
    QList<QPair<QString, QVariantList>> run(const MentionStart &start, bool lengthen = false);

    Environment m_environment;
};

void TestMentionClient::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

// Runs before each row. Clearing the request log matters because the tests count requests: those
// of an earlier row would add to the number of sends.
void TestMentionClient::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
}

// Runs after a failed check too, so a reply held by timeouts() is released even if that test stops
// before its own release.
void TestMentionClient::cleanup()
{
    m_environment.service().releaseGate();
}

// Starts one call on a fresh client and returns once the client is gone, so the list is final. The
// end is told by the client's going and not by a signal, because a receipt gives none.
QList<QPair<QString, QVariantList>> TestMentionClient::run(const MentionStart &start, bool lengthen)
{
    QPointer<HttpAtMe> client = new HttpAtMe;
    // Moves the session's own time-out far away, so a held reply has to be given up by some other
    // limit. This relies on the session being a child of the client as soon as it is constructed.
    if (lengthen)
        client->findChild<CHttpSession *>()->setTimeout(600000);
    QList<QPair<QString, QVariantList>> calls;
    // The arguments are non-const references, which a queued connection could not carry. They are
    // copied into variants during the call, so nothing refers to the client's data afterwards.
    QObject::connect(client, &HttpAtMe::signal_queryAtMeMessageListFinished, client,
                     [&calls](bool ok, QList<ConcernMessageData> &messages) {
                         calls.append({ "list", { ok, QVariant::fromValue(messages) } });
                     });
    QObject::connect(client, &HttpAtMe::signal_deleteAtMeMessageFinished, client,
                     [&calls](bool ok, QString &session) {
                         calls.append({ "remove", { ok, session } });
                     });
    // Set up before the start, so a client that finished within the call itself would be seen as
    // well.
    const ClientWatch watch(client);
    start(client);
    // The wait sits in a void lambda because run() returns a value and a check macro may leave
    // with a bare return.
    [&] { WAIT_VERIFY(watch.allGone()); }();
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    return calls;
}

// The result column is compared for removals only; the list rows check just the success flag, and
// a receipt has no result.
void TestMentionClient::bodies_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<MentionStart>("start");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("result");

    // The start time does not fit into 32 bits, so a narrowed argument would show in the body.
    QTest::newRow("list") << int(
        Query) << MentionStart([](HttpAtMe *c) { c->queryAtMeMessageList(1700000000123, 30); })
                          << QByteArray("startTime=1700000000123&pageSize=30") << QVariantList();
    QTest::newRow("receipt") << int(MentionReceipt)
                             << MentionStart([](HttpAtMe *c) { c->sendAtMeMessageList("s1,s2"); })
                             << QByteArray("sessionId=s1%2Cs2&source=pc") << QVariantList();
    // The body has the at sign as %40 and the space as %20, not as a plus, while the signal hands
    // the session back unencoded.
    QTest::newRow("remove one session")
        << int(MentionRemove) << MentionStart([](HttpAtMe *c) { c->deleteAtMeMessage(1, "g@x y"); })
        << QByteArray("type=1&sessionId=g%40x%20y") << QVariantList { true, "g@x y" };
    // With type 2 the session plays no part: "g" is missing from the body, and the signal carries
    // an empty string.
    QTest::newRow("remove all") << int(MentionRemove)
                                << MentionStart([](HttpAtMe *c) { c->deleteAtMeMessage(2, "g"); })
                                << QByteArray("type=2") << QVariantList { true, QString() };
}

void TestMentionClient::bodies()
{
    QFETCH(int, operation);
    QFETCH(MentionStart, start);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, result);
    const QUrl route = mentionUrl(operation);
    // The reply has no data key, and the list call must still succeed with it.
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(R"({"code":0})"));
    const auto calls = run(start);
    const QList<FakeRequest> requests
        = m_environment.service().requests(route.host(), route.path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(calls.size(), operation == MentionReceipt ? 0 : 1);
    if (operation == MentionRemove)
        QCOMPARE(calls.at(0).second, result);
    if (operation == Query)
        QCOMPARE(calls.at(0).second.at(0).toBool(), true);
}

void TestMentionClient::mentions()
{
    const QUrl route = mentionUrl(Query);
    // The first entry has both creator and userId, with different values, to show which one is
    // read. Its top is a number that must come out as text.
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(R"({"code":0,
        "data":[{"creator":"u1","userId":"not-this","sessionId":"s1","seq":41,
                 "timestamp":1700000000123,"body":"@me","read":0,"top":1,"subType":"text",
                 "burnAfterRead":true},
                {"creator":"u2","sessionId":"s2","seq":42,"timeStamp":99,"body":"b"}]})"));
    const auto calls = run([](HttpAtMe *c) { c->queryAtMeMessageList(0, 20); });
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).second.at(0).toBool(), true);
    const auto messages = qvariant_cast<QList<ConcernMessageData>>(calls.at(0).second.at(1));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).userId, QStringLiteral("u1"));
    QCOMPARE(messages.at(0).timeStamp, Q_INT64_C(1700000000123));
    QCOMPARE(messages.at(0).seq, Q_INT64_C(41));
    QCOMPARE(messages.at(0).top, QStringLiteral("1"));
    // Whatever the reply says: a mention is never burnt after reading.
    QVERIFY(!messages.at(0).burnAfterRead);
    // "timeStamp" is the attention list's key, not this one's.
    QCOMPARE(messages.at(1).timeStamp, Q_INT64_C(0));

    // The service may leave the code out: it reads as 0.
    const QUrl removeRoute = mentionUrl(MentionRemove);
    m_environment.service().setReply(removeRoute.host(), removeRoute.path(),
                                     FakeReply::json(R"({"data":null})"));
    const auto removed = run([](HttpAtMe *c) { c->deleteAtMeMessage(1, "s"); });
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).second, (QVariantList { true, QStringLiteral("s") }));
}

// The signal column holds the name that run() records; failures() also picks the route by it. A
// row's second value is the argument expected after the false flag.
void TestMentionClient::failures_data()
{
    QTest::addColumn<MentionStart>("start");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariant>("second");

    const MentionStart list = [](HttpAtMe *c) { c->queryAtMeMessageList(0, 20); };
    const MentionStart remove = [](HttpAtMe *c) { c->deleteAtMeMessage(1, "s"); };
    const QVariant none = QVariant::fromValue(QList<ConcernMessageData>());
    QTest::newRow("list refused") << list << FakeReply::json(R"({"code":3})") << "list" << none;
    QTest::newRow("list 480") << list << FakeReply().setStatus(480) << "list" << none;
    QTest::newRow("list empty body") << list << FakeReply() << "list" << none;
    // Data of the wrong type fails the call even though the code is 0, unlike data that is
    // missing.
    QTest::newRow("list data not an array") << list << FakeReply::json(R"({"code":0,"data":1})")
                                            << "list" << none;
    // A failed removal still names the session it was asked to remove.
    QTest::newRow("remove 500") << remove << FakeReply().setStatus(500) << "remove"
                                << QVariant(QStringLiteral("s"));
    QTest::newRow("remove not JSON") << remove << FakeReply().setBody("x") << "remove"
                                     << QVariant(QStringLiteral("s"));
}

void TestMentionClient::failures()
{
    QFETCH(MentionStart, start);
    QFETCH(FakeReply, reply);
    QFETCH(QString, signal);
    QFETCH(QVariant, second);
    const QUrl route = mentionUrl(signal == QLatin1String("list") ? Query : MentionRemove);
    m_environment.service().setReply(route.host(), route.path(), reply);
    const auto calls = run(start);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).first, signal);
    QCOMPARE(calls.at(0).second.at(0).toBool(), false);
    // The list is unpacked and checked for being empty; the second column is compared for removals
    // only.
    if (signal == QLatin1String("list"))
        QVERIFY(qvariant_cast<QList<ConcernMessageData>>(calls.at(0).second.at(1)).isEmpty());
    else
        QCOMPARE(calls.at(0).second.at(1), second);
}

// Only a readable reply with a code other than 0 is answered by sending again, up to three sends
// in all. A 500 or a broken transfer ends the receipt after the first, even though the truncated
// body holds a refusing code.
void TestMentionClient::receipt_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("sends");
    QTest::newRow("refused three times") << FakeReply::json(R"({"code":1})") << 3;
    QTest::newRow("accepted") << FakeReply::json(R"({"code":0})") << 1;
    QTest::newRow("500") << FakeReply().setStatus(500) << 1;
    QTest::newRow("transfer failure") << FakeReply::truncated(R"({"code":1})") << 1;
}

void TestMentionClient::receipt()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, sends);
    const QUrl route = mentionUrl(MentionReceipt);
    m_environment.service().setReply(route.host(), route.path(), reply);
    // The client lives until its last send is done, so the count on the next line includes the
    // repeats.
    QVERIFY(run([](HttpAtMe *c) { c->sendAtMeMessageList("s1"); }).isEmpty());
    QCOMPARE(m_environment.service().requests(route.host(), route.path()).size(), sends);
}

void TestMentionClient::timeouts_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<MentionStart>("start");
    QTest::addColumn<int>("results");
    QTest::newRow("list") << int(Query)
                          << MentionStart([](HttpAtMe *c) { c->queryAtMeMessageList(0, 1); }) << 1;
    QTest::newRow("receipt") << int(MentionReceipt)
                             << MentionStart([](HttpAtMe *c) { c->sendAtMeMessageList("s"); }) << 0;
    QTest::newRow("remove") << int(MentionRemove)
                            << MentionStart([](HttpAtMe *c) { c->deleteAtMeMessage(1, "s"); }) << 1;
}

// The held reply would report success, so a result of false proves that the call ended without it.
// The release has to come after run(), or the reply would arrive in time.
void TestMentionClient::timeouts()
{
    QFETCH(int, operation);
    QFETCH(MentionStart, start);
    QFETCH(int, results);
    const QUrl route = mentionUrl(operation);
    m_environment.service().setReply(route.host(), route.path(),
                                     FakeReply::json(R"({"code":0})").setGated());
    const auto calls = run(start, true);
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_environment.service().requests(route.host(), route.path()).first().isFinished());
    QCOMPARE(calls.size(), results);
    // A receipt expects 0 results, and its list is empty, so calls.at(0) must not be touched.
    if (results) {
        QCOMPARE(calls.at(0).second.at(0).toBool(), false);
        if (operation == MentionRemove)
            QCOMPARE(calls.at(0).second.at(1).toString(), QStringLiteral("s"));
    }
}

TOVANE_TEST_MAIN(TestMentionClient, QCoreApplication)
#include "tst_mention_client.moc"
