// The special-attention client against the service stand-in: what each
// operation sends and logs, what it reads, the receipt's repeated sends, and
// one result per call whatever the service does, a time-out included.
#include "attention/httpconernoperation.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "httptestkit.h"
#include "testmain.h"

#include <QPointer>

#include <functional>

using namespace HttpTestKit;
using AttentionStart = std::function<void(HttpConernOperation *)>;
// QTest::addColumn and QFETCH pass values through QVariant, so the function type has to be a
// declared metatype. The macro specialises a Qt template and must stay at global scope, outside
// the unnamed namespace below.
Q_DECLARE_METATYPE(AttentionStart)

namespace {

// Data rows carry these values as plain int, so the "operation" column needs no metatype of its
// own.
enum AttentionOperation {
    Operate,
    PeopleList,
    MessageList,
    AttentionReceipt,
    AttentionDelete,
    TopSessions
};

// Called from the test bodies, not from the _data functions, so each address is read after init()
// has set the environment type.
QUrl attentionUrl(int operation)
{
    switch (operation) {
    case Operate:
        return QUrl(getUrlCenterAttentionAttentionPeople());
    case PeopleList:
        return QUrl(getUrlCenterAttentionQueryAttentionPeople());
    case MessageList:
        return QUrl(getUrlCenterAttentionQueryAttentionMessage());
    case AttentionReceipt:
        return QUrl(getUrlCenterAttentionAttentionSessionReceipt());
    case AttentionDelete:
        return QUrl(getUrlCenterAttentionDeleteAttentionMessage());
    // TopSessions is served by the default branch. A new enumerator needs its own case, or its
    // test would quietly watch the top sessions route.
    default:
        return QUrl(getUrlCenterAttentionTopSessions());
    }
}

// Every result signal of one client as one list of calls: the signal's name
// and its arguments (references read at once).
class AttentionResults : public QObject
{
public:
    // The receiver object is only the context of the connections, so no slots and no Q_OBJECT are
    // needed. Several signals pass non-const references. The lambdas copy them into QVariants
    // while the signal is still being delivered, so a recorded call stays valid after the client
    // is gone.
    explicit AttentionResults(HttpConernOperation *client)
    {
        connect(client, &HttpConernOperation::signal_operateConcernPeopleFinished, this,
                [this](bool ok, QStringList &ids, int type) {
                    add("operate", { ok, ids, type });
                });
        connect(client, &HttpConernOperation::signal_queryConcernPeopleListFinished, this,
                [this](bool ok, QStringList &ids, QString &version) {
                    add("people", { ok, ids, version });
                });
        // A list of a custom type has no implicit QVariant conversion, hence fromValue(). The
        // tests unpack it again with qvariant_cast instead of comparing the whole argument list.
        connect(client, &HttpConernOperation::signal_queryConcernMessageListFinished, this,
                [this](bool ok, QList<ConcernMessageData> &messages) {
                    add("messages", { ok, QVariant::fromValue(messages) });
                });
        connect(client, &HttpConernOperation::signal_deleteConcernMessageFinished, this,
                [this](bool ok, QString &sessionSeq) { add("delete", { ok, sessionSeq }); });
        connect(client, &HttpConernOperation::signal_queryConcernTopSessionsFinished, this,
                [this](bool ok, QStringList at, QStringList attention) {
                    add("top", { ok, at, attention });
                });
    }
    // Kept in order of arrival. A signal emitted twice gives two entries, which run() reports as a
    // failure.
    QList<QPair<QString, QVariantList>> calls;

private:
    void add(const char *name, const QVariantList &arguments)
    {
        calls.append({ QString::fromLatin1(name), arguments });
    }
};

} // namespace

// The table-driven tests follow one path: the row supplies a reply or a start function, the test
// sets the reply on the service for the operation's route, run() drives one client to its end, and
// the test then compares the recorded results, the logged requests or both. The environment, its
// service and the log file are shared by all slots, so init() clears the service before each row.
class TestAttentionClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void peopleList_data();
    void peopleList();
    void messageList();
    void topSessions_data();
    void topSessions();
    void failures_data();
    void failures();
    void receipt_data();
    void receipt();
    void timeouts_data();
    void timeouts();
    // Must stay the last slot. Qt Test runs slots in declaration order, and this one looks for log
    // lines that the earlier tests caused.
    void entryLogLines();

private:
    // One call to its end: its results (one expected, none for a receipt)
    // and the requests it sent.
    QList<QPair<QString, QVariantList>> run(int operation, const AttentionStart &start,
                                            bool lengthen = false);

    Environment m_environment;
    QString m_logPath;
};

// Runs once before all tests. If the environment does not start, the failed check makes Qt Test
// skip the test functions. The log is started here, ahead of the first client, so that
// entryLogLines() can find what every later call wrote.
void TestAttentionClient::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

// Runs before each data row, not just each function. Many rows share one route, so without
// clearLog() the checks for exactly one request would count those of earlier rows, and without
// clearReplies() a row could be answered by an earlier reply.
void TestAttentionClient::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
}

// Runs even when a row stops early at a failed check, so a gated reply that timeouts() did not get
// to release is not left held for the next row.
void TestAttentionClient::cleanup()
{
    m_environment.service().releaseGate();
}

// Creates a client, records its signals, starts one operation and waits for the client to go away.
// Nothing here deletes the client: it has to end its own life once the call is over, and the wait
// fails if it does not. The returned list is a copy, independent of the client and the recorder.
QList<QPair<QString, QVariantList>>
TestAttentionClient::run(int operation, const AttentionStart &start, bool lengthen)
{
    QPointer<HttpConernOperation> client = new HttpConernOperation;
    // Raises the session's own timeout far up, so that it is not what ends a held call. The
    // session must already be a child of the client after construction, since findChild() returns
    // null when there is none.
    if (lengthen)
        client->findChild<CHttpSession *>()->setTimeout(600000);
    // The recorder and the watch are attached before start(), so a result emitted during the call
    // itself is not missed.
    AttentionResults results(client);
    const ClientWatch watch(client);
    start(client);
    // QTest-style checks leave the enclosing function with a bare return, which does not compile
    // in a function that returns a value. Each is therefore wrapped in a lambda called at once. A
    // failure is recorded but leaves only the lambda, so run() still goes on.
    [&] { WAIT_VERIFY(watch.allGone()); }();
    // Waits for the network replies as well, so none of them is alive when the next row begins.
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    // A receipt reports nothing to its caller, so here the correct outcome is no signal at all.
    // Every other operation must give exactly one.
    if (operation != AttentionReceipt)
        [&] { QCOMPARE(results.calls.size(), 1); }();
    else
        [&] { QVERIFY(results.calls.isEmpty()); }();
    return results.calls;
}

// Each row pairs a call with the exact bytes of its form body and with the signal arguments
// expected for a bare {"code":0} reply.
void TestAttentionClient::bodies_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AttentionStart>("start");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantList>("result");

    // The ids are joined with a comma and then encoded as one value, so "a" and "b" become a%2Cb.
    // The result hands back the ids and the type that were passed in.
    QTest::newRow("operate") << int(Operate) << AttentionStart([](HttpConernOperation *c) {
        c->operateConcernPeople({ "a", "b" }, 1);
    }) << QByteArray("userIds=a%2Cb&type=1")
                             << QVariantList { true, QStringList { "a", "b" }, 1 };
    // A success without "data" yields an empty list and version "0", not the "17" that was sent.
    // Failed calls, in contrast, hand the sent version back.
    QTest::newRow("people list") << int(PeopleList) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernPeopleList("17");
    }) << QByteArray("version=17")
                                 << QVariantList { true, QStringList(), QStringLiteral("0") };
    // The space must become %20, not a plus sign, and the ampersand %26, or it would start a new
    // form field.
    QTest::newRow("people list, version encoded")
        << int(PeopleList)
        << AttentionStart([](HttpConernOperation *c) { c->queryConcernPeopleList("1 7&x"); })
        << QByteArray("version=1%207%26x")
        << QVariantList { true, QStringList(), QStringLiteral("0") };
    // The start time does not fit in 32 bits, so this row also catches a narrowing on the way to
    // the body.
    QTest::newRow("message list") << int(MessageList) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernMessageList(1700000000123, 20);
    }) << QByteArray("startTime=1700000000123&pageSize=20")
                                  << QVariantList { true };
    QTest::newRow("receipt") << int(AttentionReceipt) << AttentionStart([](HttpConernOperation *c) {
        c->sendConcernMessageList("s1,s 2");
    }) << QByteArray("sessionId=s1%2Cs%202&source=pc")
                             << QVariantList();
    // With type 3 the message text is sent and handed back decoded. The next row passes the same
    // text with type 1: there msg is left out of the body and the result carries an empty string.
    QTest::newRow("delete a message")
        << int(AttentionDelete)
        << AttentionStart([](HttpConernOperation *c) { c->deleteConcernMsg(3, "a b"); })
        << QByteArray("type=3&msg=a%20b") << QVariantList { true, QStringLiteral("a b") };
    QTest::newRow("delete all") << int(AttentionDelete)
                                << AttentionStart([](HttpConernOperation *c) {
                                       c->deleteConcernMsg(1, "a b");
                                   })
                                << QByteArray("type=1") << QVariantList { true, QString() };
    // An operation without parameters is still a POST, with an empty body.
    QTest::newRow("top sessions") << int(TopSessions) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernTopSessions();
    }) << QByteArray() << QVariantList { true, QStringList(), QStringList() };
}

void TestAttentionClient::bodies()
{
    QFETCH(int, operation);
    QFETCH(AttentionStart, start);
    QFETCH(QByteArray, body);
    QFETCH(QVariantList, result);

    const QUrl route = attentionUrl(operation);
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(R"({"code":0})"));
    const auto calls = run(operation, start);
    const QList<FakeRequest> requests
        = m_environment.service().requests(route.host(), route.path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // The message list is unpacked by hand because its second argument is a custom type; its row
    // lists only the success flag. A receipt has no recorded call, so calls.at(0) must not be
    // reached for it.
    if (operation == MessageList) {
        QCOMPARE(calls.at(0).second.at(0).toBool(), true);
        QVERIFY(qvariant_cast<QList<ConcernMessageData>>(calls.at(0).second.at(1)).isEmpty());
    } else if (operation != AttentionReceipt) {
        QCOMPARE(calls.at(0).second, result);
    }
}

// Every row is asked with version "17", so the version in the result shows whether the reply's own
// was taken over or the sent one kept.
void TestAttentionClient::peopleList_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariantList>("result");

    // The version is a JSON number beyond 32 bits and must come out as plain digits, with no
    // exponent or rounding.
    QTest::newRow("list") << QByteArray(
        R"({"code":0,"data":{"version":12345678901234,"userIdList":["u1","u2"]}})")
                          << QVariantList { true, QStringList { "u1", "u2" },
                                            QStringLiteral("12345678901234") };
    // Code 10001 counts as a success with nothing new: the list is empty and the sent "17" is
    // kept, although the reply names version 5.
    QTest::newRow("unchanged") << QByteArray(R"({"code":10001,"data":{"version":5}})")
                               << QVariantList { true, QStringList(), QStringLiteral("17") };
    QTest::newRow("refused") << QByteArray(R"({"code":2})")
                             << QVariantList { false, QStringList(), QStringLiteral("17") };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << QByteArray(R"({"data":{"version":6,"userIdList":["u3"]}})")
                             << QVariantList { true, QStringList { "u3" }, QStringLiteral("6") };
    // Whole numbers are accepted as ids and turned into decimal text. The rows below show the
    // limit: an object or a fraction such as 1.5 fails the whole reply.
    QTest::newRow("ids as numbers")
        << QByteArray(R"({"code":0,"data":{"version":5,"userIdList":[1,"u2",12345678901234]}})")
        << QVariantList { true, QStringList { "1", "u2", "12345678901234" },
                          QStringLiteral("5") };
    QTest::newRow("id an object")
        << QByteArray(R"({"code":0,"data":{"version":5,"userIdList":[{}]}})")
        << QVariantList { false, QStringList(), QStringLiteral("17") };
    QTest::newRow("id a fraction")
        << QByteArray(R"({"code":0,"data":{"version":5,"userIdList":[1.5]}})")
        << QVariantList { false, QStringList(), QStringLiteral("17") };
    // The leniency does not extend to the version, which must be a number. The valid id "u" is
    // dropped with the rest of the reply.
    QTest::newRow("version not a number")
        << QByteArray(R"({"code":0,"data":{"version":"5","userIdList":["u"]}})")
        << QVariantList { false, QStringList(), QStringLiteral("17") };
}

void TestAttentionClient::peopleList()
{
    QFETCH(QByteArray, reply);
    QFETCH(QVariantList, result);
    const QUrl route = attentionUrl(PeopleList);
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(reply));
    const auto calls
        = run(PeopleList, [](HttpConernOperation *c) { c->queryConcernPeopleList("17"); });
    QCOMPARE(calls.at(0).second, result);
}

void TestAttentionClient::messageList()
{
    const QUrl route = attentionUrl(MessageList);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: parsed through one, it would come
    // out as 9007199254740992. The second entry swaps types, with numbers in userId and subType.
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(R"({"code":0,
        "data":[{"userId":"u1","sessionId":"s1","seq":9007199254740993,"timeStamp":1700000000123,
                 "body":"hi","read":1,"top":0,"subType":"text","burnAfterRead":true},
                {"userId":7,"sessionId":"s2","seq":2,"timeStamp":3,"body":"yo","read":0,
                 "top":1,"subType":5,"burnAfterRead":false}]})"));
    const auto calls
        = run(MessageList, [](HttpConernOperation *c) { c->queryConcernMessageList(0, 20); });
    QCOMPARE(calls.at(0).second.at(0).toBool(), true);
    const auto messages = qvariant_cast<QList<ConcernMessageData>>(calls.at(0).second.at(1));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).userId, QStringLiteral("u1"));
    QCOMPARE(messages.at(0).sessionId, QStringLiteral("s1"));
    QCOMPARE(messages.at(0).seq, Q_INT64_C(9007199254740993));
    QCOMPARE(messages.at(0).timeStamp, Q_INT64_C(1700000000123));
    QCOMPARE(messages.at(0).body, QStringLiteral("hi"));
    // read and top arrive as numbers but are text members, so the expected values are strings.
    QCOMPARE(messages.at(0).read, QStringLiteral("1"));
    QCOMPARE(messages.at(0).top, QStringLiteral("0"));
    QCOMPARE(messages.at(0).subType, QStringLiteral("text"));
    QVERIFY(messages.at(0).burnAfterRead);
    // Numbers in text members become their decimal text.
    QCOMPARE(messages.at(1).userId, QStringLiteral("7"));
    QCOMPARE(messages.at(1).subType, QStringLiteral("5"));
    QVERIFY(!messages.at(1).burnAfterRead);
}

void TestAttentionClient::topSessions_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariantList>("result");

    QTest::newRow("both lists")
        << QByteArray(R"({"code":0,"data":{"at":["s1","s2"],"attention":["s3"]}})")
        << QVariantList { true, QStringList { "s1", "s2" }, QStringList { "s3" } };
    QTest::newRow("no data") << QByteArray(R"({"code":0})")
                             << QVariantList { true, QStringList(), QStringList() };
    // A "data" that is no object lists no session: still a success.
    QTest::newRow("data an array") << QByteArray(R"({"code":0,"data":["s1"]})")
                                   << QVariantList { true, QStringList(), QStringList() };
    QTest::newRow("data a text") << QByteArray(R"({"code":0,"data":"s1"})")
                                 << QVariantList { true, QStringList(), QStringList() };
    // Session ids follow the same rule as user ids, and the large value again shows that no digit
    // is lost through a double.
    QTest::newRow("sessions as numbers")
        << QByteArray(R"({"code":0,"data":{"at":[7,"s2"],"attention":[9007199254740993]}})")
        << QVariantList { true, QStringList { "7", "s2" }, QStringList { "9007199254740993" } };
    // One unusable entry fails the whole reply: the good "s1" before it is not reported either.
    QTest::newRow("entry not a text") << QByteArray(R"({"code":0,"data":{"at":["s1",{}]}})")
                                      << QVariantList { false, QStringList(), QStringList() };
}

void TestAttentionClient::topSessions()
{
    QFETCH(QByteArray, reply);
    QFETCH(QVariantList, result);
    const QUrl route = attentionUrl(TopSessions);
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(reply));
    const auto calls
        = run(TopSessions, [](HttpConernOperation *c) { c->queryConcernTopSessions(); });
    QCOMPARE(calls.at(0).second, result);
}

// Rows cover refusals, HTTP errors, broken transfers and wrongly typed JSON. In each the arguments
// that were passed in come back with a false flag, apart from the type in the first row.
void TestAttentionClient::failures_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AttentionStart>("start");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QVariantList>("result");

    const AttentionStart operate = [](HttpConernOperation *c) {
        c->operateConcernPeople({ "a", "b" }, 1);
    };
    const AttentionStart remove = [](HttpConernOperation *c) { c->deleteConcernMsg(3, "m"); };
    const AttentionStart messages
        = [](HttpConernOperation *c) { c->queryConcernMessageList(0, 20); };
    // A refusal by code changes the type in the result: 1 was sent and 3 comes back. The two HTTP
    // error rows below keep the 1, so callers can see different values for the two kinds of
    // failure.
    QTest::newRow("operate refused") << int(Operate) << operate
                                     << FakeReply::json(R"({"code":1})")
                                     << QVariantList { false, QStringList { "a", "b" }, 3 };
    QTest::newRow("operate 500") << int(Operate) << operate << FakeReply().setStatus(500)
                                 << QVariantList { false, QStringList { "a", "b" }, 1 };
    QTest::newRow("operate 480") << int(Operate) << operate << FakeReply().setStatus(480)
                                 << QVariantList { false, QStringList { "a", "b" }, 1 };
    QTest::newRow("delete, empty body") << int(AttentionDelete) << remove << FakeReply()
                                        << QVariantList { false, QStringLiteral("m") };
    // The code must be a JSON number: the text "0" is not read as success.
    QTest::newRow("delete, text code")
        << int(AttentionDelete) << remove << FakeReply::json(R"({"code":"0"})")
        << QVariantList { false, QStringLiteral("m") };
    // The body given would be a success if it arrived whole, so the false result comes from the
    // broken transfer alone.
    QTest::newRow("delete cut short")
        << int(AttentionDelete) << remove << FakeReply::truncated(R"({"code":0})")
        << QVariantList { false, QStringLiteral("m") };
    // Stricter than top sessions, where a "data" of the wrong type still counts as an empty
    // success.
    QTest::newRow("messages, data not an array") << int(MessageList) << messages
                                                 << FakeReply::json(R"({"code":0,"data":{}})")
                                                 << QVariantList { false };
    // Text members accept numbers, but a numeric member does not accept text: "1" as seq fails the
    // whole list.
    QTest::newRow("messages, seq a text")
        << int(MessageList) << messages
        << FakeReply::json(R"({"code":0,"data":[{"seq":"1"}]})") << QVariantList { false };
}

void TestAttentionClient::failures()
{
    QFETCH(int, operation);
    QFETCH(AttentionStart, start);
    QFETCH(FakeReply, reply);
    QFETCH(QVariantList, result);
    const QUrl route = attentionUrl(operation);
    m_environment.service().setReply(route.host(), route.path(), reply);
    const auto calls = run(operation, start);
    if (operation == MessageList) {
        QCOMPARE(calls.at(0).second.at(0).toBool(), false);
        QVERIFY(qvariant_cast<QList<ConcernMessageData>>(calls.at(0).second.at(1)).isEmpty());
    } else {
        QCOMPARE(calls.at(0).second, result);
    }
    // None of these operations repeats a failed request; only the receipt does.
    QCOMPARE(m_environment.service().requests(route.host(), route.path()).size(), 1);
}

// "sends" is the total number of requests, the first included. Only a readable refusal is
// repeated, up to three sends. Success, an HTTP error, a cut-off transfer, an empty body and a
// body that is not JSON all end after one.
void TestAttentionClient::receipt_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("sends");
    QTest::newRow("refused three times") << FakeReply::json(R"({"code":1})") << 3;
    QTest::newRow("accepted") << FakeReply::json(R"({"code":0})") << 1;
    QTest::newRow("500") << FakeReply().setStatus(500) << 1;
    // Whole, this body would be a refusal and be sent three times. A single send shows that a
    // cut-off reply is not taken for one.
    QTest::newRow("cut short") << FakeReply::truncated(R"({"code":1})") << 1;
    QTest::newRow("empty body") << FakeReply() << 1;
    QTest::newRow("not JSON") << FakeReply().setBody("x") << 1;
}

void TestAttentionClient::receipt()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, sends);
    const QUrl route = attentionUrl(AttentionReceipt);
    m_environment.service().setReply(route.host(), route.path(), reply);
    run(AttentionReceipt, [](HttpConernOperation *c) { c->sendConcernMessageList("s1"); });
    const QList<FakeRequest> requests
        = m_environment.service().requests(route.host(), route.path());
    // run() returns only after the client is gone, so no further repeat can still be pending when
    // the requests are counted.
    QCOMPARE(requests.size(), sends);
    // Each repeat must carry the same body as the first send.
    for (const FakeRequest &request : requests)
        QCOMPARE(request.body, QByteArray("sessionId=s1&source=pc"));
}

// The expected results show that a timed-out call still reports once, with false and its own
// arguments: type 2 and version "9" come back as they were passed.
void TestAttentionClient::timeouts_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<AttentionStart>("start");
    QTest::addColumn<QVariantList>("result");

    QTest::newRow("operate") << int(Operate) << AttentionStart([](HttpConernOperation *c) {
        c->operateConcernPeople({ "a" }, 2);
    }) << QVariantList { false, QStringList { "a" }, 2 };
    QTest::newRow("people list") << int(PeopleList) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernPeopleList("9");
    }) << QVariantList { false, QStringList(), QStringLiteral("9") };
    QTest::newRow("message list") << int(MessageList) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernMessageList(0, 5);
    }) << QVariantList { false };
    QTest::newRow("receipt") << int(AttentionReceipt) << AttentionStart([](HttpConernOperation *c) {
        c->sendConcernMessageList("s");
    }) << QVariantList();
    QTest::newRow("delete") << int(AttentionDelete) << AttentionStart([](HttpConernOperation *c) {
        c->deleteConcernMsg(3, "m");
    }) << QVariantList { false, QStringLiteral("m") };
    QTest::newRow("top sessions") << int(TopSessions) << AttentionStart([](HttpConernOperation *c) {
        c->queryConcernTopSessions();
    }) << QVariantList { false, QStringList(), QStringList() };
}

void TestAttentionClient::timeouts()
{
    QFETCH(int, operation);
    QFETCH(AttentionStart, start);
    QFETCH(QVariantList, result);
    const QUrl route = attentionUrl(operation);
    // The held reply is a success on purpose: a false result can then only come from the client
    // giving up, not from reading the reply.
    m_environment.service().setReply(route.host(), route.path(),
                                     FakeReply::json(R"({"code":0})").setGated());
    const auto calls = run(operation, start, true);
    // The reply, released afterwards, reaches no one.
    m_environment.service().releaseGate();
    // Waits until the held request has finished, so the count below is taken after the late reply
    // has been dealt with. It must stay at one, for the receipt too: a time-out leads to no
    // repeat.
    WAIT_VERIFY(m_environment.service().requests(route.host(), route.path()).first().isFinished());
    QCOMPARE(m_environment.service().requests(route.host(), route.path()).size(), 1);
    if (operation == MessageList)
        QCOMPARE(calls.at(0).second.at(0).toBool(), false);
    else if (operation != AttentionReceipt)
        QCOMPARE(calls.at(0).second, result);
}

// Checks the log written by the whole run, so it fails when started on its own. The expected
// arguments are those of particular rows: "a,b nType:1" and "s1,s 2", for example, come from
// bodies_data(), so changing those rows means changing these lines.
void TestAttentionClient::entryLogLines()
{
    const QStringList lines = finishLog(m_logPath);
    // Each text is searched as a case-sensitive substring, so anything the log puts before it does
    // not matter, but spacing and punctuation do: the delete line has "nType3" without a colon.
    // One matching line is enough.
    for (const char *expected :
         { "Entry HttpConernOperation::operateConcernPeople,strJids:a,b nType:1",
           "Entry HttpConernOperation::queryConcernPeopleList",
           "Entry HttpConernOperation::queryConcernMessageList,nPageNo:1700000000123 nPageSize:20",
           "Entry HttpConernOperation::sendConcernMessageList,strSessionSeqIds:s1,s 2",
           "Entry HttpConernOperation::deleteConcernMsg,strSessionSeqId:a b nType3",
           "Entry HttpConernOperation::queryConcernTopSessions",
           "slot_queryConcernPeopleListFinished,httpStatusCode=200",
           "enter fun slot_ReplyTimeOut operateType = 5" })
        QVERIFY2(!lines.filter(QString::fromUtf8(expected)).isEmpty(), expected);
}

// The tests need an event loop for signals and network replies but no GUI, hence QCoreApplication.
// The .moc include that follows is required because a Q_OBJECT class is defined in a .cpp file.
TOVANE_TEST_MAIN(TestAttentionClient, QCoreApplication)
#include "tst_attention_client.moc"
