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

struct HistoryRun
{
    explicit HistoryRun(HttpHistoryMsg *made)
        : client(made)
        , signals_(made)
        , watch(made)
    { }
    CHttpSession *session() const { return client->findChild<CHttpSession *>(); }
    QPointer<HttpHistoryMsg> client;
    ClientSignals signals_;
    ClientWatch watch;
};

MessageData messageWithId(const QString &id)
{
    MessageData message;
    message.msgText1 = id;
    message.content = QStringLiteral("hello");
    return message;
}

QString shown(const QString &text)
{
    return text.isNull() ? QStringLiteral("<null>") : text;
}

// Every member of the records, one line each, null texts told from empty ones
// (the stores bind a null text as NULL).
QStringList describe(const QList<ServerMessageData> &messages)
{
    QStringList lines;
    int index = 0;
    for (const ServerMessageData &m : messages) {
        const QString at = QString::number(index++) + QLatin1Char('.');
        const auto line = [&](const char *name, const QVariant &value) {
            lines << at + QLatin1String(name) + QLatin1Char('=')
                    + (value.userType() == QMetaType::QString ? shown(value.toString())
                                                              : value.toString());
        };
        line("sid", m.sid);
        line("ctr", m.ctr);
        line("ctrRsc", m.ctrRsc);
        line("ct", m.ct);
        line("seq", m.seq);
        line("mid", m.mid);
        line("bar", m.bar);
        line("bd", m.bd);
        line("ats", m.ats);
        line("ctrNn", m.ctrNn);
        line("subtp", m.subtp);
        line("arc", m.arc);
        line("type", m.type);
        line("fw", m.fw);
        line("extraFlag", m.extraFlag);
        line("tid", m.tid);
        line("tn", m.tn);
        line("sc", m.sc);
        line("fm", m.fm);
        line("rtp", m.rtp);
        line("his", m.his);
        const GroupNoticeData &g = m.groupNotice;
        line("g.type", g.type);
        line("g.sys", g.sys);
        line("g.quitId", g.quitId);
        line("g.quitNick", g.quitNick);
        line("g.subject", g.subject);
        line("g.trId", g.trId);
        line("g.trNick", g.trNick);
        line("g.qr", g.qr);
        line("g.shareId", g.shareId);
        line("g.shareNick", g.shareNick);
        line("g.vld", g.vld);
        line("g.wm", g.wm);
        line("g.reservedFlag", g.reservedFlag);
        line("g.in", g.in);
        line("g.chd", g.chd);
        line("g.soOp", g.soOp);
        line("g.reservedList", g.reservedList.join(QLatin1Char(',')));
        line("g.cht", g.cht);
        line("g.chsOp", g.chsOp);
        line("g.es", g.es);
        line("g.reservedText", g.reservedText);
        line("g.reservedNumber1", g.reservedNumber1);
        line("g.reservedNumber2", g.reservedNumber2);
        line("g.atAll", g.atAll);
        line("g.members", g.members.size());
        for (const GroupNoticeMember &person : g.members) {
            line("g.member.id", person.id);
            line("g.member.n", person.n);
            line("g.member.p", person.p);
            line("g.member.reservedText1", person.reservedText1);
            line("g.member.s", person.s);
            line("g.member.reservedNumber", person.reservedNumber);
            line("g.member.reservedText2", person.reservedText2);
        }
        const MessageContentData &c = m.noticeContent;
        line("c.sc", c.sc);
        line("c.title", c.title);
        line("c.tp", c.tp);
        line("c.content", c.content);
        line("c.srvType", c.srvType);
        line("c.businessCode", c.businessCode);
        line("c.status", c.status);
        line("c.fd", c.fd);
        line("c.se", c.se);
        line("c.items", c.items.size());
        line("c.imgs", c.imgs.size());
        const AgentNoticeData &a = m.agentNotice;
        line("a.agtId", a.agtId);
        line("a.wgN", a.wgN);
        line("a.agentText1", a.agentText1);
        line("a.uvId", a.uvId);
        line("a.uvN", a.uvN);
        line("a.avId", a.avId);
        line("a.avN", a.avN);
        line("a.clt", a.clt);
        line("a.kind", a.kind);
        line("a.agentText2", a.agentText2);
        line("a.cdown", a.cdown);
        line("a.idle", a.idle);
        line("a.agentValue1", a.agentValue1);
    }
    return lines;
}

} // namespace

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
    void historyTextAndTreeReadAlike_data();
    void historyTextAndTreeReadAlike();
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
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
    }
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(QUrl(url).host(), QUrl(url).path());
    }
    void expectGone(HistoryRun &run)
    {
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
    }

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

void TestMessageHistory::init()
{
    m_bench.beginCase(QStringLiteral("auth-mh"));
}

void TestMessageHistory::cleanup()
{
    QVERIFY(m_bench.endCase());
}

void TestMessageHistory::requestBodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("history, no ranges") << "history0" << getUrlCenterMessageSearchById()
                                        << QByteArray("sessionId=s%201&seqRegion=");
    QTest::newRow("history, two ranges") << "history2" << getUrlCenterMessageSearchById()
                                         << QByteArray("sessionId=s%201&seqRegion=7%2C10-15");
    QTest::newRow("delete by range") << "range" << getUrlCenterMessageDelete()
                                     << QByteArray("sessionId=s%201&startSeq=3&endSeq=9"
                                                   "&opResource=pc");
    QTest::newRow("delete by list") << "list" << getUrlCenterMessageDeleteBySeqList()
                                    << QByteArray("sessionId=s%201&seqList=a%2Cb&opResource=pc");
    QTest::newRow("delete by time")
        << "time" << getUrlCenterMessageDeleteByTime()
        << QByteArray("sessionId=s%201&startTime=2024-01-01%2000%3A00&endTime=x&"
                      "opResource=pc");
    QTest::newRow("one message") << "one" << getUrlCenterMessageCheckStatus()
                                 << QByteArray("msgId=m-1");
    QTest::newRow("message list") << "statuses" << getUrlCenterMessageCheckMessageStatusList()
                                  << QByteArray("msgIds=a%2Cb");
}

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

void TestMessageHistory::historyReader_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("empty array") << QByteArray("[]") << true << QStringList();
    QTest::newRow("order kept, no sid dropped")
        << QByteArray(R"([{"tp":1,"sid":"s","mid":"b","seq":2},{"tp":1,"mid":"x"},
                          {"tp":1,"sid":"","mid":"y"},{"tp":2,"sid":"s","mid":"a","seq":1}])")
        << true << QStringList { "b", "a" };
    QTest::newRow("unreadable element dropped") << QByteArray(
        R"([{"tp":"one","sid":"s","mid":"x"},{"tp":1,"sid":"s","mid":"ok"},
                          [1,2],{"tp":1,"sid":"s","mid":"z","bd":{"c":1}}])")
                                                << true << QStringList { "ok" };
    QTest::newRow("object root") << QByteArray(R"({"code":0,"data":[]})") << false << QStringList();
    QTest::newRow("not JSON") << QByteArray("<html/>") << false << QStringList();
}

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

void TestMessageHistory::historyTextAndTreeReadAlike_data()
{
    QTest::addColumn<QByteArray>("body");
    // 1: the reading from the text takes the body; 0: it leaves it to the
    // parsed elements; -1: either, the comparison judges.
    QTest::addColumn<int>("plain");

    const auto row = [](const QByteArray &name, const QByteArray &body, int plain) {
        QTest::addRow("%s", name.constData()) << body << plain;
    };
    const QString big(1 << 20, QLatin1Char('x'));
    const QByteArray quotedHostile = R"("a\u0000b'; DROP TABLE t;--\"")";
    const QByteArray deep = nestedArrays(1100);

    // The replies of the other history tests.
    row("empty array", "[]", 1);
    row("order kept, no sid dropped",
        R"([{"tp":1,"sid":"s","mid":"b","seq":2},{"tp":1,"mid":"x"},
            {"tp":1,"sid":"","mid":"y"},{"tp":2,"sid":"s","mid":"a","seq":1}])",
        1);
    row("unreadable element dropped",
        R"([{"tp":"one","sid":"s","mid":"x"},{"tp":1,"sid":"s","mid":"ok"},
            [1,2],{"tp":1,"sid":"s","mid":"z","bd":{"c":1}}])",
        0);
    row("object root", R"({"code":0,"data":[]})", 0);
    row("not JSON", "<html/>", 0);
    row("root a number", "12", 0);
    row("deep nesting", deep, 0);
    row("wrong types dropped",
        R"([{"tp":1,"sid":["s"],"mid":"a"},{"tp":1,"sid":"s","mid":{}},
            {"tp":101,"sid":"s","mid":"b","invitee":{"id":"x"}},
            {"tp":201,"sid":"s","mid":"c","uv":"x"},
            {"tp":1,"sid":"s","mid":"ok","bd":"fine"}, null, "x", 3])",
        0);
    row("numbers beyond 64 bits dropped",
        R"([{"tp":1,"sid":"s","mid":"a","seq":18446744073709551616},
            {"tp":1,"sid":"s","mid":"b","ct":1e30},
            {"tp":1,"sid":"s","mid":"c","seq":9223372036854775807}])",
        0);
    row("1 MB body kept", R"([{"tp":1,"sid":"s","mid":"m","bd":")" + big.toLatin1() + "\"}]", 1);
    row("NUL and quotes kept", R"([{"tp":2,"sid":"s","mid":"m","bd":)" + quotedHostile + "}]", 1);
    row("element nested deep", R"([{"tp":1,"sid":"s","mid":"m","x":)" + deep + "}]", 0);

    // Every kind of message with every member it reads.
    const QByteArray common
        = R"("sid":"room@muc.test","ctr":"u1","ctrRsc":"pc","ct":1700000000000,)"
          R"("ctrNn":"张三","seq":100001,"mid":"m-1","fm":2,"rtp":3)";
    const QByteArray persons = R"([{"id":"u1","n":"成员","p":"p.jpg","s":1},{"id":"u2","s":true},)"
                               R"({"id":"u3","s":false,"x":[1]},{"n":"no id"},{"id":"u4","s":"2"},)"
                               R"({"id":"u5","s":4294967296},{"id":"u6","s":null},{"id":7}])";
    const QList<QPair<QByteArray, QByteArray>> kinds = {
        { "text", R"("tp":1,"bar":true,"subtp":4,"bd":"{\"c\":\"hi\"}","sc":"s1")" },
        { "text without sc", R"("tp":1,"bar":1,"subtp":4,"bd":"b","sc":null)" },
        { "group text", R"("tp":2,"subtp":5,"bd":"b","ats":"u1,u2","arc":9,"tid":"t","tn":"n")" },
        { "group text without tid", R"("tp":2,"subtp":5,"bd":"b","tn":"n","tid":null)" },
        { "service",
          R"("tp":3,"subtp":1,"bd":"b","sc":"s","fd":true,"se":0,"tt":"T","srv":2,"bc":"B",)"
          R"("st":4)" },
        { "service of type 0", R"("tp":3,"fd":false,"se":7,"tt":"T","srv":0,"bc":"B","st":4)" },
        { "forward", R"("tp":3,"fw":true,"sc":"c","subtp":2,"bd":"{\"items\":[1,2]}","srv":5)" },
        { "forward of a text", R"("tp":1,"fw":1,"bar":true,"bd":"b")" },
        { "101", R"("tp":101,"sys":true,"his":false,"in":true,"invitee":)" + persons },
        { "101 without his", R"("tp":101,"sys":false,"invitee":null)" },
        { "102", R"("tp":102,"quitId":"q","quitNick":"Q")" },
        { "103", R"("tp":103,"subject":"s")" },
        { "104", R"("tp":104,"subject":"s")" },
        { "105", R"("tp":105,"trId":"t","trNick":"T")" },
        { "106", R"("tp":106,"invitee":)" + persons + R"(,"shareId":"s","shareNick":"S")" },
        { "113", R"("tp":113,"invitee":[],"shareId":"s")" },
        { "107", R"("tp":107,"qr":true)" },
        { "108", R"("tp":108,"vld":1)" },
        { "109", R"("tp":109,"wm":true)" },
        { "110", R"("tp":110,"chd":false)" },
        { "111", R"("tp":111,"op":-32768,"so":)" + persons },
        { "111 op past 16 bits", R"("tp":111,"op":32768,"so":[])" },
        { "112", R"("tp":112,"op":2,"cht":3,"chs":)" + persons },
        { "114", R"("tp":114,"es":true)" },
        { "115", R"("tp":115,"atAll":true)" },
        { "201", R"("tp":201,"agtId":"a","uv":{"id":"v","n":"V"},"av":{"id":"s","n":"S"})" },
        { "202", R"("tp":202,"agtId":"a","wgN":"w","uv":null,"av":{"n":"S","x":{}})" },
        { "203", R"("tp":203,"agtId":"a","clt":5)" },
        { "204", R"("tp":204,"agtId":"a","cdown":6,"idle":-7)" },
        { "301", R"("tp":301,"subtp":1,"bd":"b")" },
        { "305", R"("tp":305,"subtp":1,"bd":"b")" },
        { "another type", R"("tp":42,"subtp":1,"bd":"b","bar":true)" },
        { "no type", R"("subtp":1,"bd":"b")" },
        { "type null", R"("tp":null,"bd":"b")" },
    };
    QByteArray all = "[";
    for (const auto &kind : kinds) {
        const QByteArray message = "{" + kind.second + "," + common + "}";
        // A group notice whose operation is past 16 bits is left out.
        const bool refused = kind.first == "111 op past 16 bits";
        row("kind " + kind.first, "[" + message + "]", refused ? 0 : 1);
        if (!refused)
            all += (all.size() > 1 ? "," : "") + message;
    }
    row("every kind in one reply", all + "]", 1);
    row("the system session's 112", R"([{"tp":112,"sid":"system@x","mid":"m","op":2}])", 1);
    row("the system session's 112 with an operation of another type",
        R"([{"tp":112,"sid":"system@x","mid":"m","op":"x","chs":7}])", 0);

    // Each member the records read, given each kind of value, in a message
    // whose type reads it.
    const QList<QPair<QByteArray, QByteArray>> members = {
        { "tp", "" },
        { "sid", R"("tp":1)" },
        { "ctr", R"("tp":1)" },
        { "ctrRsc", R"("tp":1)" },
        { "ct", R"("tp":1)" },
        { "ctrNn", R"("tp":1)" },
        { "seq", R"("tp":1)" },
        { "mid", R"("tp":1)" },
        { "fw", R"("tp":1)" },
        { "fm", R"("tp":1)" },
        { "sc", R"("tp":1)" },
        { "rtp", R"("tp":1)" },
        { "subtp", R"("tp":1)" },
        { "bd", R"("tp":1)" },
        { "bar", R"("tp":1)" },
        { "ats", R"("tp":2)" },
        { "arc", R"("tp":2)" },
        { "tid", R"("tp":2)" },
        { "tn", R"("tp":2,"tid":"t")" },
        { "fd", R"("tp":3)" },
        { "se", R"("tp":3)" },
        { "tt", R"("tp":3)" },
        { "srv", R"("tp":3)" },
        { "bc", R"("tp":3,"srv":1)" },
        { "st", R"("tp":3,"srv":1)" },
        { "sys", R"("tp":101)" },
        { "his", R"("tp":101)" },
        { "invitee", R"("tp":101)" },
        { "in", R"("tp":101)" },
        { "quitId", R"("tp":102)" },
        { "quitNick", R"("tp":102)" },
        { "subject", R"("tp":104)" },
        { "trId", R"("tp":105)" },
        { "trNick", R"("tp":105)" },
        { "shareId", R"("tp":106)" },
        { "shareNick", R"("tp":106)" },
        { "qr", R"("tp":107)" },
        { "vld", R"("tp":108)" },
        { "wm", R"("tp":109)" },
        { "chd", R"("tp":110)" },
        { "op", R"("tp":111)" },
        { "so", R"("tp":111)" },
        { "cht", R"("tp":112)" },
        { "chs", R"("tp":112)" },
        { "es", R"("tp":114)" },
        { "atAll", R"("tp":115)" },
        { "agtId", R"("tp":203)" },
        { "wgN", R"("tp":202)" },
        { "uv", R"("tp":201)" },
        { "av", R"("tp":201)" },
        { "clt", R"("tp":203)" },
        { "cdown", R"("tp":204)" },
        { "idle", R"("tp":204)" },
    };
    const QList<QByteArray> values = {
        "null",
        R"("")",
        R"("7")",
        R"("x")",
        "0",
        "7",
        "-0",
        "-12",
        "true",
        "false",
        "1.5",
        "2.0",
        "1e2",
        "2147483648",
        "-2147483649",
        "999999999999999999",
        "1000000000000000000",
        "18446744073709551615",
        "{}",
        R"({"id":"i","n":"n"})",
        "[]",
        R"([{"id":"i"}])",
        R"("\u00e9\n")",
    };
    for (const auto &member : members) {
        for (const QByteArray &value : values) {
            QByteArray message = "{";
            if (!member.second.isEmpty())
                message += member.second + ",";
            if (member.first != "sid")
                message += R"("sid":"s",)";
            message += R"("mid":"m",")" + member.first + "\":" + value + "}";
            // A second, plain message: an element given up is not the reply.
            row(member.first + " as " + value, "[" + message + R"(,{"tp":1,"sid":"s","mid":"n"}])",
                -1);
        }
    }
    row("a text as a number", R"([{"tp":1,"sid":7,"mid":-3,"bd":123456789012345678}])", 1);
    row("a flag as a number", R"([{"tp":1,"sid":"s","fw":2,"bar":0}])", 1);
    row("a number as a text", R"([{"tp":1,"sid":"s","seq":"7"}])", 0);
    row("a type as a text", R"([{"tp":"1","sid":"s"}])", 0);
    row("a flag as a text", R"([{"tp":1,"sid":"s","bar":"true"}])", 0);
    row("a number past 18 digits", R"([{"tp":1,"sid":"s","seq":1234567890123456789}])", 0);
    row("a type past int", R"([{"tp":4294967297,"sid":"s"}])", 0);

    // Keys given twice: the parsed element keeps the last.
    row("a member given twice", R"([{"tp":1,"sid":"s","mid":"a","mid":"b"}])", 0);
    row("a type given twice", R"([{"tp":1,"sid":"s","tp":2,"ats":"x"}])", 0);
    row("a person's id given twice", R"([{"tp":101,"sid":"s","invitee":[{"id":"a","id":"b"}]}])",
        0);
    row("an agent's id given twice", R"([{"tp":201,"sid":"s","uv":{"id":"a","id":"b"}}])", 0);
    row("an unknown member given twice", R"([{"tp":1,"sid":"s","x":1,"x":[2]}])", 1);
    row("a member read by another type given twice", R"([{"tp":1,"sid":"s","ats":"a","ats":"b"}])",
        0);

    // Texts, blanks and shapes.
    row("escapes",
        R"([{"tp":1,"sid":"s\"1\\","mid":"\u7ec4\ud83d\ude00\n\/","bd":"a\u0000b\t",)"
        R"("ctrNn":"\u00e9","sc":"\b\f\r"}])",
        1);
    row("an escape in a key", R"([{"tp":1,"s\u0069d":"s"}])", 0);
    row("empty texts", R"([{"tp":1,"sid":"s","mid":"","bd":"","ctr":""}])", 1);
    row("nulls", R"([{"tp":1,"sid":"s","mid":null,"bd":null,"ct":null,"fw":null,"bar":null}])", 1);
    row("blanks everywhere",
        "\r\n [ { \"tp\" : 101 ,\n\t\"sid\" : \"s\" , \"in\" :\ttrue , \"sys\"\n:\nfalse ,"
        " \"invitee\" : [ { \"id\" : \"u\" , \"s\" : true } ] } ] \n",
        1);
    row("members it does not know",
        R"([{"tp":1,"sid":"s","x":{"a":[true,false,null,{"b":-2.5}]},"y":"z","w":1e5}])", 0);
    row("members it does not know, plain",
        R"([{"tp":1,"sid":"s","x":{"a":[true,false,null,{"b":-2}]},"y":"z","w":0.5}])", 1);
    row("an element null", R"([{"tp":1,"sid":"s"},null])", 0);
    row("an element a text", R"(["x",{"tp":1,"sid":"s"}])", 0);
    row("an element an empty object", R"([{},{"tp":1,"sid":"s"}])", 1);
    row("persons not an array", R"([{"tp":101,"sid":"s","invitee":"u"}])", 0);
    row("a person not an object", R"([{"tp":106,"sid":"s","invitee":[null]}])", 0);
    row("a person's s an object", R"([{"tp":106,"sid":"s","invitee":[{"id":"u","s":{}}]}])", 1);
    row("an agent not an object", R"([{"tp":201,"sid":"s","av":[]}])", 0);
    row("comments", "[/* c */{\"tp\":1,\"sid\":\"s\"} // d\n]", 0);
    row("trailing commas", R"([{"tp":1,"sid":"s",},])", 0);
    row("byte-order mark", "\xEF\xBB\xBF[{\"tp\":1,\"sid\":\"s\"}]", 0);
    row("a lone surrogate escape", R"([{"tp":1,"sid":"\udc00"}])", 0);
    row("not UTF-8", "[{\"tp\":1,\"sid\":\"\xff\"}]", 0);
    row("garbage after the reply", R"([{"tp":1,"sid":"s"}] [])", 0);
    row("cut short", R"([{"tp":1,"sid":"s"})", 0);
    row("blank", " \n", 0);
}

void TestMessageHistory::historyTextAndTreeReadAlike()
{
    QFETCH(QByteArray, body);
    QFETCH(int, plain);

    QList<ServerMessageData> fromTree;
    QString treeError;
    const bool treeRead = ServerHistoryReader::readParsed(body, &fromTree, &treeError);

    ServerMessageData kept;
    kept.sid = QStringLiteral("kept");
    QList<ServerMessageData> fromText { kept };
    const bool textRead = ServerHistoryReader::readPlain(body, &fromText);
    if (plain >= 0)
        QCOMPARE(textRead, plain == 1);
    if (textRead) {
        QVERIFY(treeRead);
        QCOMPARE(describe(fromText), describe(fromTree));
    } else {
        QCOMPARE(describe(fromText), describe({ kept }));
    }

    // The client's way gives the parsed reading's outcome, records and error.
    QList<ServerMessageData> fromRead;
    QString readError;
    QCOMPARE(ServerHistoryReader::read(body, &fromRead, &readError), treeRead);
    QCOMPARE(describe(fromRead), describe(fromTree));
    QCOMPARE(readError, treeError);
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
    QCOMPARE(messages.at(0).noticeContent.srvType, 0);
    QCOMPARE(messages.at(0).noticeContent.title, QString());
    QCOMPARE(messages.at(1).groupNotice.type, QString());
    QVERIFY(messages.at(1).groupNotice.members.isEmpty());
    QCOMPARE(messages.at(2).his, false);
    QCOMPARE(messages.at(2).groupNotice.members.size(), 2);
    QCOMPARE(messages.at(2).groupNotice.members.at(1).id, QStringLiteral("b"));
}

void TestMessageHistory::historyRetries_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("sends");
    QTest::addColumn<bool>("success");

    QTest::newRow("500 three times") << QList<int> { 500, 500, 500, 200 } << 3 << false;
    QTest::newRow("500, 500, 200") << QList<int> { 500, 500, 200 } << 3 << true;
    QTest::newRow("302 refreshes, then 200") << QList<int> { 302, 200 } << 2 << true;
    QTest::newRow("not JSON") << QList<int> { 200 } << 1 << false;
}

void TestMessageHistory::historyRetries()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, sends);
    QFETCH(bool, success);
    const QString url = getUrlCenterMessageSearchById();
    const bool junk = statuses == QList<int> { 200 };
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
    QCOMPARE(log.contains(QStringLiteral("ManualRefreshAuthID return direct.")),
             statuses.at(0) == 302);
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), sends);
}

void TestMessageHistory::historyTimeOut()
{
    const QString url = getUrlCenterMessageSearchById();
    script(url, FakeReply::stall());
    HistoryRun run(new HttpHistoryMsg);
    run.session()->setTimeout(4 * HttpHistoryMsg::kTimeoutMs);
    run.client->getServerMessage(QStringLiteral("s1"), {}, QStringLiteral("c"));
    expectGone(run);
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(run.signals_.first(QStringLiteral("signal_getServerMessageFinished")).at(0).toBool(),
             false);
    QTest::qWait(TimeoutScale::scaled(HttpHistoryMsg::kTimeoutMs) / 2);
    QCOMPARE(requestsTo(url).size(), 1);
    QVERIFY(m_log.sinceMark().contains(
        QStringLiteral("slot_getServerMessageTimeOut(),请求消息超时,sessionid is=s1")));
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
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
        QCOMPARE(result.mid(0, 3), (QVariantList { false, "s1", "c" }));
        QVERIFY(result.at(3).value<QList<ServerMessageData>>().isEmpty());
    } else {
        QCOMPARE(run.signals_.total(), 0);
    }
    QVERIFY(m_log.sinceMark().contains(QStringLiteral("CPassportLoginServer::UserOverdue")));
}

void TestMessageHistory::messageStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("markFailed");
    QTest::addColumn<QString>("logged");

    QTest::newRow("200, any body") << "200" << false << QString();
    QTest::newRow("500") << "500" << true
                         << QStringLiteral("获取消息是否发送到服务端失败，http返回码为500");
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
    QCOMPARE(result.at(1).value<MessageData>().msgText1, QStringLiteral("m-9"));
    QCOMPARE(result.at(1).value<MessageData>().content, QStringLiteral("hello"));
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

    QTest::newRow("no code")
        << "200" << QByteArray(R"({"data":[{"msgId":"a","status":true}]})") << false
        << QVariantMap();
    QTest::newRow("last duplicate wins")
        << "200"
        << QByteArray(
               R"({"code":0,"data":[{"msgId":"a","status":true},{"msgId":"b"},
                                            {"msgId":"a","status":false}]})")
        << true << QVariantMap { { "a", false }, { "b", false } };
    QTest::newRow("no data") << "200" << QByteArray(R"({"code":0})") << true << QVariantMap();
    QTest::newRow("code 1") << "200" << QByteArray(R"({"code":1,"data":[]})") << false
                            << QVariantMap();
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
    QVariantMap actual;
    const auto map = result.at(2).value<QMap<QString, bool>>();
    for (auto it = map.begin(); it != map.end(); ++it)
        actual.insert(it.key(), it.value());
    QCOMPARE(actual, statuses);
}

void TestMessageHistory::deletes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("logged");

    for (const int status : { 200, 500, 480 }) {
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
    QVERIFY(!log.contains(QStringLiteral("删除历史消息失败，http返回码为200")));
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QString::number(status));
}

TOVANE_TEST_MAIN(TestMessageHistory, QCoreApplication)
#include "tst_message_history.moc"
