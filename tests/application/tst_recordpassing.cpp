/*
 * Checks who frees a heap record whose address travels as a 64-bit number in an event payload. A
 * record goes out through EventManager by send() or post(), and can carry a release callback; the
 * tests compare how often that callback ran with what the receiver freed, read from BusRecorder's
 * "freed" lists or from a destructor count. The rule under test is that a receiver which takes the
 * record over frees it, and that otherwise the sending side does. Plug-ins are loaded from a fresh
 * directory before a test, and a test that loads one more calls watchPlugins() again.
 */
#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/contacts/frienddata.h"
#include "standinbed.h"
#include "standindecode.h"
#include "testmain.h"

#include <QDataStream>
#include <QJsonArray>

#include <cstdio>

namespace {

// Keeps the address beside the payload, because the test must free or compare the record after the
// event and its bytes are gone. The address stays 0 when the code's row has no record argument.
struct Passing
{
    QByteArray payload;
    qint64 address = 0;
};

// The payload of `code` with a new heap record where its row has one.
Passing makePayload(int code)
{
    Passing passing;
    QDataStream out(&passing.payload, QIODevice::WriteOnly);
    const StandinDecode::CodeSignature *signature = StandinDecode::signatureOf(code);
    // Values are written in the row's argument order, since the stream carries no names and a
    // reader can go by position alone. There is room for one address, so a row is expected to have
    // at most one record.
    for (const StandinDecode::ArgSpec &arg : signature->args) {
        switch (arg.kind) {
        case StandinDecode::Arg::String:
            out << QStringLiteral("text");
            break;
        case StandinDecode::Arg::Bool:
            out << true;
            break;
        case StandinDecode::Arg::Record: {
            const StandinDecode::RecordKind *kind = StandinDecode::recordKind(arg.record);
            // Both ids are given whatever kind the row names, so no case per record kind is needed
            // here.
            passing.address
                = qint64(quintptr(kind->create({ { "jid", "r" }, { "roomJid", "r" } })));
            out << passing.address;
            break;
        }
        default:
            // Ends the test program instead of sending a short payload; a code with another kind
            // of argument needs its own case above.
            qFatal("no test value for this argument");
        }
    }
    return passing;
}

// The address is untyped, so the kind found through the code's row does the destroying; a plain
// delete of a void pointer would run no destructor. The code must be the one the payload was made
// for, and a row without a record frees nothing.
void destroyPassedRecord(int code, qint64 address)
{
    for (const StandinDecode::ArgSpec &arg : StandinDecode::signatureOf(code)->args) {
        if (arg.kind == StandinDecode::Arg::Record)
            StandinDecode::recordKind(arg.record)
                ->destroy(reinterpret_cast<void *>(quintptr(address)));
    }
}

QByteArray passingGuidPayload(const QString &guid)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << guid;
    return bytes;
}

// Asks the main program to load the plug-in with this id. The event lives on the stack, so the
// load request has to be finished when dispatch() returns.
void requestLoad(const QString &guid)
{
    BaseEvent load(5119, passingGuidPayload(guid), PLUGIN_ID_MAIN, PLUGIN_ID_MAIN);
    EventManager::instance()->dispatch(&load);
}

// A record that counts how often it is destroyed.
struct TrackedRecord
{
    // The count is static so that it outlives the record. A test sets it to 0 first, then expects
    // exactly 1: 0 would be a leak, 2 a double free.
    ~TrackedRecord() { ++destroyed; }
    static int destroyed;
};
int TrackedRecord::destroyed = 0;

QByteArray addressPayload(const TrackedRecord *record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(quintptr(record));
    return bytes;
}

// Reverses addressPayload(). The caller gets no ownership by reading, and an empty payload leaves
// 0 and so gives a null pointer.
TrackedRecord *recordIn(const QByteArray &payload)
{
    QDataStream in(payload);
    qint64 address = 0;
    in >> address;
    return reinterpret_cast<TrackedRecord *>(quintptr(address));
}

} // namespace

// Posts a record to a plug-in and ends before any event is routed: Qt discards
// the queued event at shutdown, and the record must still be freed.
TOVANE_CHILD_CASE(postedAtShutdown)
{
    Q_UNUSED(args);
    auto *record = new TrackedRecord;
    // The last three arguments are the extra values, the flag and the async mark.
    auto *event = new BaseEvent(4521, addressPayload(record), PLUGIN_ID_TALKPANEL, PLUGIN_ID_MAIN,
                                {}, true, true);
    // The printed line is what the parent process counts. It is flushed at once, so it does not
    // depend on how the process ends afterwards.
    EventManager::instance()->post(event, [record] {
        delete record;
        std::fputs("record freed\n", stdout);
        std::fflush(stdout);
    });
    return 0;
}

class TestRecordPassing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void freedExactlyOnce_data();
    void freedExactlyOnce();
    void senderFreesAfterDispatch();
    void recordsToMainProgram_data();
    void recordsToMainProgram();
    void recordFreedWhenDiscardedAtShutdown();
    void queryReplies_data();
    void queryReplies();

private:
    // CommonFun is given its address in initTestCase(), so it has to live as long as the tests
    // run.
    AppContext m_context;
    BusRecorder *m_recorder = nullptr;
};

void TestRecordPassing::initTestCase()
{
    CommonFun::setAppContext(&m_context);
}

void TestRecordPassing::init()
{
    // TalkPanel.dll lies in the directory but loadPlugin() leaves it unloaded: the "absent" rows
    // rely on that, and the others load it through requestLoad().
    StandinBed::makePluginsDir(QTest::currentTestFunction(),
                               StandinBed::coreFiles() + QStringList { "TalkPanel.dll" });
    PluginManager::instance()->loadPlugin();
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

void TestRecordPassing::cleanup()
{
    // Leftover posted events are routed while the recorder still exists; deleting it first would
    // let them arrive with no recorder behind them.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
}

void TestRecordPassing::freedExactlyOnce_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("async");
    // -1 not loaded; 0 loaded before sending; 1 loaded between posting and routing.
    QTest::addColumn<int>("loaded");
    // An empty receiver means that no plug-in gets the event, so the release callback has to run
    // once.
    QTest::addColumn<QString>("receiver");

    QTest::newRow("sent, loaded") << 4383 << QString(PLUGIN_ID_TALKPANEL) << false << 0
                                  << "TalkPanel";
    QTest::newRow("posted, loaded")
        << 4521 << QString(PLUGIN_ID_TALKPANEL) << true << 0 << "TalkPanel";
    QTest::newRow("posted to a core plug-in")
        << 4622 << QString(PLUGIN_ID_TALKCORE) << true << 0 << "TalkCore";
    QTest::newRow("sent, absent") << 4383 << QString(PLUGIN_ID_TALKPANEL) << false << -1 << "";
    QTest::newRow("posted, absent") << 4521 << QString(PLUGIN_ID_TALKPANEL) << true << -1 << "";
    QTest::newRow("posted while absent, loaded before routing")
        << 4521 << QString(PLUGIN_ID_TALKPANEL) << true << 1 << "TalkPanel";
}

// Exactly one side may free the record. With a receiver, its "freed" list holds the address and
// the callback count is 0; without one, the count is 1 and nothing is recorded.
void TestRecordPassing::freedExactlyOnce()
{
    QFETCH(int, code);
    QFETCH(QString, target);
    QFETCH(bool, async);
    QFETCH(int, loaded);
    QFETCH(QString, receiver);

    if (loaded == 0)
        requestLoad(target);
    m_recorder->watchPlugins();

    const Passing passing = makePayload(code);
    int releasedBySender = 0;
    const auto release = [&] {
        ++releasedBySender;
        destroyPassedRecord(code, passing.address);
    };
    auto *event = new BaseEvent(code, passing.payload, target, PLUGIN_ID_MAIN, {}, true, async);
    if (async) {
        EventManager::instance()->post(event, release);
        // Loading between post() and routing shows that the target is looked up when the event is
        // routed: the plug-in was absent at posting time and still receives it.
        if (loaded == 1) {
            requestLoad(target);
            m_recorder->watchPlugins();
        }
        // Even for an absent target the callback must wait for routing; an early release would
        // leave the queued payload pointing at freed memory.
        QCOMPARE(releasedBySender, 0);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    } else {
        // send() reports how many receivers took the event. It leaves the event with the caller,
        // hence the delete below; a posted event is not deleted here.
        QCOMPARE(EventManager::instance()->send(event, release), receiver.isEmpty() ? 0 : 1);
        delete event;
    }

    if (receiver.isEmpty()) {
        QCOMPARE(releasedBySender, 1);
        QVERIFY(m_recorder->events().isEmpty());
    } else {
        QCOMPARE(releasedBySender, 0);
        QCOMPARE(m_recorder->receivers(), QStringList { receiver });
        QCOMPARE(m_recorder->events().first().value("freed").toArray(),
                 QJsonArray { StandinDecode::addressText(passing.address) });
    }
}

void TestRecordPassing::senderFreesAfterDispatch()
{
    // 5062: the receiver only reads the record during the call.
    const Passing passing = makePayload(5062);
    BaseEvent event(5062, passing.payload, PLUGIN_ID_TALKPANEL, PLUGIN_ID_MAIN);
    requestLoad(PLUGIN_ID_TALKPANEL);
    m_recorder->watchPlugins();
    // No release callback is passed, and the receiver's "freed" list must be empty, so the record
    // is still whole and the test itself frees it at the end.
    QCOMPARE(EventManager::instance()->send(&event), 1);
    QCOMPARE(m_recorder->receivers(), QStringList { "TalkPanel" });
    QVERIFY(m_recorder->events().first().value("freed").toArray().isEmpty());
    destroyPassedRecord(5062, passing.address);
}

void TestRecordPassing::recordsToMainProgram_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("async");
    // A hook that handles the event stands in for the inbound handler and frees the record.
    QTest::addColumn<bool>("standInHandler");
    // True where the release callback must run because nobody took the record over.
    QTest::addColumn<bool>("senderFrees");

    QTest::newRow("4687 posted, no handler action") << 4687 << true << false << true;
    QTest::newRow("4688 posted, no handler action") << 4688 << true << false << true;
    QTest::newRow("4688 sent, no handler action") << 4688 << false << false << true;
    QTest::newRow("4222 posted, the handler takes it") << 4222 << true << false << false;
    QTest::newRow("4687 posted, a handler frees it") << 4687 << true << true << false;
    QTest::newRow("4688 sent, a handler frees it") << 4688 << false << true << false;
}

void TestRecordPassing::recordsToMainProgram()
{
    QFETCH(int, code);
    QFETCH(bool, async);
    QFETCH(bool, standInHandler);
    QFETCH(bool, senderFrees);

    // The counter is shared by the rows, so the previous row's 1 has to be cleared.
    TrackedRecord::destroyed = 0;
    int freedByHandler = 0;
    if (standInHandler) {
        // Returning true tells EventManager that the event is handled, which is why the release
        // callback must then stay unused.
        EventManager::instance()->setMainEventHook([&](BaseEvent *event) {
            ++freedByHandler;
            delete recordIn(event->payload);
            return true;
        });
    }
    auto *record = new TrackedRecord;
    int releasedBySender = 0;
    const auto release = [&releasedBySender, record] {
        ++releasedBySender;
        delete record;
    };
    auto *event
        = new BaseEvent(code, addressPayload(record), PLUGIN_ID_MAIN, PLUGIN_ID_MAIN, {}, false, async);
    if (async) {
        EventManager::instance()->post(event, release);
        QCOMPARE(releasedBySender, 0);
        QCoreApplication::sendPostedEvents();
    } else {
        QCOMPARE(EventManager::instance()->send(event, release), senderFrees ? 0 : 1);
        delete event;
    }
    // The hook refers to a local counter, so it is removed before the final comparisons, which
    // leave the function when they fail.
    EventManager::instance()->setMainEventHook({});

    QCOMPARE(releasedBySender, senderFrees ? 1 : 0);
    QCOMPARE(freedByHandler, standInHandler ? 1 : 0);
    if (!senderFrees && !standInHandler) {
        // The handler took the event but has no record to free for this code.
        QCOMPARE(TrackedRecord::destroyed, 0);
        delete record;
    }
    // Holds for every row, whether the callback, the hook or the line above did the freeing.
    QCOMPARE(TrackedRecord::destroyed, 1);
}

void TestRecordPassing::recordFreedWhenDiscardedAtShutdown()
{
    const TestSupport::ChildResult child = TestSupport::runChild("postedAtShutdown");
    QVERIFY2(!child.crashed && child.exitCode == 0, child.standardError.constData());
    // Counts the lines: 0 would mean that the discarded event leaked its record, 2 that it was
    // released twice.
    QCOMPARE(child.standardOutput.count("record freed"), 1);
}

void TestRecordPassing::queryReplies_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("senderFrees");
    QTest::newRow("4157 contact, freed by the sender") << 4157 << "FriendData" << true;
    QTest::newRow("4748 agent, kept by the plug-in") << 4748 << "AgentData" << false;
}

void TestRecordPassing::queryReplies()
{
    QFETCH(int, code);
    QFETCH(QString, record);
    QFETCH(bool, senderFrees);

    // init() has already loaded the plug-ins without a fixture, so they are reset before the
    // replies are set and the plug-ins loaded anew.
    StandinBed::reset();
    // Carries both id fields, so one reply serves FriendData, which shows "jid", and AgentData,
    // which shows "agentJid".
    const QJsonObject reply { { "record", record },
                              { "fields", QJsonObject { { "jid", "u7" }, { "agentJid", "u7" } } } };
    StandinBed::useFixture(
        "replies",
        { { "TalkCore",
            QJsonObject { { "replies", QJsonObject { { QString::number(code), reply } } } } } });
    PluginManager::instance()->loadPlugin();

    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << QStringLiteral("u7");
    }
    BaseEvent event(code, request, PLUGIN_ID_TALKCORE, PLUGIN_ID_MAIN);
    QCOMPARE(EventManager::instance()->send(&event), 1);
    // The answer replaces the request in the same event, so the payload now holds the record's
    // address instead of the text.
    QDataStream in(event.payload);
    qint64 address = 0;
    in >> address;
    QVERIFY(address != 0);
    const StandinDecode::RecordKind *kind = StandinDecode::recordKind(record);
    const QJsonObject fields = kind->describe(reinterpret_cast<void *>(quintptr(address)));
    QCOMPARE(fields.value(record == "FriendData" ? "jid" : "agentJid").toString(), QString("u7"));
    // A kept record is freed when the plug-in is deleted (leak detection checks it).
    if (senderFrees)
        kind->destroy(reinterpret_cast<void *>(quintptr(address)));
}

TOVANE_TEST_MAIN(TestRecordPassing, QCoreApplication)
#include "tst_recordpassing.moc"
