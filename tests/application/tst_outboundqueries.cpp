#include "baseevent.h"
#include "busrecorder.h"
#include "clouduserlookup.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "maineventprocess.h"
#include "outboundtable.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/presencedata.h"
#include "records/messages/messagedata.h"
#include "records/services/agentdata.h"
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"
#include "standinbed.h"
#include "standindecode.h"
#include "standinprobe.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QTimer>

#include <functional>

namespace {

// Absent and Empty must give the caller the same default, but they differ on the bus: Absent
// records no event at all, while Empty records one that was delivered and came back without data.
enum class State {
    Answering, // the stand-in answers from its fixture
    Absent, // the target is not loaded
    Silent, // the stand-in leaves the request in the payload
    Empty, // the stand-in answers with an empty payload
};

// Turns a record into JSON so that records of different types can be compared as plain values. The
// type name is looked up at run time and nothing here checks it against T, so the two must be kept
// matching by hand.
template<typename T> QJsonValue describeRecord(const char *type, const T &record)
{
    return StandinDecode::recordKind(QLatin1String(type))->describe(&record);
}

// The form in which a fixture describes a record answer: the record type, plus the fields to fill
// in. The same field object then serves as the expected result in the cases below.
QJsonObject recordReply(const char *type, const QJsonObject &fields)
{
    return { { "record", type }, { "fields", fields } };
}

// One query: how to call it, the fixture's answer, and what the caller gets
// when it is answered, when nobody answers (absent, empty) and when the
// stand-in leaves the request where the answer goes.
struct QueryCase
{
    int code;
    std::function<QJsonValue()> call;
    // A single key names the type to be streamed and holds the value. An int64 is given as text
    // because a JSON number is commonly held as a double, which cannot hold all 64-bit integers
    // exactly.
    QJsonObject reply;
    QJsonValue answered;
    QJsonValue fallback;
    // What comes out when the request's own bytes are read as the answer. For 4255 the text "chat"
    // is streamed as a byte length and four UTF-16 units of two bytes, so an int read yields 8.
    // For 4457 the first of the three texts, "a", is read back. For 5002 and its neighbours the
    // leading int 3 is taken as a text's byte length; it is odd, which no UTF-16 text can have, so
    // the result is empty.
    QJsonValue asRequest;
};

const QList<QueryCase> &queryCases()
{
    const QJsonObject noFriend { { "jid", "" }, { "groupName", "" } };
    const QJsonObject friend7 { { "jid", "u7" }, { "groupName", "g7" } };
    const QJsonObject noLogin { { "accountName", "" }, { "userId", "" } };
    const QJsonObject login { { "accountName", "acc" }, { "userId", "me" } };
    const QJsonObject noGroup { { "roomJid", "" }, { "roomName", "" } };
    const QJsonObject group { { "roomJid", "g9" }, { "roomName", "Team" } };
    const QJsonObject noService { { "servicecode", "" }, { "name", "" } };
    const QJsonObject service { { "servicecode", "s9" }, { "name", "News" } };
    const QJsonObject noAgent { { "agentJid", "" }, { "name", "" }, { "channelId", "" } };
    const QJsonObject agent { { "agentJid", "a9" }, { "name", "Agent" }, { "channelId", "c9" } };
    const QJsonObject noChannel { { "channelId", "" }, { "channelName", "" } };
    const QJsonObject channel { { "channelId", "c9" }, { "channelName", "Help" } };
    const QJsonObject asked { { "userId", "p1" } };
    const QJsonObject noChats { { "keys", QJsonArray() } };
    const QJsonObject chats { { "keys", QJsonArray { "c1", "c2" } } };

    // Static, because queryCase() hands out references into this list that must outlive the call.
    // A row of the outbound table that has a reply needs an entry here, with its arguments
    // repeated in requestOf().
    static const QList<QueryCase> all = {
        { 4157, [] { return describeRecord("FriendData", MainEventProcess::getFriendData("u1")); },
          recordReply("FriendData", friend7), friend7, noFriend, noFriend },
        { 4200,
          [] { return QJsonValue(MainEventProcess::queryEvent4200()); },
          { { "int64", "4294967338" } },
          42,
          0,
          0 },
        // An int read from the request: the byte length of "chat".
        { 4255,
          [] { return QJsonValue(MainEventProcess::queryEvent4255("chat")); },
          { { "int", 5 } },
          5,
          0,
          8 },
        { 4259,
          [] {
              const auto map = MainEventProcess::queryEvent4259();
              // The expected value holds only the map's keys, so this case shows which chats
              // arrived and not what their message lists contain.
              return describeRecord("QMap<QString,QList<MessageData>>", map);
          },
          recordReply("QMap<QString,QList<MessageData>>", chats), chats, noChats, noChats },
        { 4260,
          [] { return QJsonValue(MainEventProcess::queryEvent4260("t0")); },
          { { "string", "answer" } },
          "answer",
          "",
          "t0" },
        { 4261,
          [] { return QJsonValue(MainEventProcess::queryEvent4261("t1")); },
          { { "string", "other" } },
          "other",
          "",
          "t1" },
        { 4296,
          [] { return QJsonValue(MainEventProcess::queryEvent4296("f")); },
          { { "bool", true } },
          true,
          false,
          false },
        { 4298,
          [] { return QJsonValue(MainEventProcess::queryEvent4298()); },
          { { "bool", true } },
          true,
          false,
          false },
        { 4339,
          [] { return QJsonValue(MainEventProcess::queryEvent4339("d")); },
          { { "bool", true } },
          true,
          false,
          false },
        { 4341,
          [] {
              LoginConfigData *record = MainEventProcess::getLoginUserRecord();
              const QJsonValue fields = describeRecord("LoginConfigData", *record);
              // The caller owns this record, so it is deleted here, after its fields have been
              // copied into JSON.
              delete record;
              return fields;
          },
          recordReply("LoginConfigData", login), login, noLogin, noLogin },
        { 4366,
          [] { return QJsonValue(MainEventProcess::queryEvent4366()); },
          { { "string", "peer" } },
          "peer",
          "",
          "" },
        { 4422, [] { return describeRecord("MucData", MainEventProcess::getMucData("g1")); },
          recordReply("MucData", group), group, noGroup, noGroup },
        { 4457,
          [] { return QJsonValue(MainEventProcess::queryEvent4457("a", "b", "c")); },
          { { "string", "file" } },
          "file",
          "",
          "a" },
        // The default presence carries the asked user id.
        { 4602,
          [] { return describeRecord("PresenceData", MainEventProcess::queryEvent4602("p1")); },
          recordReply("PresenceData", { { "userId", "p9" } }), QJsonObject { { "userId", "p9" } },
          asked, asked },
        { 4628,
          [] {
              return describeRecord("CServiceNumData", MainEventProcess::getServiceNumData("s1"));
          },
          recordReply("CServiceNumData", service), service, noService, noService },
        { 4748, [] { return describeRecord("AgentData", MainEventProcess::queryEvent4748("me")); },
          recordReply("AgentData", agent), agent, noAgent, noAgent },
        { 4799,
          [] { return describeRecord("CSChannelData", MainEventProcess::queryEvent4799("ch")); },
          recordReply("CSChannelData", channel), channel, noChannel, noChannel },
        { 4918,
          [] { return QJsonValue(QJsonArray::fromStringList(MainEventProcess::queryEvent4918())); },
          { { "stringList", QJsonArray { "x", "y" } } },
          QJsonArray { "x", "y" },
          QJsonArray(),
          QJsonArray() },
        { 4933,
          [] { return QJsonValue(MainEventProcess::getChatLeftWidth()); },
          { { "int", 240 } },
          240,
          0,
          0 },
        // The request (an int, a bool) does not read as a text: empty.
        { 5002,
          [] { return QJsonValue(MainEventProcess::startShareSelect(3, true)); },
          { { "string", "share" } },
          "share",
          "",
          "" },
        { 5003,
          [] { return QJsonValue(MainEventProcess::startScheduleSelect(3)); },
          { { "string", "schedule" } },
          "schedule",
          "",
          "" },
        { 5004,
          [] { return QJsonValue(MainEventProcess::startSelectUser(3)); },
          { { "string", "users" } },
          "users",
          "",
          "" },
    };
    return all;
}

// The values each call above puts into its request, as the stand-in decodes them.
QJsonArray requestOf(int code)
{
    // Codes that send no arguments, such as 4200 or 4933, are left out on purpose: value() gives
    // an empty array for them, which is just what the recorded event must show.
    static const QMap<int, QJsonArray> requests = {
        { 4157, { "u1" } },    { 4255, { "chat" } },
        { 4260, { "t0" } },    { 4261, { "t1" } },
        { 4296, { "f" } },     { 4339, { "d" } },
        { 4422, { "g1" } },    { 4457, { "a", "b", "c" } },
        { 4602, { "p1" } },    { 4628, { "s1" } },
        { 4748, { "me" } },    { 4799, { "ch" } },
        { 5002, { 3, true } }, { 5003, { 3 } },
        { 5004, { 3 } },
    };
    return requests.value(code);
}

const QueryCase &queryCase(int code)
{
    for (const QueryCase &candidate : queryCases()) {
        if (candidate.code == code)
            return candidate;
    }
    // A table row without a case ends the whole run here instead of being skipped unnoticed.
    // qFatal() does not return, so no value is needed after it.
    qFatal("no case for %d", code);
}

QString targetName(int code)
{
    // Takes the first target of the row. The code must be in the outbound table, since the
    // looked-up row is used without a null check.
    return QLatin1String(OutboundTable::query(code)->targets.first().name);
}

// Every stand-in's fixture section: the answers of its queries, or all of
// them silent.
QJsonObject fixtureFor(State state)
{
    QJsonObject fixture;
    for (const QueryCase &query : queryCases()) {
        // Several queries can share one target, so the section built so far is fetched, extended
        // and put back. value() returns a copy, and without the insert at the end of the loop the
        // additions would be lost.
        QJsonObject section = fixture.value(targetName(query.code)).toObject();
        if (state == State::Answering) {
            QJsonObject replies = section.value("replies").toObject();
            replies.insert(QString::number(query.code), query.reply);
            section.insert("replies", replies);
        } else if (state == State::Silent) {
            QJsonArray silent = section.value("silent").toArray();
            silent.append(query.code);
            section.insert("silent", silent);
        }
        fixture.insert(targetName(query.code), section);
    }
    return fixture;
}

// A fixture in which `standin` answers `code` with `reply` and nothing else.
QJsonObject oneReply(const QString &standin, int code, const QJsonObject &reply)
{
    const QJsonObject replies { { QString::number(code), reply } };
    return { { standin, QJsonObject { { "replies", replies } } } };
}

// What 4233 answers when nothing is known about the user: five texts that are present but empty,
// which is not the same as an empty payload.
const QStringList kNoUser { "", "", "", "", "" };

// Writes with QDataStream's default version, and fiveTexts() reads with the same default. Setting
// a version in one of them means setting it in the other.
QByteArray streamed(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

QStringList fiveTexts(const QByteArray &payload)
{
    QDataStream in(payload);
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        QString text;
        in >> text;
        texts.append(text);
    }
    // A payload that ends early gives a one-element list that equals none of the expected five.
    // Without this check, an event that got no answer would read as five empty texts and pass for
    // kNoUser.
    return in.status() == QDataStream::Ok ? texts : QStringList { "unreadable" };
}

// Event 4233 or 4223 as a plug-in sends it to the main program.
QByteArray toMain(int code, const QByteArray &payload = {})
{
    BaseEvent event(code, payload, PLUGIN_ID_MAIN, PLUGIN_ID_TALKCORE);
    EventManager::instance()->dispatch(&event);
    return event.payload;
}

// cleanup() does not empty the cloud user record, so both cloud tests call this at their start and
// again at their end to keep their values from leaking into each other.
void clearCloudUser()
{
    toMain(4223, streamed([](QDataStream &out) {
               for (int i = 0; i < 5; ++i)
                   out << QString();
           }));
}

} // namespace

// Needed to use State as a test data column and to fetch it again. The macro specialises a
// template of Qt, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(State)

class TestOutboundQueries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void everyQuery_data();
    void everyQuery();
    void lowBitsOf4200_data();
    void lowBitsOf4200();
    void cutShortList_data();
    void cutShortList();
    void loginRecordIsNewPerCall();
    void agentRecordStaysThePluginsOwn();
    void cachedLookups_data();
    void cachedLookups();
    void headImage_data();
    void headImage();
    void wrappers();
    void cloudUserRecord();
    void cloudUserLookupRunsOnce();

private:
    void load(State state, const QJsonObject &fixture = {});

    // One context serves all tests of the class, so entries merged into its maps by one test may
    // still be there in the next. Tests use their own keys and user names for that reason.
    AppContext m_context;
    LogCapture m_log;
    QString m_pluginsDir;
    // Replaced by each load() and deleted in cleanup(). It is null in the tests that never call
    // load(), such as wrappers() and the two cloud user tests.
    BusRecorder *m_recorder = nullptr;
};

void TestOutboundQueries::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
    // The directory is made once and reused by each load(); what changes between tests is only the
    // fixture.
    m_pluginsDir = StandinBed::makePluginsDir(
        "queries", StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll"));
}

void TestOutboundQueries::load(State state, const QJsonObject &fixture)
{
    StandinBed::reset();
    // An empty fixture argument means the standard one for the state. The fixture is installed
    // before any plug-in is loaded, and a test may call load() again to change state halfway.
    StandinBed::useFixture(QTest::currentTestFunction(),
                           fixture.isEmpty() ? fixtureFor(state) : fixture);
    if (state != State::Absent) {
        PluginManager::setPluginsDirectory(m_pluginsDir);
        PluginManager::instance()->loadPlugin();
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    }
    delete m_recorder;
    // Created after the plug-ins are loaded, so it watches those of this load and starts with an
    // empty list. Tests count events from zero on that basis.
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

void TestOutboundQueries::cleanup()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
    // wrappers() removes the context, and a failed check there returns before its own restore is
    // reached. Setting it again here keeps the following tests from running without one.
    CommonFun::setAppContext(&m_context);
    // The cloud tests install lambdas that capture their local variables by reference. Those
    // variables are gone once the test returns, so the hook must be dropped before anything can
    // call it again.
    CloudUserLookup::setQuery({});
}

void TestOutboundQueries::everyQuery_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<State>("state");
    const QList<QPair<const char *, State>> states = { { "answering", State::Answering },
                                                       { "absent", State::Absent },
                                                       { "silent", State::Silent },
                                                       { "answering empty", State::Empty } };
    // The rows come from the outbound table itself, so a query added there is tested in all four
    // states without a change here. Rows that expect no reply have no value to compare and are
    // passed over.
    for (const OutboundTable::Row &row : OutboundTable::queries()) {
        if (row.reply.kind == OutboundTable::Reply::None)
            continue;
        for (const auto &state : states)
            QTest::addRow("%d %s, %s", row.code, row.operation, state.first)
                << row.code << state.second;
    }
}

// Each query against its stand-in: one synchronous event with the row's code,
// source and payload; the answer, or the default where nobody answered or
// the request came back; the sanitizers report a record freed twice or never.
void TestOutboundQueries::everyQuery()
{
    QFETCH(int, code);
    QFETCH(State, state);
    const OutboundTable::Row *row = OutboundTable::query(code);
    QVERIFY(row);
    const QueryCase &query = queryCase(code);
    load(state);

    const QJsonValue result = query.call();

    switch (state) {
    case State::Answering:
        QCOMPARE(result, query.answered);
        break;
    case State::Silent:
        QCOMPARE(result, query.asRequest);
        break;
    case State::Absent:
    case State::Empty:
        QCOMPARE(result, query.fallback);
        break;
    }

    if (state == State::Absent) {
        // With no plug-in loaded there is no receiver and so nothing recorded. The early return
        // matters as well, because the checks below take the first element of the list.
        QVERIFY(m_recorder->events().isEmpty());
        return;
    }
    // Demands exactly one delivery, to the expected target. It also guards the call to first() in
    // the next step.
    QCOMPARE(m_recorder->receivers(), QStringList { targetName(code) });
    const QJsonObject event = m_recorder->events().first();
    QCOMPARE(event.value("code").toInt(), code);
    QCOMPARE(event.value("async").toBool(), false);
    QCOMPARE(event.value("flag").toBool(), true);
    QCOMPARE(event.value("source").toString(),
             row->source == OutboundTable::Source::Main ? QString(PLUGIN_ID_MAIN) : QString());
    QVERIFY(!event.value("truncated").toBool());
    QJsonArray request;
    for (const QJsonValue &arg : event.value("args").toArray())
        request.append(arg.toObject().value("value"));
    // The sent values are checked against requestOf() and their number against the table, so a
    // changed signature shows up unless the call, the request list and the table row all agree.
    QCOMPARE(request, requestOf(code));
    QCOMPARE(request.size(), row->args.size());
}

void TestOutboundQueries::lowBitsOf4200_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("expected");
    // 4294967338 is 2^32 + 42, so dropping the high word leaves 42. A conversion that clamped to
    // the int range would give 2147483647 instead.
    QTest::newRow("high word set") << "4294967338" << 42;
    QTest::newRow("minus two") << "-2" << -2;
    // The number is 0x7FFFFFFF80000000: positive as 64 bits, but its low word has only the sign
    // bit set, so the int is -2147483648.
    QTest::newRow("low word's sign bit") << "9223372034707292160" << int(0x80000000u);
    QTest::newRow("low word all ones") << "4294967295" << -1;
}

void TestOutboundQueries::lowBitsOf4200()
{
    QFETCH(QString, reply);
    QFETCH(int, expected);
    load(State::Answering, oneReply("SignInPanel", 4200, { { "int64", reply } }));
    QCOMPARE(MainEventProcess::queryEvent4200(), expected);
}

void TestOutboundQueries::cutShortList_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("whole") << streamed([](QDataStream &out) {
        out << QStringList { "a", "b" };
    }) << QStringList { "a", "b" };
    // The parts are streamed by hand because a QStringList would write a count that fits. Here the
    // count says three and the data ends after "a"; the text that did arrive must be dropped too.
    QTest::newRow("count three, one text")
        << streamed([](QDataStream &out) { out << quint32(3) << QString("a"); }) << QStringList();
    // The full stream is 14 bytes: a count of 4, a length of 4 and 6 for "abc". After chopping 2,
    // the length still claims 6 bytes while only 4 follow.
    QTest::newRow("text cut in half")
        << streamed([](QDataStream &out) { out << QStringList { "abc" }; }).chopped(2)
        << QStringList();
    // The count claims 4294967294 texts with no data behind it. A reader that reserved room for
    // the claimed count up front would ask for an enormous block before noticing the end.
    QTest::newRow("largest count, nothing after")
        << streamed([](QDataStream &out) { out << quint32(0xfffffffeu); }) << QStringList();
    // Two of the four bytes of the count. The explicit size is needed, since the literal would
    // otherwise end at its first zero byte and give an empty array.
    QTest::newRow("count only half there") << QByteArray("\0\0", 2) << QStringList();
}

// A string list that ends early is no list at all, whatever count it claims.
void TestOutboundQueries::cutShortList()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    // The answer is given as raw bytes in base64, because a "stringList" reply would be streamed
    // whole and could not be cut short.
    load(State::Answering,
         oneReply("TalkPanel", 4918, { { "bytes", QString::fromLatin1(reply.toBase64()) } }));
    QCOMPARE(MainEventProcess::queryEvent4918(), expected);
}

// Each call gets a record of its own, which the caller deletes; with the login
// core absent it is still a record.
void TestOutboundQueries::loginRecordIsNewPerCall()
{
    load(State::Answering);
    LoginConfigData *first = MainEventProcess::getLoginUserRecord();
    LoginConfigData *second = MainEventProcess::getLoginUserRecord();
    QVERIFY(first && second && first != second);
    QCOMPARE(first->accountName, QString("acc"));
    QCOMPARE(second->userId, QString("me"));
    // Two calls, two events: the second record is fetched again and not taken from the first. The
    // extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(m_recorder->receivers(), (QStringList { "SignInCore", "SignInCore" }));
    delete first;
    delete second;

    // A second load() in the same test starts over with no plug-ins. The call must still return an
    // object, since callers dereference and delete it without asking.
    load(State::Absent);
    LoginConfigData *fallback = MainEventProcess::getLoginUserRecord();
    QVERIFY(fallback);
    QVERIFY(fallback->accountName.isEmpty());
    delete fallback;
}

// The chat core keeps its agent record: after the copy it is still whole.
void TestOutboundQueries::agentRecordStaysThePluginsOwn()
{
    load(State::Answering);
    const AgentData copy = MainEventProcess::queryEvent4748("me");
    QCOMPARE(copy.agentJid, QString("a9"));

    const QList<QJsonObject> events = m_recorder->eventsFor("TalkCore");
    QCOMPARE(events.size(), 1);
    // The recorded reply is hex text of the bytes sent back, and for 4748 these hold the address
    // of a record. Plug-in and test share one process, so the address can be followed directly.
    QDataStream in(QByteArray::fromHex(events.first().value("reply").toString().toLatin1()));
    qint64 address = 0;
    in >> address;
    QVERIFY(address != 0);
    const auto *kept = reinterpret_cast<const AgentData *>(quintptr(address));
    // Read after the call has returned: had the main program deleted the record or moved its texts
    // out, this read would fail or be reported by the sanitizers.
    QCOMPARE(kept->agentJid, QString("a9"));
    QCOMPARE(kept->name, QString("Agent"));
    // The second query answers from a second record; both stay the plug-in's.
    QCOMPARE(MainEventProcess::queryEvent4748("me").name, QString("Agent"));
    QCOMPARE(kept->name, QString("Agent"));
}

void TestOutboundQueries::cachedLookups_data()
{
    QTest::addColumn<bool>("groups");
    QTest::newRow("getMucData") << true;
    QTest::newRow("getServiceNumData") << false;
}

// A known entry is answered from the context's map without an event; an
// unknown one costs exactly one event, and its answer is not kept, so the
// next call asks again.
void TestOutboundQueries::cachedLookups()
{
    QFETCH(bool, groups);
    load(State::Answering);
    auto lookup = [groups](const QString &key) {
        return groups ? MainEventProcess::getMucData(key).roomName
                      : MainEventProcess::getServiceNumData(key).name;
    };
    if (groups) {
        MucData known;
        // Keep this key apart from "g1" and "s1", which the case list asks for. A key found in the
        // map sends no event, and everyQuery() expects one for those.
        known.roomJid = "k1";
        known.roomName = "Known";
        CommonFun::mergeMucDataMap({ { "k1", known } });
    } else {
        CServiceNumData known;
        known.servicecode = "k1";
        known.name = "Known";
        CommonFun::mergeServiceNumMap({ { "k1", known } });
    }
    const QString answer = groups ? "Team" : "News";

    QCOMPARE(lookup("k1"), QString("Known"));
    QVERIFY(m_recorder->events().isEmpty());

    QCOMPARE(lookup("other"), answer);
    QCOMPARE(m_recorder->events().size(), 1);
    QCOMPARE(m_recorder->events().first().value("code").toInt(), groups ? 4422 : 4628);
    QCOMPARE(m_recorder->events().first().value("args").toArray().at(0).toObject().value("value"),
             QJsonValue("other"));
    const bool kept = groups ? CommonFun::getMucDataMap().contains("other")
                             : CommonFun::getServiceNumMap().contains("other");
    QVERIFY(!kept);

    QCOMPARE(lookup("other"), answer);
    QCOMPARE(m_recorder->events().size(), 2);
}

void TestOutboundQueries::headImage_data()
{
    QTest::addColumn<QString>("file"); // made under the case directory when it ends in "+"
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown"); // "path": the path itself
    QTest::addColumn<QList<int>>("posted"); // after two calls

    // The test puts the case directory in front of each file name, so "Resources/images" stands in
    // the middle of the path and must be recognised there. Such a path is returned as it is even
    // though the file does not exist.
    QTest::newRow("missing under Resources/images")
        << "Resources/images/x.png" << 0 << "path" << QList<int>();
    QTest::newRow("existing under Resources/SystemAvatar")
        << "Resources/SystemAvatar/a.png+" << 0 << "path" << QList<int>();
    // The only row whose existing picture is reported: 4635 appears once although the image is
    // asked for twice. The same file with kind 1 or 4 posts nothing.
    QTest::newRow("existing, kind 0") << "head.png+" << 0 << "path" << QList<int> { 4635 };
    QTest::newRow("existing, kind 1") << "head.png+" << 1 << "path" << QList<int>();
    QTest::newRow("existing, kind 4") << "head.png+" << 4 << "path" << QList<int>();
    QTest::newRow("missing, kind 0")
        << "gone.png" << 0 << "Resources/images/FriendDetail/defaultHead.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("missing, kind 1")
        << "gone.png" << 1 << "Resources/images/CommonCtrls/keim_muchead_max.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("missing, kind 2")
        << "gone.png" << 2 << "Resources/images/FriendDetail/ic_portrait_server_90.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("missing, kind 3")
        << "gone.png" << 3 << "Resources/images/FriendDetail/ic_portrait_public.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("missing, kind 4")
        << "gone.png" << 4 << "Resources/images/CommonCtrls/keim_customer.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("missing, kind 5")
        << "gone.png" << 5 << "Resources/images/CommonCtrls/keim_customer.png"
        << QList<int> { 4634, 4634 };
    // Kind 6 has no picture of its own and gets the same default as kind 0, while kinds 4 and 5
    // share one.
    QTest::newRow("missing, kind 6")
        << "gone.png" << 6 << "Resources/images/FriendDetail/defaultHead.png"
        << QList<int> { 4634, 4634 };
    QTest::newRow("empty path") << "" << 1 << "Resources/images/CommonCtrls/keim_muchead_max.png"
                                << QList<int>();
}

// The head-image decision on real files, called twice per user: an existing
// picture is reported once (kind 0 only), a missing one on every call.
void TestOutboundQueries::headImage()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QFETCH(QList<int>, posted);
    load(State::Empty);

    QString path;
    if (!file.isEmpty()) {
        const QString dir = TestSupport::makeCaseDir(QStringLiteral("head"));
        const bool make = file.endsWith(QLatin1Char('+'));
        path = dir + QLatin1Char('/') + (make ? file.chopped(1) : file);
        if (make) {
            // Opening a QFile for writing does not create missing directories, and the
            // SystemAvatar row needs two levels below the case directory.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile picture(path);
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("\x89PNG\r\n\x1a\n", 8);
        }
    }
    // The context remembers which users were already reported. Building the name from the data tag
    // gives each row a user of its own, so an earlier row cannot suppress its 4635.
    const QString user = QStringLiteral("user-") + QTest::currentDataTag();
    const QString expected = shown == QLatin1String("path") ? path : shown;

    QCOMPARE(MainEventProcess::getHeadImage(user, path, unsigned(kind), "x"), expected);
    QCOMPARE(MainEventProcess::getHeadImage(user, path, unsigned(kind), "x"), expected);
    // The events are asynchronous and still queued after the two calls, so they have to be
    // delivered before the recorder can show them.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();

    QList<int> codes;
    for (const QJsonObject &event : m_recorder->events()) {
        codes.append(event.value("code").toInt());
        QCOMPARE(event.value("receiver").toString(), QString("PeerCore"));
        QCOMPARE(event.value("async").toBool(), true);
        QCOMPARE(event.value("source").toString(), QString(PLUGIN_ID_MAIN));
        QJsonArray values;
        for (const QJsonValue &arg : event.value("args").toArray())
            values.append(arg.toObject().value("value"));
        // 4635 carries only the user and the path. 4634 also carries the bare file name, the kind
        // and the last argument of the call; the name is fixed here because the rows that post
        // 4634 all use "gone.png".
        if (codes.last() == 4635)
            QCOMPARE(values, (QJsonArray { user, path }));
        else
            QCOMPARE(values, (QJsonArray { user, "gone.png", path, kind, "x" }));
    }
    QCOMPARE(codes, posted);
    // Being remembered goes together with 4635 alone: the count is 1 after two calls in that row
    // and 0 in the others. A missing picture is not remembered, which is why it is asked for
    // again.
    QCOMPARE(CommonFun::getHeadImageRequestedIds().count(user), posted.count(4635));

    // Another user with the same existing picture is reported too.
    if (posted.contains(4635)) {
        MainEventProcess::getHeadImage(user + "-2", path, 0, "x");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // One event from the first user's two calls and one from the new user, so the memory is
        // kept per user and not per picture.
        QCOMPARE(m_recorder->events().size(), 2);
    }
}

// The three thin wrappers read the context; without one they answer empty.
void TestOutboundQueries::wrappers()
{
    MyProfileData profile;
    profile.jid = "me@host";
    CommonFun::setMyProfileData(profile);
    QCOMPARE(MainEventProcess::getMyFriendData().jid, QString("me@host"));
    CommonFun::setConnected(true);
    QVERIFY(MainEventProcess::isConnected());
    CommonFun::setConnected(false);
    QVERIFY(!MainEventProcess::isConnected());

    // From here on there is no context to read from, and this test loads no plug-ins either, so
    // the calls must fall back to empty values without touching a null pointer.
    CommonFun::setAppContext(nullptr);
    QVERIFY(MainEventProcess::getMyFriendData().jid.isEmpty());
    QVERIFY(!MainEventProcess::isConnected());
    QVERIFY(MainEventProcess::getMucData("g").roomJid.isEmpty());
    CommonFun::setAppContext(&m_context);
}

// 4223 stores the five strings that 4233 answers without a lookup; with the
// record empty and no cloud-disk client, 4233 answers five empty strings.
void TestOutboundQueries::cloudUserRecord()
{
    int lookups = 0;
    // Counts its calls and reports failure, so the checks can tell an answer taken from the record
    // from one that needed a lookup.
    CloudUserLookup::setQuery([&lookups](QStringList *) {
        ++lookups;
        return false;
    });
    clearCloudUser();
    QCOMPARE(fiveTexts(toMain(4233)), kNoUser);
    QCOMPARE(lookups, 1);

    const QStringList stored { "id", "name", "token-free", "space", "user5" };
    toMain(4223, streamed([&stored](QDataStream &out) {
               for (const QString &text : stored)
                   out << text;
           }));
    QCOMPARE(fiveTexts(toMain(4233)), stored);
    // Still 1: the stored texts answered the event, and the lookup was not consulted again.
    QCOMPARE(lookups, 1);

    // The built-in lookup finds nothing and says so.
    CloudUserLookup::setQuery({});
    clearCloudUser();
    bool arrived = false;
    // The log is read up to now before it is cleared, so that lines from the earlier steps are not
    // counted among those of the next 4233.
    m_log.entriesUpToNow(&arrived);
    m_log.writer->clear();
    QCOMPARE(fiveTexts(toMain(4233)), kNoUser);
    QStringList warnings;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived)) {
        if (entry.message.startsWith("cloud-disk user query"))
            warnings.append(entry.level);
    }
    // Confirms that the log was read completely. Without it, a warning that had not arrived yet
    // would look like one that was never written.
    QVERIFY(arrived);
    QCOMPARE(warnings, QStringList { "WARN" });

    // 4222 answers nothing and leaves the record alone.
    toMain(4222, streamed([](QDataStream &out) { out << true; }));
    toMain(4223, streamed([&stored](QDataStream &out) {
               for (const QString &text : stored)
                   out << text;
           }));
    QCOMPARE(fiveTexts(toMain(4233)), stored);
    clearCloudUser();
}

// A second 4233 delivered while the first one's lookup waits in its local
// event loop answers what is cached and starts no lookup of its own.
void TestOutboundQueries::cloudUserLookupRunsOnce()
{
    clearCloudUser();
    int lookups = 0;
    QByteArray nested;
    // The path is: outer 4233, this lookup, the local loop, the timer, the nested 4233, then back.
    // The fields are filled only after the loop ends, so the nested event cannot see them yet.
    CloudUserLookup::setQuery([&lookups, &nested](QStringList *fields) {
        // Only the first lookup lets a second 4233 in, so a missing guard
        // shows as a count, not as endless nesting.
        if (++lookups == 1) {
            QEventLoop loop;
            // A zero timer fires only once the loop below is running, so the nested event arrives
            // while the outer one is still waiting. Its quit() is what lets the outer lookup go
            // on.
            QTimer::singleShot(0, [&] {
                nested = toMain(4233);
                loop.quit();
            });
            loop.exec();
        }
        *fields = QStringList { "a", "b", "c", "d", "e" };
        return true;
    });

    QCOMPARE(fiveTexts(toMain(4233)), (QStringList { "a", "b", "c", "d", "e" }));
    QCOMPARE(lookups, 1);
    // The nested event got the five empty texts of the cleared record. Had it never been sent, its
    // payload would be empty and read as "unreadable", so this also proves that it ran.
    QCOMPARE(fiveTexts(nested), kNoUser);

    // The fifth string is filled now: no further lookup.
    QCOMPARE(fiveTexts(toMain(4233)), (QStringList { "a", "b", "c", "d", "e" }));
    QCOMPARE(lookups, 1);
    clearCloudUser();
}

// The test class is declared in a .cpp file, so its moc file has to be included at the end, after
// the class is complete.
TOVANE_TEST_MAIN(TestOutboundQueries, QCoreApplication)
#include "tst_outboundqueries.moc"
