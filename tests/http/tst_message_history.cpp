// The message-history client against the service stand-in: the fetch by
// sequence ranges, the deletes and the send-status checks, with their
// retries, time-outs and log lines.
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "message/httphistorymsg.h"
#include "message/serverhistoryreader.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;
using Ranges = QList<QPair<qint64, qint64>>;

Q_DECLARE_METATYPE(Ranges)

namespace {

// Ties one client to the two observers that outlive it. The client is not deleted here: the cases
// wait for it to delete itself, and the QPointer then turns null while signals_ and watch can
// still be read. Both observers are built from the raw pointer in the constructor, so they are in
// place before a case makes its first call.
struct HistoryRun
{
    explicit HistoryRun(HttpHistoryMsg *made)
        : client(made)
        , signals_(made)
        , watch(made)
    { }
    // Finds the session as a child object of the client, so it may be called only while the client
    // is alive. After expectGone() the QPointer is null and this would dereference it.
    CHttpSession *session() const { return client->findChild<CHttpSession *>(); }
    QPointer<HttpHistoryMsg> client;
    ClientSignals signals_;
    ClientWatch watch;
};

// The id goes into msgText1, because that is the field the status check sends: "m-1" here becomes
// the body msgId=m-1. The content plays no part in the request; messageStatus() uses it to see
// that the record comes back whole in the signal.
MessageData messageWithId(const QString &id)
{
    MessageData message;
    message.msgText1 = id;
    message.content = QStringLiteral("hello");
    return message;
}

} // namespace

// Every case that sends something follows the same order: set the reply, build a HistoryRun, start
// one operation, wait in expectGone(), then compare signals, requests, log text or monitor samples
// with the data row. The checks on totals rely on that wait, since a client that no longer exists
// can't emit or send again. historyReader() is the exception and calls the parser directly,
// without a client.
class TestMessageHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void historyReader_data();
    void historyReader();
    void historyThroughService();
    void historyRetries_data();
    void historyRetries();
    void historyTimeOut();
    void loginExpired_data();
    void loginExpired();
    void messageStatus_data();
    void messageStatus();
    void listStatus_data();
    void listStatus();
    void deletes_data();
    void deletes();

private:
    // The reply is registered under host and path alone, so it answers whatever the form body
    // holds. Cases that need a different answer for each attempt use queueReply() instead, as
    // historyRetries() does.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    // Waits first for the client to be gone and then for the count of live replies to reach zero,
    // so a network reply left behind by a finished client fails the case as well. Anything that
    // needs the living client, such as session(), has to come before this call.
    void expectGone(HistoryRun &run)
    {
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
    }

    // Must stay the first of these members. The references below are bound by calling into
    // m_bench, and members are initialised in the order of their declaration.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestMessageHistory::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// The id given here is the one the requests must carry as their imAuthId cookie, which
// requestBodies() compares.
void TestMessageHistory::init()
{
    m_bench.beginCase(QStringLiteral("auth-mh"));
}

// Qt Test runs this after each data row, also after one that failed, so the bench gets to close
// every case it has begun.
void TestMessageHistory::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// The bodies are compared byte for byte, so the rows also fix the order of the fields and the
// percent-encoding: a space is %20 and not a plus sign, a comma is %2C and a colon is %3A.
void TestMessageHistory::requestBodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("body");

    // With no ranges the seqRegion key is still sent, with nothing after the equals sign.
    QTest::newRow("history, no ranges") << "history0" << getUrlCenterMessageSearchById()
                                        << QByteArray("sessionId=s%201&seqRegion=");
    // A range whose ends are equal shrinks to one number: { 7, 7 } gives 7 and { 10, 15 } gives
    // 10-15. The two are joined by a comma, which is encoded as %2C.
    QTest::newRow("history, two ranges") << "history2" << getUrlCenterMessageSearchById()
                                         << QByteArray("sessionId=s%201&seqRegion=7%2C10-15");
    QTest::newRow("delete by range") << "range" << getUrlCenterMessageDelete()
                                     << QByteArray("sessionId=s%201&startSeq=3&endSeq=9"
                                                   "&opResource=pc");
    QTest::newRow("delete by list") << "list" << getUrlCenterMessageDeleteBySeqList()
                                    << QByteArray("sessionId=s%201&seqList=a%2Cb&opResource=pc");
    // The times are passed on as text. "2024-01-01 00:00" only gets its space and colon encoded,
    // and an end time of "x", which is no date at all, goes out unchanged.
    QTest::newRow("delete by time")
        << "time" << getUrlCenterMessageDeleteByTime()
        << QByteArray("sessionId=s%201&startTime=2024-01-01%2000%3A00&endTime=x&"
                      "opResource=pc");
    // Neither status check sends a session id. The list check below takes one as an argument, but
    // it serves to label the result and does not appear in the body.
    QTest::newRow("one message") << "one" << getUrlCenterMessageCheckStatus()
                                 << QByteArray("msgId=m-1");
    QTest::newRow("message list") << "statuses" << getUrlCenterMessageCheckMessageStatusList()
                                  << QByteArray("msgIds=a%2Cb");
}

// Checks what goes out rather than how the answer is read: the same "[]" is returned to all seven
// operations, whether or not that is a reply they would accept. The last branch takes whatever
// operation is left, so a new row needs its own branch before it.
void TestMessageHistory::requestBodies()
{
    QFETCH(QString, operation);
    QFETCH(QString, url);
    QFETCH(QByteArray, body);
    script(url, FakeReply::json("[]"));
    HistoryRun run(new HttpHistoryMsg(nullptr, nullptr));
    const QString session = QStringLiteral("s 1");
    if (operation == QLatin1String("history0"))
        run.client->getServerMessage(session, {}, QStringLiteral("c"));
    else if (operation == QLatin1String("history2"))
        run.client->getServerMessage(session, { { 7, 7 }, { 10, 15 } }, QStringLiteral("c"));
    else if (operation == QLatin1String("range"))
        run.client->deleteMessageBySequence(session, QStringLiteral("3"), QStringLiteral("9"));
    else if (operation == QLatin1String("list"))
        run.client->deleteMessageBySequenceList(session,
                                                { QStringLiteral("a"), QStringLiteral("b") });
    else if (operation == QLatin1String("time"))
        run.client->deleteMessageByTime(session, QStringLiteral("2024-01-01 00:00"),
                                        QStringLiteral("x"));
    else if (operation == QLatin1String("one"))
        run.client->getNotReceiptMessageSendResult(messageWithId(QStringLiteral("m-1")));
    else
        run.client->getNotReceiptMsgListSendResult(session,
                                                   { QStringLiteral("a"), QStringLiteral("b") });
    // Has to be asked before expectGone(), while the client and its session still exist.
    QVERIFY(!run.session()->getUseQueue());
    expectGone(run);
    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-mh"));
    // Deletes end without a signal; the others with exactly one.
    const bool deletes = QStringList { "range", "list", "time" }.contains(operation);
    QCOMPARE(run.signals_.total(), deletes ? 0 : 1);
}

// The readable column is about the root of the reply, which must be an array. A bad element inside
// the array costs that element alone and leaves the return value true.
void TestMessageHistory::historyReader_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("empty array") << QByteArray("[]") << true << QStringList();
    // Of the four elements the second has no sid and the third an empty one, and both are left
    // out. The rest stay in reply order: "b" with seq 2 comes before "a" with seq 1, so the reader
    // does not sort by sequence.
    QTest::newRow("order kept, no sid dropped")
        << QByteArray(R"([{"tp":1,"sid":"s","mid":"b","seq":2},{"tp":1,"mid":"x"},
                          {"tp":1,"sid":"","mid":"y"},{"tp":2,"sid":"s","mid":"a","seq":1}])")
        << true << QStringList { "b", "a" };
    // Three ways for an element to be unreadable: tp as text, an array in place of an object, and
    // bd as an object. Only "ok" survives, and the reply as a whole still counts as read.
    QTest::newRow("unreadable element dropped") << QByteArray(
        R"([{"tp":"one","sid":"s","mid":"x"},{"tp":1,"sid":"s","mid":"ok"},
                          [1,2],{"tp":1,"sid":"s","mid":"z","bd":{"c":1}}])")
                                                << true << QStringList { "ok" };
    // This is valid JSON, but the root is an object, so the result is false even though it has an
    // empty data array.
    QTest::newRow("object root") << QByteArray(R"({"code":0,"data":[]})") << false << QStringList();
    QTest::newRow("not JSON") << QByteArray("<html/>") << false << QStringList();
}

// The ids are compared on the failing rows too, which means a reply that can't be read must leave
// the list empty.
void TestMessageHistory::historyReader()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QStringList, ids);
    QList<ServerMessageData> messages;
    QCOMPARE(ServerHistoryReader::read(body, &messages), readable);
    QStringList read;
    for (const ServerMessageData &message : messages)
        read << message.mid;
    QCOMPARE(read, ids);
}

void TestMessageHistory::historyThroughService()
{
    // A few types end to end; the record's own test covers the key mapping.
    script(getUrlCenterMessageSearchById(), FakeReply::json(R"([
        {"tp":3,"fw":true,"sid":"s","mid":"f","subtp":4,"bd":"fwd","sc":"x","srv":5,"tt":"t"},
        {"tp":112,"sid":"system-1","mid":"n","op":2,"cht":3,"chs":[{"id":"a"}]},
        {"tp":101,"sid":"room1","mid":"m","his":false,"sys":true,
         "invitee":[{"id":"a","n":"A","s":1},{"id":"","n":"none"},{"id":"b","s":true}]}])"));
    HistoryRun run(new HttpHistoryMsg);
    run.client->getServerMessage(QStringLiteral("room1"), { { 1, 3 } }, QStringLiteral("from"));
    expectGone(run);
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_getServerMessageFinished" });
    // The signal carries four values in this order: success, the session id, the third argument of
    // the call handed back unchanged, and the messages.
    const QVariantList result
        = run.signals_.first(QStringLiteral("signal_getServerMessageFinished"));
    QCOMPARE(result.at(0).toBool(), true);
    QCOMPARE(result.at(1).toString(), QStringLiteral("room1"));
    QCOMPARE(result.at(2).toString(), QStringLiteral("from"));
    const auto messages = result.at(3).value<QList<ServerMessageData>>();
    QCOMPARE(messages.size(), 3);
    QCOMPARE(messages.at(0).subtp, 4);
    QCOMPARE(messages.at(0).bd, QStringLiteral("fwd"));
    QCOMPARE(messages.at(0).noticeContent.sc, QStringLiteral("x"));
    // The first message has srv 5 and tt "t", but for this type only sc reaches the notice
    // content. The service type stays at 0 and the title stays empty.
    QCOMPARE(messages.at(0).noticeContent.srvType, 0);
    QCOMPARE(messages.at(0).noticeContent.title, QString());
    // The second message does carry op, cht and chs, yet for tp 112 with this sid no group notice
    // is filled from them.
    QCOMPARE(messages.at(1).groupNotice.type, QString());
    QVERIFY(messages.at(1).groupNotice.members.isEmpty());
    QCOMPARE(messages.at(2).his, false);
    // Three invitees are sent and the one with an empty id is dropped, so "b" moves up from index
    // 2 to index 1. The s field may be a number or a boolean without making the message
    // unreadable.
    QCOMPARE(messages.at(2).groupNotice.members.size(), 2);
    QCOMPARE(messages.at(2).groupNotice.members.at(1).id, QStringLiteral("b"));
}

// The sends column counts all requests, the first one included. It is also the number of monitor
// samples expected, since each attempt is reported separately.
void TestMessageHistory::historyRetries_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("sends");
    QTest::addColumn<bool>("success");

    // The queued 200 must stay unused. The client gives up after the third 500; a fourth attempt
    // would succeed and so break both the count and the expected failure.
    QTest::newRow("500 three times") << QList<int> { 500, 500, 500, 200 } << 3 << false;
    QTest::newRow("500, 500, 200") << QList<int> { 500, 500, 200 } << 3 << true;
    // A 302 leads to a refresh of the auth id and one more send. The refresh is recognised by its
    // log line, which the other rows must not have.
    QTest::newRow("302 refreshes, then 200") << QList<int> { 302, 200 } << 2 << true;
    // A 200 with a body that can't be parsed is final: it is reported as a failure after one send
    // and is not retried.
    QTest::newRow("not JSON") << QList<int> { 200 } << 1 << false;
}

void TestMessageHistory::historyRetries()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, sends);
    QFETCH(bool, success);
    const QString url = getUrlCenterMessageSearchById();
    // The row with the single status 200 is told apart by its list of statuses. Any new row with
    // exactly { 200 } would also get the "busy" body and be expected to fail.
    const bool junk = statuses == QList<int> { 200 };
    // One reply is queued per status, so the first attempt gets the first status, the second
    // attempt the next, and so on.
    for (const int status : statuses)
        m_environment.service().queueReply(QUrl(url).host(), QUrl(url).path(),
                                           status == 200
                                               ? FakeReply::json(junk ? "busy" : "[]")
                                               : FakeReply().setStatus(status).setBody("x"));
    HistoryRun run(new HttpHistoryMsg);
    run.client->getServerMessage(QStringLiteral("s1"), { { 1, 2 } }, QStringLiteral("c"));
    expectGone(run);
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(run.signals_.first(QStringLiteral("signal_getServerMessageFinished")).at(0).toBool(),
             success);
    QCOMPARE(requestsTo(url).size(), sends);
    const QString log = m_log.sinceMark();
    if (statuses.at(0) != 200)
        QVERIFY(log.contains(
            QStringLiteral("getServerMessage ERRORcode:%1 sessionId=s1").arg(statuses.at(0))));
    if (junk)
        QVERIFY(log.contains(QStringLiteral("getServerMessage Error,json解析失败,sessionId=s1")));
    // Compares in both directions: the line must be present on the 302 row and absent on the
    // others.
    QCOMPARE(log.contains(QStringLiteral("ManualRefreshAuthID return direct.")),
             statuses.at(0) == 302);
    // The samples may be counted only after the monitor has gone idle, as the client can be gone
    // before its last report has arrived.
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), sends);
}

void TestMessageHistory::historyTimeOut()
{
    const QString url = getUrlCenterMessageSearchById();
    script(url, FakeReply::stall());
    HistoryRun run(new HttpHistoryMsg);
    // Two time-outs could end a stalled request. Raising the session's to four times the client's
    // makes the client's own fire first, and that is the one whose log line is checked below.
    run.session()->setTimeout(4 * HttpHistoryMsg::kTimeoutMs);
    run.client->getServerMessage(QStringLiteral("s1"), {}, QStringLiteral("c"));
    expectGone(run);
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(run.signals_.first(QStringLiteral("signal_getServerMessageFinished")).at(0).toBool(),
             false);
    // The result is already in at this point. Waiting another half time-out gives a late resend
    // the chance to show up, so the count of one means that a time-out, unlike a 500, is not
    // retried.
    QTest::qWait(TimeoutScale::scaled(HttpHistoryMsg::kTimeoutMs) / 2);
    QCOMPARE(requestsTo(url).size(), 1);
    QVERIFY(m_log.sinceMark().contains(
        QStringLiteral("slot_getServerMessageTimeOut(),请求消息超时,sessionid is=s1")));
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    // A time-out is reported to the monitor with its own code and text, in one sample.
    QCOMPARE(samples.at(0).errorCode, QStringLiteral("103"));
    QCOMPARE(samples.at(0).errorText, QStringLiteral("Http请求超时!"));
}

void TestMessageHistory::loginExpired_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("url");

    QTest::newRow("history") << "history" << getUrlCenterMessageSearchById();
    QTest::newRow("delete by range") << "range" << getUrlCenterMessageDelete();
    QTest::newRow("delete by list") << "list" << getUrlCenterMessageDeleteBySeqList();
    QTest::newRow("delete by time") << "time" << getUrlCenterMessageDeleteByTime();
}

// Status 480 ends the operation after one request, without the repeats a 500 causes for the
// history fetch. In all four operations the login server's UserOverdue line must appear in the
// log.
void TestMessageHistory::loginExpired()
{
    QFETCH(QString, operation);
    QFETCH(QString, url);
    script(url, FakeReply().setStatus(480));
    HistoryRun run(new HttpHistoryMsg);
    if (operation == QLatin1String("history"))
        run.client->getServerMessage(QStringLiteral("s1"), {}, QStringLiteral("c"));
    else if (operation == QLatin1String("range"))
        run.client->deleteMessageBySequence(QStringLiteral("s1"), QStringLiteral("1"),
                                            QStringLiteral("2"));
    else if (operation == QLatin1String("list"))
        run.client->deleteMessageBySequenceList(QStringLiteral("s1"), { QStringLiteral("1") });
    else
        run.client->deleteMessageByTime(QStringLiteral("s1"), QStringLiteral("1"),
                                        QStringLiteral("2"));
    expectGone(run);
    QCOMPARE(requestsTo(url).size(), 1);
    if (operation == QLatin1String("history")) {
        QCOMPARE(run.signals_.total(), 1);
        const QVariantList result
            = run.signals_.first(QStringLiteral("signal_getServerMessageFinished"));
        // A failed fetch still hands back the session id and the third argument, so the receiver
        // can tell which call it belongs to. The list of messages is empty.
        QCOMPARE(result.mid(0, 3), (QVariantList { false, "s1", "c" }));
        QVERIFY(result.at(3).value<QList<ServerMessageData>>().isEmpty());
    } else {
        QCOMPARE(run.signals_.total(), 0);
    }
    QVERIFY(m_log.sinceMark().contains(QStringLiteral("CPassportLoginServer::UserOverdue")));
}

// The markFailed column is the first value of the signal. It depends on the HTTP status alone: the
// 200 row has a body that is not JSON and still gives false.
void TestMessageHistory::messageStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("markFailed");
    QTest::addColumn<QString>("logged");

    QTest::newRow("200, any body") << "200" << false << QString();
    QTest::newRow("500") << "500" << true
                         << QStringLiteral("获取消息是否发送到服务端失败，http返回码为500");
    // Both stalled rows get the same silent reply and differ in which timer ends the wait. Here
    // the session's time-out is left as it is, and its abort is logged as HTTP code 0. In the next
    // row it is raised, so the client's own time-out writes its line instead.
    QTest::newRow("stalled: the session's abort")
        << "stall" << true << QStringLiteral("http返回码为0");
    QTest::newRow("stalled: the client's time-out")
        << "stall-client" << true
        << QStringLiteral("slot_getNotReceiptMessageSendResultTimeOut(),"
                          "请求消息超时,messageId "
                          "is=m-9");
}

void TestMessageHistory::messageStatus()
{
    QFETCH(QString, kind);
    QFETCH(bool, markFailed);
    QFETCH(QString, logged);
    const QString url = getUrlCenterMessageCheckStatus();
    // The prefix test covers "stall" and "stall-client" together; further down the full name
    // decides which of them gets the longer session time-out.
    script(url,
           kind.startsWith(QLatin1String("stall")) ? FakeReply::stall()
               : kind == QLatin1String("500")      ? FakeReply().setStatus(500)
                                                   : FakeReply::json("not json at all"));
    HistoryRun run(new HttpHistoryMsg);
    if (kind == QLatin1String("stall-client"))
        run.session()->setTimeout(4 * HttpHistoryMsg::kTimeoutMs);
    run.client->getNotReceiptMessageSendResult(messageWithId(QStringLiteral("m-9")));
    expectGone(run);
    QCOMPARE(run.signals_.total(), 1);
    const QVariantList result
        = run.signals_.first(QStringLiteral("signal_getNotReceiptMessageSendResultFinished"));
    QCOMPARE(result.at(0).toBool(), markFailed);
    // The caller's message comes back in the signal, on failure as on success, with both its id
    // and its content intact.
    QCOMPARE(result.at(1).value<MessageData>().msgText1, QStringLiteral("m-9"));
    QCOMPARE(result.at(1).value<MessageData>().content, QStringLiteral("hello"));
    // One request on every row: the status check does not repeat a 500 or a time-out.
    QCOMPARE(requestsTo(url).size(), 1);
    if (!logged.isEmpty())
        QVERIFY(m_log.sinceMark().contains(logged));
}

void TestMessageHistory::listStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QVariantMap>("statuses");

    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << "200" << QByteArray(R"({"data":[{"msgId":"a","status":true}]})")
                             << true << QVariantMap { { "a", true } };
    // The entries are applied in order, so "a" is first true and then false, and ends as false.
    // "b" has no status and reads as false.
    QTest::newRow("last duplicate wins")
        << "200"
        << QByteArray(
               R"({"code":0,"data":[{"msgId":"a","status":true},{"msgId":"b"},
                                            {"msgId":"a","status":false}]})")
        << true << QVariantMap { { "a", false }, { "b", false } };
    // A missing data array is a success with nothing in it, whereas code 1 below is a failure even
    // with a valid array.
    QTest::newRow("no data") << "200" << QByteArray(R"({"code":0})") << true << QVariantMap();
    QTest::newRow("code 1") << "200" << QByteArray(R"({"code":1,"data":[]})") << false
                            << QVariantMap();
    // One entry with a status of the wrong type fails the whole reply and leaves the map empty.
    // The history reader is more lenient and drops just the bad element.
    QTest::newRow("status as text")
        << "200" << QByteArray(R"({"code":0,"data":[{"msgId":"a","status":"yes"}]})") << false
        << QVariantMap();
    QTest::newRow("not JSON") << "200" << QByteArray("x") << false << QVariantMap();
    QTest::newRow("500") << "500" << QByteArray() << false << QVariantMap();
    QTest::newRow("time-out") << "stall" << QByteArray() << false << QVariantMap();
}

void TestMessageHistory::listStatus()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QVariantMap, statuses);
    script(getUrlCenterMessageCheckMessageStatusList(),
           kind == QLatin1String("stall")     ? FakeReply::stall()
               : kind == QLatin1String("500") ? FakeReply().setStatus(500)
                                              : FakeReply::json(body));
    HistoryRun run(new HttpHistoryMsg);
    if (kind == QLatin1String("stall"))
        run.session()->setTimeout(4 * HttpHistoryMsg::kTimeoutMs);
    run.client->getNotReceiptMsgListSendResult(QStringLiteral("s7"), { QStringLiteral("a") });
    expectGone(run);
    QCOMPARE(run.signals_.total(), 1);
    const QVariantList result
        = run.signals_.first(QStringLiteral("signal_getNotReceiptMsgListSendResultFinished"));
    QCOMPARE(result.at(0).toBool(), success);
    QCOMPARE(result.at(1).toString(), QStringLiteral("s7"));
    // The signal carries a QMap<QString, bool> and the data column a QVariantMap, so the values
    // are copied over before the two are compared.
    QVariantMap actual;
    const auto map = result.at(2).value<QMap<QString, bool>>();
    for (auto it = map.begin(); it != map.end(); ++it)
        actual.insert(it.key(), it.value());
    QCOMPARE(actual, statuses);
}

// Three statuses times three operations make nine rows, named like "range, 500".
void TestMessageHistory::deletes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");

    for (const int status : { 200, 500, 480 }) {
        // Builds the expected log text. For 500 the number is appended to the given start, which
        // then ends in "http返回码为500"; for 200 and 480 it returns an empty string, and deletes()
        // then skips the check.
        const auto line = [status](const char *text) {
            return status == 500 ? QString::fromUtf8(text) + QStringLiteral("500") : QString();
        };
        QTest::addRow("range, %d", status)
            << "range" << status
            << line("slot_deleteMessageBySequencFinished "
                    "ERROR,根据sequence删除历史消息失败，http返回码为");
        QTest::addRow("list, %d", status)
            << "list" << status
            << line("slot_deleteMessageBySequenceListFinished "
                    "ERROR,根据seq列表删除历史消息失败，http返回码为");
        QTest::addRow("time, %d", status) << "time" << status
                                          << line("slot_deleteMessageByTimeFinished "
                                                  "ERROR,根据time删除历史消息失败，http返回码为");
    }
}

void TestMessageHistory::deletes()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, logged);
    const QString url = operation == QLatin1String("range") ? getUrlCenterMessageDelete()
        : operation == QLatin1String("list")                ? getUrlCenterMessageDeleteBySeqList()
                                                            : getUrlCenterMessageDeleteByTime();
    script(url, FakeReply().setStatus(status));
    HistoryRun run(new HttpHistoryMsg);
    if (operation == QLatin1String("range"))
        run.client->deleteMessageBySequence(QStringLiteral("s1"), QStringLiteral("1"),
                                            QStringLiteral("2"));
    else if (operation == QLatin1String("list"))
        run.client->deleteMessageBySequenceList(QStringLiteral("s1"), { QStringLiteral("1") });
    else
        run.client->deleteMessageByTime(QStringLiteral("s1"), QStringLiteral("1"),
                                        QStringLiteral("2"));
    expectGone(run);
    QCOMPARE(run.signals_.total(), 0);
    const QString log = m_log.sinceMark();
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
    // The searched text is the tail shared by the failure lines of all three deletes, so this one
    // check shows for any of them that a 200 is not logged as a failure.
    QVERIFY(!log.contains(QStringLiteral("删除历史消息失败，http返回码为200")));
    WAIT_VERIFY(m_monitor.idle());
    // Deletes have no signal, so the monitor is where their outcome can be seen. One sample on
    // every row means that a 500 is not retried here, unlike in the history fetch.
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QString::number(status));
}

TOVANE_TEST_MAIN(TestMessageHistory, QCoreApplication)
#include "tst_message_history.moc"
