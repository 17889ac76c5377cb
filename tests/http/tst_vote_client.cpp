// The poll client against the service stand-in: the bodies as the service
// receives them, every status of every call, the replies read into poll
// records (hostile ones too), the two time-outs with a late reply, business
// errors as the monitor gets them, and the demo's polls through the dev
// service.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "recordkit.h"
#include "records/messages/httptransferrequest.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfer/chttpfunnew.h"
#include "vote/httpvote.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using namespace HttpTestKit;

namespace {

// The error code by which businessDetails() picks the poll module's reports from all that the
// monitor received; records under another code are passed over.
const char kVoteTag[] = "lumex-vote-20001";

// The calls, each with the arguments every case gives it.
enum VoteCall { Create, Voters, VoteInfo, VoteList, VoteStatus, VoteRemove, Send };

// The address is asked for anew at each use and not kept, because it follows the environment in
// force: overHttps() switches the environment and then expects an https address from the same
// call. Any value outside the named ones falls to the default branch and reads as Send.
QString voteUrl(int call)
{
    switch (call) {
    case Create:
        return getUrlCenterVoteCreateVote();
    case Voters:
        return getUrlCenterVoteQueryVoteUser();
    case VoteInfo:
        return getUrlCenterVoteGetVoteInfo();
    case VoteList:
        return getUrlCenterVoteGetVotelistByDetail();
    case VoteStatus:
        return getUrlCenterVoteQueryVoteStatus();
    case VoteRemove:
        return getUrlCenterVoteRemoveVote();
    default:
        return getUrlCenterVoteSendVoteResult();
    }
}

// A null objectId makes a text option. In the request body it still goes out as an empty
// "objectId" member, as the first row of createBodies_data() shows.
VoteOptionItem option(const QString &title, const QString &objectId)
{
    VoteOptionItem item;
    item.title = title;
    item.objectId = objectId;
    return item;
}

// The poll that a Create sends when a case brings none of its own. The cases that rely on it look
// at the reply side; createBodies() passes its own data because it compares the body byte by byte.
VoteCreateData sampleVote()
{
    VoteCreateData data;
    data.voteTitle = QStringLiteral("Lunch");
    data.voteType = 1;
    data.endTime = 1767225600000;
    data.voteResType = 1;
    data.options = { option(QStringLiteral("Rice"), QString()) };
    return data;
}

// The arguments here are fixed on purpose: the expected bodies and the expected signal texts in
// the tables below repeat them, so a change here has to be carried into those tables. The data
// argument matters to Create alone.
void startVoteCall(HttpVote *client, int call, const VoteCreateData &data = sampleVote())
{
    switch (call) {
    case Create:
        client->createVote(data);
        break;
    case Voters:
        client->getVoteUser(QStringLiteral("v1"), QStringLiteral("o1"), 1, 1000);
        break;
    case VoteInfo:
        client->getVoteInfo(QStringLiteral("v1"));
        break;
    case VoteList:
        // Page 2, size 20, type 1. The body carries them as pageNo=2&pageSize=20&type=1, while the
        // finished signal gives the type first, hence the "1, 2, 20" in every expected list text.
        client->getVoteList(2, 20, 1);
        break;
    case VoteStatus:
        client->getVoteStatus(QStringLiteral("v1"));
        break;
    case VoteRemove:
        client->removeVote(QStringLiteral("v1"));
        break;
    default:
        // Two ids, so that the joining shows: the body must read optionId=11%2C12, one field with
        // an encoded comma.
        client->sendVoteResult(QStringLiteral("v1"),
                               { QStringLiteral("11"), QStringLiteral("12") });
        break;
    }
}

// A poll by what differs from a default record ("default" when nothing);
// an empty text counts as the default's null one.
QString describeVote(const VoteInfoData &vote)
{
    // Takes its lines by value because it edits them. It is applied to the default dump and to the
    // poll's dump alike, so a text that is empty on one side and null on the other does not count
    // as a difference.
    auto normal = [](QStringList lines) {
        for (QString &line : lines)
            line.replace(QLatin1String("=\"\""), QLatin1String("=<null>"));
        return lines;
    };
    // The baseline comes from a freshly built record, not from a written list, so defaults are not
    // repeated here. A member that was read but equals its default stays out of the text: an
    // expected vote(voteId="v1") also says that nothing else was set.
    const QStringList base = normal(RecordKit::dumpOf(VoteInfoData()));
    QStringList changed;
    for (const QString &line : normal(RecordKit::dumpOf(vote))) {
        // Whole "name=value" lines are compared. What remains keeps the order of the dump, which
        // is why the expected texts list the members in that order.
        if (!base.contains(line))
            changed << line;
    }
    return changed.isEmpty() ? QStringLiteral("default")
                             : QStringLiteral("vote(%1)").arg(changed.join(QLatin1String(", ")));
}

// The type must match exactly. A value of a type not listed becomes "?", so an argument whose type
// changed fails the comparison instead of being converted quietly. Null and empty texts stay apart
// here (null against ''), and lists show just their size; recordsRead() looks at their elements.
QString describeVoteResult(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QMetaType::Int)
        return QString::number(value.toInt());
    if (type == QMetaType::QString)
        return value.toString().isNull() ? QStringLiteral("null")
                                         : QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    // The ids of these record types are registered at run time, so they cannot be case labels;
    // that is why the function is a chain of comparisons.
    if (type == qMetaTypeId<VoteInfoData>())
        return describeVote(value.value<VoteInfoData>());
    if (type == qMetaTypeId<QList<VoteInfoData>>())
        return QStringLiteral("%1 votes").arg(value.value<QList<VoteInfoData>>().size());
    if (type == qMetaTypeId<QList<VoteOptionSelectInfo>>())
        return QStringLiteral("%1 voters").arg(value.value<QList<VoteOptionSelectInfo>>().size());
    return QStringLiteral("?");
}

// "info(false, 'v1', default, 999)": the signal by its call's short name.
QString describeVoteResult(const QString &signal, const QList<QVariant> &arguments)
{
    // A signal missing from this table keeps its full name in the text, so an unexpected one is
    // readable in the failed comparison.
    static const QMap<QString, QString> names {
        { "signal_getVoteListFinished", "list" },    { "signal_getVoteInfoFinished", "info" },
        { "signal_createVoteFinished", "create" },   { "signal_removeVoteFinished", "remove" },
        { "signal_sendVoteResultFinished", "send" }, { "signal_getVoteStatusFinished", "status" },
        { "signal_getVoteUserFinished", "voters" },
    };
    QStringList parts;
    for (const QVariant &argument : arguments)
        parts << describeVoteResult(argument);
    return names.value(signal, signal) + QLatin1Char('(') + parts.join(QLatin1String(", "))
        + QLatin1Char(')');
}

// What run() hands back. The result and the arguments are filled only when exactly one signal
// came; otherwise they stay empty, so check signals_ before taking an argument by index.
struct VoteEnded
{
    // The trailing underscore keeps the name clear of Qt's "signals" keyword macro.
    int signals_ = 0;
    QString result; // the one signal, described
    QList<QVariant> arguments;
};

// Builds a list reply whose count agrees with its elements: manyVotes(2) holds "count":2 and the
// polls v0 and v1, each with one option.
QByteArray manyVotes(int count)
{
    QByteArray json = R"({"code":0,"count":)" + QByteArray::number(count) + R"(,"result":[)";
    // The comma goes before each element but the first, since JSON allows none after the last.
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray(R"({"id":"v)") + QByteArray::number(i)
            + R"(","voteTitle":"t","sublist":[{"title":"a"}]})";
    return json + "]}";
}

} // namespace

// A case files a reply with script(), lets run() or its own client make the call, and then
// compares what sent() saw, the one signal, the log and the monitor's records. QtTest runs the
// private slots and finds the rows of a function by the _data suffix of its name, so the two names
// must change together.
class TestVoteClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createBodies_data();
    void createBodies();
    void requestBodies_data();
    void requestBodies();
    void statuses_data();
    void statuses();
    void readers_data();
    void readers();
    void recordsRead();
    void hostileReplies_data();
    void hostileReplies();
    void timeouts_data();
    void timeouts();
    void overHttps();
    void fromDevService();

private:
    // The reply is filed under host and path, taken from the address valid at this moment. A
    // change of environment therefore has to come before script(), or the call may go to an
    // address without this reply.
    void script(int call, const FakeReply &reply)
    {
        const QUrl url(voteUrl(call));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // The requests that reached the call's address. The cases compare the size with 1, which also
    // rules out a repeated request.
    QList<FakeRequest> sent(int call)
    {
        const QUrl url(voteUrl(call));
        return m_environment.service().requests(url.host(), url.path());
    }
    // One call to its end: the client, its session and replies gone.
    VoteEnded run(int call, bool lengthen = false, const VoteCreateData &data = sampleVote())
    {
        VoteEnded ended;
        // Nothing here deletes the client: run() relies on it to end itself once the call is over,
        // and the wait for allGone() below is the check of that.
        QPointer<HttpVote> client = new HttpVote;
        // The session is looked up among the client's children, so it has to exist as soon as the
        // client is built. Only the session's limit is raised; a timer of the client's own still
        // applies.
        if (lengthen)
            client->findChild<CHttpSession *>()->setTimeout(600000);
        // Both watchers must be in place before the call starts, so that a signal or a deletion
        // during startVoteCall() is not missed.
        ClientSignals signals_(client);
        const ClientWatch watch(client);
        startVoteCall(client, call, data);
        // QtTest-style checks leave the enclosing function with a bare return, which a function
        // returning a value cannot hold. The lambda gives them a void function to leave. A failed
        // wait thus ends only the lambda, and run() goes on to return what it has.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        ended.signals_ = signals_.total();
        // With no signal there is no first name to take, and with several there is no single
        // result, so both cases leave the fields empty and show in the count alone.
        if (ended.signals_ == 1) {
            const QString name = signals_.emitted().first();
            ended.arguments = signals_.first(name);
            ended.result = describeVoteResult(name, ended.arguments);
        }
        return ended;
    }
    // The poll business errors the monitor got; each names the poll module
    // and activity and the call's URL.
    QStringList businessDetails(int call)
    {
        // A report with the right code but the wrong module, activity or address adds a "wrong
        // record" entry after its detail. The list {"busy", "wrong record"} then differs from the
        // expected {"busy"}, so callers need to compare just one list.
        QStringList details;
        for (const QJsonObject &error : m_monitor.businessErrors()) {
            if (error.value("errorCode").toString() != QLatin1String(kVoteTag))
                continue;
            details.append(error.value("errorDetail").toString());
            if (error.value("module").toString() != QLatin1String("vote")
                || error.value("activityName").toString() != QLatin1String("vote")
                || error.value("errorInterface").toString() != voteUrl(call))
                details.append(QStringLiteral("wrong record"));
        }
        return details;
    }

    // Must stay ahead of the three references below: members are initialised in the order of their
    // declaration, and each reference is taken from the bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

// Runs once. If the bench does not start, QtTest skips the cases, and the text in error says why.
void TestVoteClient::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// QtTest calls this before every data row and not just once per function. The cases count on that:
// many rows repeat the same call and still expect exactly one request, one log line or one sample.
void TestVoteClient::init()
{
    m_bench.beginCase(QStringLiteral("auth-vote"));
}

// Also runs after every row, so a row whose own checks passed can still fail on the verdict of
// endCase().
void TestVoteClient::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// The expected bodies are compared byte for byte, so the order of the fields, the encoding and the
// presence of empty fields are all part of what is pinned.
void TestVoteClient::createBodies_data()
{
    QTest::addColumn<VoteCreateData>("data");
    QTest::addColumn<QByteArray>("body");

    VoteCreateData launched;
    launched.voteTitle = QStringLiteral("a &b");
    launched.voteType = 2;
    launched.endTime = 5000000000123; // beyond 32 bits
    // 200 does not fit a signed 8-bit member: it becomes 200 - 256 = -56, and the body must carry
    // that signed number.
    launched.voteResType = qint8(200);
    launched.sharingMode = true;
    launched.voteSubType = 1;
    // Both rows set this member themselves, one to false and one to true, so neither leans on the
    // record's default.
    launched.anonYmous = false;
    launched.options = { option(QStringLiteral("是"), QString()),
                         option(QStringLiteral("Pic \"1\""), QStringLiteral("vote-demo-pic-1")) };
    // The options as jsoncpp's styled writer puts them (non-ASCII as \u
    // escapes), percent-encoded.
    const QByteArray styled = "[\n"
                              "   {\n"
                              "      \"objectId\" : \"\",\n"
                              "      \"title\" : \"\\u662f\"\n"
                              "   },\n"
                              "   {\n"
                              "      \"objectId\" : \"vote-demo-pic-1\",\n"
                              "      \"title\" : \"Pic \\\"1\\\"\"\n"
                              "   }\n"
                              "]\n";
    // The title "a &b" has to arrive as a%20%26b: the space as %20 and not as a plus sign, and the
    // ampersand encoded, since a bare one would start a new form field.
    QTest::newRow("text and picture options")
        << launched
        << "voteTitle=a%20%26b&voteType=2&endTime=5000000000123&voteResType=-56"
           "&sharingMode=true&voteSubType=1&anonYmous=false&sub="
            + QUrl::toPercentEncoding(QString::fromUtf8(styled));

    // Fields without a value still go out under their names. An empty option list is sent as the
    // styled text of an empty array, "[]" and a line feed, which encodes to %5B%5D%0A.
    VoteCreateData bare;
    bare.anonYmous = true;
    QTest::newRow("no options") << bare
                                << QByteArray("voteTitle=&voteType=0&endTime=0&voteResType=0"
                                              "&sharingMode=false&voteSubType=0&anonYmous=true"
                                              "&sub=%5B%5D%0A");
}

// The reply's id n1 must come back in the signal, which shows that the same call that sent the
// body also had its answer read.
void TestVoteClient::createBodies()
{
    QFETCH(VoteCreateData, data);
    QFETCH(QByteArray, body);
    script(Create, FakeReply::json(R"({"code":0,"voteId":"n1"})"));
    QCOMPARE(run(Create, false, data).result, QString("create(true, 'n1', 200)"));
    const QList<FakeRequest> requests = sent(Create);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
}

// The least reply is enough here, since requestBodies() looks at the request and at the number of
// signals, not at what was read. Create is left to createBodies(), where its body needs several
// shapes.
void TestVoteClient::requestBodies_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<FakeReply>("reply");

    const FakeReply ok = FakeReply::json(R"({"code":0})");
    QTest::newRow("voters") << int(Voters)
                            << QByteArray("voteId=v1&optionId=o1&pageNo=1&pageSize=1000") << ok;
    QTest::newRow("details") << int(VoteInfo) << QByteArray("voteId=v1") << ok;
    QTest::newRow("list") << int(VoteList) << QByteArray("pageNo=2&pageSize=20&type=1") << ok;
    QTest::newRow("status") << int(VoteStatus) << QByteArray("voteId=v1") << ok;
    QTest::newRow("removal") << int(VoteRemove) << QByteArray("voteId=v1") << ok;
    QTest::newRow("vote") << int(Send) << QByteArray("voteId=v1&optionId=11%2C12") << ok;
}

void TestVoteClient::requestBodies()
{
    QFETCH(int, call);
    QFETCH(QByteArray, body);
    QFETCH(FakeReply, reply);
    script(call, reply);
    QCOMPARE(run(call).signals_, 1);
    const QList<FakeRequest> requests = sent(call);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    // An exact match: even an added charset parameter would fail it.
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // Only the presence of the cookie is checked, not its value.
    QVERIFY(requests.at(0).hasCookie("imAuthId"));
}

// Four outcomes times seven calls give 28 rows with names such as "list 999". Each row must stream
// its five values in the order of the columns above.
void TestVoteClient::statuses_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("logged"); // "-": no line of the client
    QTest::addColumn<QString>("business"); // "-": none

    // The status is kept as text, ready to be put into the expected signal and log lines. It
    // stands apart from the reply because a dropped connection has no status of its own and is
    // reported as 0.
    struct Column
    {
        const char *name;
        FakeReply reply;
        QString status;
    };
    const QList<Column> columns {
        { "999", FakeReply().setStatus(999).setBody("busy"), "999" },
        { "480", FakeReply().setStatus(480).setBody("expired"), "480" },
        { "500", FakeReply().setStatus(500).setBody("down"), "500" },
        { "dropped", FakeReply::drop(), "0" },
    };
    for (const Column &column : columns) {
        const QString status = column.status;
        // Status 999 has a log text of its own in four calls: details, create, removal and vote.
        // The list and the status call word it like any other failure, and the voters call logs
        // nothing.
        const bool degraded = status == QLatin1String("999");
        // Returns the row by reference, so that the values can be streamed straight into it. The
        // captured references to the column are used within the same pass of the loop.
        auto row = [&](const char *call) -> QTestData & {
            return QTest::addRow("%s %s", call, column.name);
        };
        // A failed list still repeats the type, page and size of the request, so a listener can
        // tell which page failed; the count is 0 and there are no polls.
        row("list") << int(VoteList) << column.reply
                    << QString("list(false, 1, 2, 20, 0, 0 votes, %1)").arg(status)
                    << "HttpVote::slot_getVoteListFinished ERROR,投票列表获取失败,statusCode="
                + status
                    << "-";
        // The id comes back beside the record, but the record itself stays at its defaults,
        // without even the id.
        row("details")
            << int(VoteInfo) << column.reply
            << QString("info(false, 'v1', default, %1)").arg(status)
            << (degraded ? QString("HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败 "
                                   "服务降级,statusCode=999")
                         : "HttpVote::slot_getVoteInfoFinished ERROR,获取投票详情失败,statusCode="
                        + status)
            << "-";
        // The one call here that reports a failed status to the monitor, with the reply's body as
        // the detail, and not for 999. Only "-" means no report: an empty body would still expect
        // one report with an empty detail.
        row("create") << int(Create) << column.reply
                      << QString("create(false, null, %1)").arg(status)
                      << (degraded ? QString(
                              "HttpVote::slot_createVoteFinished ERROR,服务降级,http返回码为999")
                                   : "HttpVote::slot_createVoteFinished "
                                     "ERROR,发布投票提交投票信息到服务端,http返回码为"
                                  + status)
                      << (degraded ? QString("-") : QString::fromUtf8(column.reply.body));
        // These log texts mix ASCII and full-width commas and are looked up as written, so copy
        // them character for character when a line changes.
        row("removal")
            << int(VoteRemove) << column.reply << QString("remove(false, 'v1', %1)").arg(status)
            << (degraded
                    ? QString("HttpVote::slot_removeVoteFinished ERROR,服务降级，http返回码为999")
                    : "HttpVote::slot_removeVoteFinished ERROR,删除投票失败，http返回码为" + status)
            << "-";
        row("vote") << int(Send) << column.reply
                    << QString("send(false, 'v1', default, %1)").arg(status)
                    << (degraded
                            ? QString("HttpVote::slot_sendVoteResultFinished "
                                      "ERROR,发送投票结果到服务器失败,服务降级，http返回码为999")
                            : "HttpVote::slot_sendVoteResultFinished "
                              "ERROR,发送投票结果到服务器失败，http返回码为"
                                + status)
                    << "-";
        // This signal has no place for the HTTP status. Each of the four outcomes arrives as -1
        // with the poll's id, and only the log line tells them apart.
        row("status")
            << int(VoteStatus) << column.reply << QString("status(-1, 'v1')")
            << "HttpVote::slot_getVoteStatusFinished ERROR,获取当前投票有效性状态,http返回码为"
                + status
            << "-";
        // A failure of this call shows in the signal alone: neither a log line of the client nor a
        // business report is expected.
        row("voters") << int(Voters) << column.reply
                      << QString("voters(false, 0 voters, 0, %1)").arg(status) << "-"
                      << "-";
    }
}

void TestVoteClient::statuses()
{
    QFETCH(int, call);
    QFETCH(FakeReply, reply);
    QFETCH(QString, result);
    QFETCH(QString, logged);
    QFETCH(QString, business);
    script(call, reply);
    const VoteEnded ended = run(call);
    QCOMPARE(ended.signals_, 1);
    QCOMPARE(ended.result, result);
    if (logged == QLatin1String("-"))
        QCOMPARE(m_log.count(QStringLiteral("HttpVote::")), 0);
    else
        QCOMPARE(m_log.count(logged), 1);
    // 480 is the passport server's news first.
    QCOMPARE(m_log.count(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")),
             reply.status == 480 ? 1 : 0);
    // The reports reach the monitor on their own time, after the signal. Without this wait the
    // check for an empty list could pass merely because a report was still on its way.
    WAIT_VERIFY(m_monitor.idle());
    if (business == QLatin1String("-"))
        QVERIFY(businessDetails(call).isEmpty());
    else
        WAIT_COMPARE(businessDetails(call), QStringList { business });
    // One timing sample per request, with the status the reply had.
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, voteUrl(call));
}

// Each of these replies arrives with status 200, so what decides the result is the body alone. The
// last column says whether that body, unchanged, must appear as a business error.
void TestVoteClient::readers_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("logged"); // "-": no line of the client
    QTest::addColumn<bool>("business"); // the body as a business error

    const QByteArray notJson = "<html>oops</html>";
    QTest::newRow("details, title only")
        << int(VoteInfo) << QByteArray(R"({"code":0,"data":{"voteTitle":"Only"}})")
        << R"(info(true, 'v1', vote(voteTitle="Only", voteId="v1"), 200))"
        << "-" << false;
    // Code 1 means the poll is gone: the record gets the requested id and voteStatus 3, and the
    // title in the reply's data is ignored. Code 4 in the next row fails as well, but leaves the
    // record at its defaults.
    QTest::newRow("details removed")
        << int(VoteInfo) << QByteArray(R"({"code":1,"data":{"voteTitle":"x"}})")
        << R"(info(false, 'v1', vote(voteId="v1", voteStatus=3), 200))"
        << "-" << false;
    QTest::newRow("details code 4")
        << int(VoteInfo) << QByteArray(R"({"code":4,"data":{"voteTitle":"x"}})")
        << "info(false, 'v1', default, 200)"
        << "-" << false;
    // The expected log text stops at the comma after the message; whatever the client appends to
    // it is not pinned.
    QTest::newRow("details not JSON")
        << int(VoteInfo) << notJson << "info(false, 'v1', default, 200)"
        << "HttpVote::resolveVoteInfoJson Error,json解析失败," << false;
    // The reply names no id, so the voteId in the record is the one the call was made with.
    QTest::newRow("vote result")
        << int(Send) << QByteArray(R"({"code":0,"data":{"partakeNum":3,"voteNum":2}})")
        << R"(send(true, 'v1', vote(partakeNum=3, voteId="v1", voteNum=2), 200))"
        << "-" << false;
    QTest::newRow("vote on a removed poll")
        << int(Send) << QByteArray(R"({"code":1})")
        << R"(send(false, 'v1', vote(voteId="v1", voteStatus=3), 200))"
        << "-" << false;
    QTest::newRow("vote result not JSON")
        << int(Send) << notJson << "send(false, 'v1', default, 200)"
        << "HttpVote::resolveVoteResultJson Error,json解析失败," << false;
    QTest::newRow("empty list") << int(VoteList)
                                << QByteArray(R"({"code":0,"count":0,"result":[]})")
                                << "list(true, 1, 2, 20, 0, 0 votes, 200)"
                                << "-" << false;
    // With a refusing code, the count of 5 and the poll in the reply are both dropped: the signal
    // gives 0 and no polls.
    QTest::newRow("list code 2") << int(VoteList)
                                 << QByteArray(R"({"code":2,"count":5,"result":[{"id":"x"}]})")
                                 << "list(false, 1, 2, 20, 0, 0 votes, 200)"
                                 << "-" << false;
    QTest::newRow("list not JSON")
        << int(VoteList) << notJson << "list(false, 1, 2, 20, 0, 0 votes, 200)"
        << "HttpVote::resolveVoteListJson Error,json解析失败," << false;
    // The codes are translated, not passed on: 0 becomes 1, 1 becomes 3, 2 stays 2, and 7 or an
    // unreadable reply becomes -1.
    QTest::newRow("status 0") << int(VoteStatus) << QByteArray(R"({"code":0})") << "status(1, 'v1')"
                              << "-" << false;
    QTest::newRow("status 1") << int(VoteStatus) << QByteArray(R"({"code":1})") << "status(3, 'v1')"
                              << "-" << false;
    QTest::newRow("status 2") << int(VoteStatus) << QByteArray(R"({"code":2})") << "status(2, 'v1')"
                              << "-" << false;
    QTest::newRow("status 7") << int(VoteStatus) << QByteArray(R"({"code":7})")
                              << "status(-1, 'v1')"
                              << "-" << false;
    QTest::newRow("status not JSON") << int(VoteStatus) << notJson << "status(-1, 'v1')"
                                     << "-" << false;
    // The number after the voters is 1 for code 1 but 0 for code 3 and for a reply that is not
    // JSON, so it is not simply the reply's code. The voter in this reply is dropped.
    QTest::newRow("voters code 1")
        << int(Voters) << QByteArray(R"({"code":1,"result":[{"userId":"u"}]})")
        << "voters(false, 0 voters, 1, 200)"
        << "-" << false;
    QTest::newRow("voters code 3")
        << int(Voters) << QByteArray(R"({"code":3})") << "voters(false, 0 voters, 0, 200)"
        << "-" << false;
    QTest::newRow("voters not JSON") << int(Voters) << notJson << "voters(false, 0 voters, 0, 200)"
                                     << "-" << false;
    QTest::newRow("created") << int(Create) << QByteArray(R"({"code":0,"voteId":"n9"})")
                             << "create(true, 'n9', 200)"
                             << "-" << false;
    // The reply does hold an id, but a refused poll must not hand it on, so the signal carries a
    // null text. The refusal goes to the monitor with the whole body.
    QTest::newRow("create refused")
        << int(Create) << QByteArray(R"({"code":5,"voteId":"n9"})") << "create(false, null, 200)"
        << "-" << true;
    QTest::newRow("create not JSON") << int(Create) << notJson << "create(false, null, 200)"
                                     << "-" << true;
    // The service may leave the code out: it reads as 0.
    QTest::newRow("removed, no code")
        << int(VoteRemove) << QByteArray(R"({"data":null})") << "remove(true, 'v1', 200)"
        << "-" << false;
    QTest::newRow("removed") << int(VoteRemove) << QByteArray(R"({"code":0})")
                             << "remove(true, 'v1', 200)"
                             << "-" << false;
    QTest::newRow("removal refused")
        << int(VoteRemove) << QByteArray(R"({"code":2})") << "remove(false, 'v1', 200)"
        << "-" << true;
    QTest::newRow("removal not JSON") << int(VoteRemove) << notJson << "remove(false, 'v1', 200)"
                                      << "-" << true;
}

void TestVoteClient::readers()
{
    QFETCH(int, call);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    QFETCH(QString, logged);
    QFETCH(bool, business);
    script(call, FakeReply::json(body));
    const VoteEnded ended = run(call);
    QCOMPARE(ended.signals_, 1);
    QCOMPARE(ended.result, result);
    if (logged == QLatin1String("-"))
        QCOMPARE(m_log.count(QStringLiteral("HttpVote::")), 0);
    else
        QCOMPARE(m_log.count(logged), 1);
    WAIT_VERIFY(m_monitor.idle());
    // The detail is the raw body, unreadable replies included, so the text of the row serves as
    // the expected value.
    if (business)
        WAIT_COMPARE(businessDetails(call), QStringList { QString::fromUtf8(body) });
    else
        QVERIFY(businessDetails(call).isEmpty());
}

// Checks members one by one, because describeVoteResult() reduces a list to its size and would
// hide a wrong value inside it.
void TestVoteClient::recordsRead()
{
    // A list page: every member of a poll and of its options, in order; the
    // low eight bits of the 8-bit members.
    script(VoteList, FakeReply::json(R"({"code":0,"count":7,"result":[
        {"id":"v7","code":300,"endTime":5000000000123,"createTime":1700000000000,"voteType":2,
         "sharingMode":true,"partakeNum":12,"voteTitle":"午饭","userId":"u1","userName":"李娜",
         "voteSubType":1,"voteResType":200,"voteStatus":2,"userSubStatus":true,
         "companyCode":"c1","voteNum":9,"anonYmous":true,
         "sublist":[{"title":"米饭","objectId":"","optionId":"11","selectNum":5,
                     "totalPercentage":"55.6","optionSelect":true},
                    {"title":"Noodles","objectId":"vote-demo-pic-2","optionId":"12","selectNum":4,
                     "totalPercentage":"44.4","optionSelect":false},
                    {"title":"Third","optionId":"13"}]},
        {"id":8,"voteTitle":"No options"}]})"));
    VoteEnded ended = run(VoteList);
    QCOMPARE(ended.signals_, 1);
    // The count is taken from the reply and not from the number of elements: 7 here, though the
    // page holds two polls.
    QCOMPARE(ended.arguments.at(4).toInt(), 7);
    const QList<VoteInfoData> votes = ended.arguments.at(5).value<QList<VoteInfoData>>();
    QCOMPARE(votes.size(), 2);
    const VoteInfoData &first = votes.at(0);
    QCOMPARE(first.voteId, QString("v7"));
    // 300 keeps its low eight bits: 300 - 256 = 44.
    QCOMPARE(first.code, 44);
    QCOMPARE(first.endTime, Q_INT64_C(5000000000123));
    QCOMPARE(first.createTime, Q_INT64_C(1700000000000));
    QCOMPARE(first.voteType, 2);
    QVERIFY(first.sharingMode);
    QCOMPARE(first.partakeNum, 12);
    QCOMPARE(first.voteTitle, QString("午饭"));
    QCOMPARE(first.userId, QString("u1"));
    QCOMPARE(first.userName, QString("李娜"));
    QCOMPARE(first.voteSubType, qint8(1));
    // 200 again turns into -56, this time on reading, as the member is a signed 8-bit one.
    QCOMPARE(first.voteResType, qint8(-56));
    QCOMPARE(first.voteStatus, 2);
    QVERIFY(first.userSubStatus);
    QCOMPARE(first.companyCode, QString("c1"));
    QCOMPARE(first.voteNum, 9);
    QVERIFY(first.anonYmous);
    QCOMPARE(first.options.size(), 3);
    QCOMPARE(first.options.at(0).title, QString("米饭"));
    QCOMPARE(first.options.at(0).optionId, QString("11"));
    QCOMPARE(first.options.at(0).selectNum, 5);
    QCOMPARE(first.options.at(0).totalPercentage, QString("55.6"));
    QVERIFY(first.options.at(0).optionSelect);
    QCOMPARE(first.options.at(1).objectId, QString("vote-demo-pic-2"));
    QVERIFY(!first.options.at(1).optionSelect);
    QCOMPARE(first.options.at(2).title, QString("Third"));
    // The third option has no "selectNum" in the reply, and a missing number reads as 0.
    QCOMPARE(first.options.at(2).selectNum, 0);
    // A numeric id reads as its digits; no "sublist", no options.
    QCOMPARE(votes.at(1).voteId, QString("8"));
    QCOMPARE(votes.at(1).code, 0);
    QVERIFY(votes.at(1).options.isEmpty());

    // Voters: their five members in order.
    script(Voters, FakeReply::json(R"({"code":0,"result":[
        {"userId":"u1","objectId":"head-1","userName":"李娜","employeeCode":"E01","subTime":1700000000123},
        {"userId":"u2"}]})"));
    // A second client in the same case. Its reply lies under the voters' own address, so the
    // list's reply does not get in its way.
    ended = run(Voters);
    QCOMPARE(ended.result, QString("voters(true, 2 voters, 0, 200)"));
    const QList<VoteOptionSelectInfo> voters
        = ended.arguments.at(1).value<QList<VoteOptionSelectInfo>>();
    QCOMPARE(voters.at(0).userId, QString("u1"));
    QCOMPARE(voters.at(0).objectId, QString("head-1"));
    QCOMPARE(voters.at(0).userName, QString("李娜"));
    QCOMPARE(voters.at(0).employeeCode, QString("E01"));
    QCOMPARE(voters.at(0).subTime, Q_INT64_C(1700000000123));
    QCOMPARE(voters.at(1).userId, QString("u2"));
    QCOMPARE(voters.at(1).subTime, Q_INT64_C(0));
}

// These replies are odd in shape or size but arrive in order. hostileReplies() checks just the one
// signal and its text, not the log or the monitor.
void TestVoteClient::hostileReplies_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    // Each of these codes could pass for 0 through a loose conversion, which would turn a
    // malformed reply into a success. All four must count as failure in the five calls below,
    // unlike a missing code, which the removal in readers_data() takes as 0.
    for (const QByteArray &code :
         { QByteArray("\"0\""), QByteArray("0.5"), QByteArray("1e300"), QByteArray("{\"n\":0}") }) {
        // The object is left open on purpose; each row adds its own members and the closing brace.
        const QByteArray head = "{\"code\":" + code;
        QTest::addRow("details, code %s", code.constData())
            << int(VoteInfo) << head + R"(,"data":{"voteTitle":"x"}})"
            << "info(false, 'v1', default, 200)";
        QTest::addRow("list, code %s", code.constData())
            << int(VoteList) << head + R"(,"count":1,"result":[{"id":"x"}]})"
            << "list(false, 1, 2, 20, 0, 0 votes, 200)";
        QTest::addRow("voters, code %s", code.constData())
            << int(Voters) << head + R"(,"result":[{"userId":"u"}]})"
            << "voters(false, 0 voters, 0, 200)";
        QTest::addRow("status, code %s", code.constData()) << int(VoteStatus) << head + "}"
                                                           << "status(-1, 'v1')";
        QTest::addRow("removal, code %s", code.constData()) << int(VoteRemove) << head + "}"
                                                            << "remove(false, 'v1', 200)";
    }
    QTest::newRow("root an array")
        << int(VoteInfo) << QByteArray(R"([{"code":0}])") << "info(false, 'v1', default, 200)";
    // The code alone decides about success. Data of the wrong shape is passed over, so the call
    // succeeds with a record that holds only the requested id.
    QTest::newRow("data an array")
        << int(VoteInfo) << QByteArray(R"({"code":0,"data":[{"voteTitle":"x"}]})")
        << R"(info(true, 'v1', vote(voteId="v1"), 200))";
    QTest::newRow("sublist an object")
        << int(Send) << QByteArray(R"({"code":0,"data":{"sublist":{"title":"x"}}})")
        << R"(send(true, 'v1', vote(voteId="v1"), 200))";
    // The count of 1 is kept although nothing could be read as a poll, so a listener cannot take
    // the count for the size of the list.
    QTest::newRow("result an object")
        << int(VoteList) << QByteArray(R"({"code":0,"count":1,"result":{"id":"x"}})")
        << "list(true, 1, 2, 20, 1, 0 votes, 200)";
    QTest::newRow("voters an object")
        << int(Voters) << QByteArray(R"({"code":0,"result":{"userId":"u"}})")
        << "voters(true, 0 voters, 0, 200)";
    // Elements that are not objects are skipped, not turned into empty polls: of four elements one
    // remains, and the count still says 3.
    QTest::newRow("elements numbers")
        << int(VoteList) << QByteArray(R"({"code":0,"count":3,"result":[1,"x",null,{"id":"k"}]})")
        << "list(true, 1, 2, 20, 3, 1 votes, 200)";
    QTest::newRow("voters numbers")
        << int(Voters) << QByteArray(R"({"code":0,"result":[7,[],{"userId":"u"}]})")
        << "voters(true, 1 voters, 0, 200)";
    // A default record has no options, so every line of the one option read differs from the
    // baseline and appears, even those at their own defaults.
    QTest::newRow("options numbers")
        << int(VoteInfo) << QByteArray(R"({"code":0,"data":{"sublist":[3,{"title":"t"}]}})")
        << R"(info(true, 'v1', vote(voteId="v1", options=size 1, options.[0].title="t", )"
           R"(options.[0].objectId=<null>, options.[0].optionId=<null>, options.[0].selectNum=0, )"
           R"(options.[0].totalPercentage=<null>, options.[0].optionSelect=false), 200))";
    // No member is converted from a wrong type: the text "5" is not taken as an end time, nor
    // "yes" as true. Each such member keeps its default, and the rest of the reply is still
    // accepted.
    QTest::newRow("wrong member types")
        << int(VoteInfo)
        << QByteArray(
               R"({"code":0,"data":{"voteTitle":{},"endTime":"5","voteType":1e300,"sharingMode":"yes","partakeNum":[1]}})")
        << R"(info(true, 'v1', vote(voteId="v1"), 200))";
    // 4294967301 is 2^32 + 5, and its low 32 bits leave 5. The 1e300 of the next row is no whole
    // number of any integer width and reads as 0 instead.
    QTest::newRow("count beyond 32 bits")
        << int(VoteList) << QByteArray(R"({"code":0,"count":4294967301,"result":[]})")
        << "list(true, 1, 2, 20, 5, 0 votes, 200)";
    QTest::newRow("count 1e300") << int(VoteList)
                                 << QByteArray(R"({"code":0,"count":1e300,"result":[]})")
                                 << "list(true, 1, 2, 20, 0, 0 votes, 200)";
    // 1 << 20 is 1048576 characters; the whole title must come back uncut.
    const QByteArray megabyte(1 << 20, 'x');
    QTest::newRow("1 MB title") << int(VoteInfo)
                                << R"({"code":0,"data":{"voteTitle":")" + megabyte + "\"}}"
                                << R"(info(true, 'v1', vote(voteTitle=")"
            + QString::fromLatin1(megabyte) + R"(", voteId="v1"), 200))";
    // The body holds the NUL as a JSON escape, whose backslash the raw string preserves. The
    // expected text puts in a real zero character, so a reader that stopped at it would lose the
    // rest of the title and the record's id.
    QTest::newRow("NUL, quotes and SQL")
        << int(VoteInfo)
        << QByteArray(R"({"code":0,"data":{"voteTitle":"a\u0000b\"'; DROP TABLE x; --"}})")
        << QStringLiteral("info(true, 'v1', vote(voteTitle=\"a") + QChar(0)
            + QStringLiteral("b\"'; DROP TABLE x; --\", voteId=\"v1\"), 200)");
    QTest::newRow("10000 polls") << int(VoteList) << manyVotes(10000)
                                 << "list(true, 1, 2, 20, 10000, 10000 votes, 200)";
}

void TestVoteClient::hostileReplies()
{
    QFETCH(int, call);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    script(call, FakeReply::json(body));
    const VoteEnded ended = run(call);
    QCOMPARE(ended.signals_, 1);
    QCOMPARE(ended.result, result);
}

// The last number of each expected signal is 0, as for a dropped connection: a call ended by a
// timer has no HTTP status.
void TestVoteClient::timeouts_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("logged");

    QTest::newRow("list") << int(VoteList) << "list(false, 1, 2, 20, 0, 0 votes, 0)"
                          << "HttpVote::slot_getVoteListTimeOut(),请求投票列表超时.";
    // The details share the list's timer but hear their own answer.
    QTest::newRow("details") << int(VoteInfo) << "info(false, 'v1', default, 0)"
                             << "HttpVote::slot_getVoteListTimeOut(),请求投票详情超时.";
    QTest::newRow("vote") << int(Send) << "send(false, 'v1', default, 0)"
                          << "HttpVote::slot_VoteTimeOut(),发送投票结果超时.";
}

// Builds its own client instead of using run(), because the signals must still be watched after
// the client is gone, when the held reply is let go.
void TestVoteClient::timeouts()
{
    QFETCH(int, call);
    QFETCH(QString, result);
    QFETCH(QString, logged);
    // The gate holds the reply back until releaseGate(). Its content is a valid success, so a late
    // reply that was accepted after all would show as a second signal.
    script(call, FakeReply::json(R"({"code":0,"count":1,"result":[{"id":"late"}]})").setGated());
    QPointer<HttpVote> client = new HttpVote;
    // The session's own time-out would end the request first.
    client->findChild<CHttpSession *>()->setTimeout(600000);
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    startVoteCall(client, call);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(signals_.total(), 1);
    const QString name = signals_.emitted().first();
    QCOMPARE(describeVoteResult(name, signals_.first(name)), result);
    QCOMPARE(m_log.count(logged), 1);
    // The held reply goes out now and answers no one.
    m_environment.service().releaseGate();
    // The wait runs the event loop, which a plain sleep would not do, so a late reply has its
    // chance to be delivered before the signals are counted again.
    QTest::qWait(200);
    QCOMPARE(signals_.total(), 1);
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    // The request that was given up still leaves its one sample, marked as timed out, and the late
    // reply adds no second one.
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).errorCode, QString("103"));
    QCOMPARE(samples.at(0).errorText, QString("Http请求超时!"));
}

void TestVoteClient::overHttps()
{
    // Must come first: script() and the client both work out the address from the environment in
    // force.
    m_environment.setEnvironmentType(0);
    QCOMPARE(QUrl(voteUrl(VoteInfo)).scheme(), QString("https"));
    script(VoteInfo, FakeReply::json(R"({"code":0,"data":{"voteTitle":"s"}})"));
    QCOMPARE(run(VoteInfo).result,
             QString(R"(info(true, 'v1', vote(voteTitle="s", voteId="v1"), 200))"));
    const QList<FakeRequest> requests = sent(VoteInfo);
    QCOMPARE(requests.size(), 1);
    // The scheme as the receiving side saw it, which shows that the request itself went over https
    // and not just that the address says so.
    QCOMPARE(requests.at(0).scheme, QString("https"));
}

void TestVoteClient::fromDevService()
{
    // The demo's polls: three in the list, one with picture options whose
    // pictures the store serves; the details, the voters and the status of
    // a poll.
    m_environment.setEnvironmentType(0);
    const QString folder = TestSupport::makeCaseDir("devservice");
    // The demo's object store, as tools/run-demo copies it.
    QVERIFY(QDir().mkpath(folder + "/store"));
    const QDir sample(TestPaths::inBuildTree(SAMPLE_STORE));
    // QFile::copy() does not overwrite and returns false if the target exists, so each picture
    // needs a store without a file of that name.
    for (const QString &name : sample.entryList(QDir::Files))
        QVERIFY(QFile::copy(sample.filePath(name), folder + "/store/" + name));
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES), folder, &error,
                              folder + "/store"),
             qPrintable(error));
    // The session's own time-out waits longer than a loaded machine's TLS
    // handshake; the list and the details keep their timer.
    const VoteEnded list = run(VoteList, true);
    const VoteEnded details = run(VoteInfo, true);
    const VoteEnded voters = run(Voters, true);
    const VoteEnded status = run(VoteStatus, true);
    // A vote launched from the creation form gets a new id.
    const VoteEnded created = run(Create, true);
    // The option grid's pictures: thumbnail downloads by object id, as the
    // vote windows' picture loader asks for them.
    QStringList downloaded;
    for (int i = 1; i <= 4; ++i) {
        const QString objectId = QStringLiteral("vote-demo-pic-%1").arg(i);
        HttpTransferRequest request;
        request.setType(5);
        // The first name is "vote-demo-pic-1.jpg.256x256.jpg". It also names the local file, while
        // the object id goes into the request without any suffix.
        request.fileName = objectId + QStringLiteral(".jpg.256x256.jpg");
        request.isThumbnail = true;
        request.localPath = folder + QLatin1Char('/') + request.fileName;
        request.objectId = objectId;
        auto *transfer = new CHttpFunNew;
        // The spy has to exist before startRequest(), or a transfer that finished early would go
        // unseen and the wait would run its full length.
        QSignalSpy finished(transfer, &CHttpFunNew::signal_httpRequestFinished);
        transfer->startRequest(request);
        QVERIFY(finished.wait(30000));
        QFile picture(request.localPath);
        QFile original(sample.filePath(objectId));
        // The thumbnail must equal the stored file byte for byte. A picture that cannot be opened
        // or differs is simply not added, and the size check after the loop turns that into a
        // failure.
        if (picture.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly)
            && picture.readAll() == original.readAll())
            downloaded << objectId;
    }
    devService.stop(&m_environment.service());
    QCOMPARE(downloaded.size(), 4);
    QCOMPARE(created.result, QStringLiteral("create(true, 'v-new-1', 200)"));

    QCOMPARE(list.signals_, 1);
    QVERIFY(list.arguments.at(0).toBool());
    const QList<VoteInfoData> votes = list.arguments.at(5).value<QList<VoteInfoData>>();
    QCOMPARE(votes.size(), 3);
    QCOMPARE(list.arguments.at(4).toInt(), 3);
    QStringList pictures;
    for (const VoteInfoData &vote : votes) {
        QVERIFY(!vote.voteId.isEmpty());
        QVERIFY(vote.options.size() >= 2);
        for (const VoteOptionItem &item : vote.options) {
            if (!item.objectId.isEmpty())
                pictures << item.objectId;
        }
    }
    // The ids were gathered in the order of the polls and of their options, so this comparison
    // also pins that order and rules out a further picture option.
    QCOMPARE(pictures,
             (QStringList { "vote-demo-pic-1", "vote-demo-pic-2", "vote-demo-pic-3",
                            "vote-demo-pic-4" }));

    QCOMPARE(details.signals_, 1);
    QVERIFY(details.arguments.at(0).toBool());
    // The arguments of this signal are success, id, record and status, so the record sits at index
    // 2.
    const VoteInfoData vote = details.arguments.at(2).value<VoteInfoData>();
    QCOMPARE(vote.voteId, QString("v1"));
    QVERIFY(!vote.voteTitle.isEmpty());
    QVERIFY(vote.options.size() >= 2);

    QCOMPARE(voters.signals_, 1);
    QVERIFY(voters.arguments.at(0).toBool());
    QVERIFY(!voters.arguments.at(1).value<QList<VoteOptionSelectInfo>>().isEmpty());
    QCOMPARE(status.result, QString("status(1, 'v1')"));
}

// A QCoreApplication is enough, as the cases need an event loop but open no windows. The moc file
// is included below because a class with Q_OBJECT is defined in this source file and not in a
// header.
TOVANE_TEST_MAIN(TestVoteClient, QCoreApplication)
#include "tst_vote_client.moc"
