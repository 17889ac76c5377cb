#include "baseevent.h"
#include "busrecorder.h"
#include "inboundpayload.h"
#include "logsupport/logcapture.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "libctrlsmessageprocess.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "records/account/sysuidata.h"
#include "testmain.h"

#include <QDataStream>
#include <QJsonArray>
#include <QPointer>
#include <QThread>

namespace {

// Core stand-ins in ascending order of their GUIDs.
const QStringList kCoreByIdOrder
    = { "SignInPanel", "SlabCore", "PeerCore", "TalkCore", "PeerPanel", "SignInCore" };

// Payloads are in QDataStream form: a four-byte length in bytes, then UTF-16 text. For example "x"
// becomes 00 00 00 02 00 78.
QByteArray writtenText(const QString &text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    return bytes;
}

// Counts the BaseEvents an object receives and remembers their addresses.
class EventCounter : public QObject
{
public:
    // Returns false so that the watched object still gets the event and can answer it. The stored
    // addresses serve for counting and comparing; a posted event is deleted after delivery, so
    // they must not be dereferenced later.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == BaseEvent::EventType)
            seen.append(static_cast<BaseEvent *>(event));
        return false;
    }
    QList<BaseEvent *> seen;
};

// An event that says when it is deleted.
class TrackedEvent : public BaseEvent
{
public:
    // The flag belongs to the caller and is written from the destructor, so it has to outlive the
    // event, even one that waits in the queue.
    TrackedEvent(int code, const QString &target, const QString &source, bool async, bool *deleted)
        : BaseEvent(code, writtenText(QStringLiteral("request")), target, source, {}, true, async)
        , m_deleted(deleted)
    { }
    ~TrackedEvent() override { *m_deleted = true; }

private:
    bool *m_deleted;
};

// Stands in for the event loop, which doesn't run while a test function is busy.
void drainPostedEvents()
{
    // Twice: the bus's own queue first, then the copies it posted to receivers.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestEventBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void routing_data();
    void routing();
    void synchronousBroadcastChainsReplies();
    void asyncEventGivesOneCopyPerReceiver();
    void workerThreadPostIsDeliveredOnGuiThread();
    void queryToAbsentPluginLeavesPayload();
    void controlsLibraryEvents_data();
    void controlsLibraryEvents();
    void receiverSendingToMainDoesNotDisturbRouting();
    void unansweredQueryLeavesEmptyPayload();
    void rowAddedFromAbove();
    void servedCodeIsRefused();

private:
    AppContext m_context;
    LogCapture m_log;
    // Made anew by init() and deleted by cleanup(), so no recorded events pass from one test to
    // the next.
    BusRecorder *m_recorder = nullptr;
};

void TestEventBus::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
}

void TestEventBus::init()
{
    // The order matters: the directory must be filled before the plug-ins load, and they must be
    // loaded before the recorder can attach to them. The six are those of kCoreByIdOrder;
    // TalkPanel and PrefPanel are absent.
    StandinBed::makePluginsDir(QTest::currentTestFunction());
    PluginManager::instance()->loadPlugin();
    QCOMPARE(PluginManager::instance()->getPlugins().size(), 6);
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    m_recorder->watchMain(true);
}

void TestEventBus::cleanup()
{
    drainPostedEvents();
    delete m_recorder;
    m_recorder = nullptr;
    StandinBed::reset();
}

void TestEventBus::routing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("receivers");

    QStringList exceptTalkCore = kCoreByIdOrder;
    exceptTalkCore.removeAll("TalkCore");
    QTest::newRow("empty target skips the source")
        << QString() << QString(PLUGIN_ID_TALKCORE) << exceptTalkCore;
    QTest::newRow("main as source reaches every plug-in, not the handler")
        << QString() << QString(PLUGIN_ID_MAIN) << kCoreByIdOrder;
    QTest::newRow("one plug-in") << QString(PLUGIN_ID_TALKCORE) << QString(PLUGIN_ID_MAIN)
                                 << QStringList { "TalkCore" };
    // A plug-in doesn't get its own event back even when it names itself as target. The main
    // program does, as the next row shows.
    QTest::newRow("plug-in as target and source")
        << QString(PLUGIN_ID_TALKCORE) << QString(PLUGIN_ID_TALKCORE) << QStringList();
    QTest::newRow("main as target and source")
        << QString(PLUGIN_ID_MAIN) << QString(PLUGIN_ID_MAIN) << QStringList { "Main" };
    QTest::newRow("letter case differs")
        << QString(PLUGIN_ID_PEERCORE).toLower() << QString(PLUGIN_ID_MAIN) << QStringList();
    // The same first four characters: the ids themselves are compared.
    const QString peerCore(PLUGIN_ID_PEERCORE);
    QTest::newRow("letter case differs after the first four characters")
        << peerCore.left(4) + peerCore.mid(4).toLower() << QString(PLUGIN_ID_MAIN) << QStringList();
    QTest::newRow("absent plug-in")
        << QString(PLUGIN_ID_TALKPANEL) << QString(PLUGIN_ID_MAIN) << QStringList();
    // PrefPanel's GUID differs from SlabCore's only in its last four characters.
    QTest::newRow("absent plug-in sharing a loaded one's prefix")
        << QString(PLUGIN_ID_PREFPANEL) << QString(PLUGIN_ID_MAIN) << QStringList();
    // Source and target are different ids here, so SlabCore must still get the event. Comparing
    // prefixes alone would take it for the sender and skip it.
    QTest::newRow("source sharing the target's prefix")
        << QString(PLUGIN_ID_SLABCORE) << QString(PLUGIN_ID_PREFPANEL)
        << QStringList { "SlabCore" };
}

void TestEventBus::routing()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, receivers);

    // None of the rows names the controls library, so this counter must stay empty; a broadcast
    // doesn't reach the library either.
    EventCounter controls;
    LibCtrlsMessageProcess::instance()->installEventFilter(&controls);

    for (const bool async : { false, true }) {
        m_recorder->clear();
        // Each pass needs its own event, because the asynchronous one is given up to the bus while
        // the synchronous one is deleted below.
        auto *event = new BaseEvent(4990, writtenText("x"), target, source, {}, true, async);
        const bool result = EventManager::instance()->dispatch(event);
        // The result tells synchronous from asynchronous, not whether anyone received the event: a
        // synchronous event to an absent plug-in gives true as well.
        QCOMPARE(result, !async);
        if (async)
            drainPostedEvents();
        else
            delete event;
        QCOMPARE(m_recorder->receivers(), receivers);
        for (const QJsonObject &seen : m_recorder->events()) {
            QCOMPARE(seen.value("async").toBool(), async);
            QCOMPARE(seen.value("source").toString(), source);
            QCOMPARE(seen.value("target").toString(), target);
        }
    }
    QVERIFY(controls.seen.isEmpty());
    LibCtrlsMessageProcess::instance()->removeEventFilter(&controls);
}

void TestEventBus::synchronousBroadcastChainsReplies()
{
    // Each stand-in answers 4991 with its own name, so the next one sees it.
    StandinBed::reset();
    QJsonObject fixture;
    for (const QString &name : kCoreByIdOrder)
        fixture.insert(
            name,
            QJsonObject {
                { "replies", QJsonObject { { "4991", QJsonObject { { "string", name } } } } } });
    StandinBed::useFixture("chain", fixture);
    PluginManager::instance()->loadPlugin();
    m_recorder->watchPlugins();
    m_recorder->clear();

    BaseEvent event(4991, writtenText("request"), QString(), PLUGIN_ID_MAIN);
    QVERIFY(EventManager::instance()->dispatch(&event));

    QCOMPARE(m_recorder->receivers(), kCoreByIdOrder);
    // Follows the chain: SignInPanel sees "request", SlabCore sees "SignInPanel", PeerCore sees
    // "SlabCore", and so on. The recorder keeps payloads as hex text, hence toHex().
    QString previous = "request";
    for (const QJsonObject &seen : m_recorder->events()) {
        QCOMPARE(seen.value("payload").toString(), QString(writtenText(previous).toHex()));
        previous = seen.value("receiver").toString();
    }
    // The last receiver's answer, "SignInCore", is what the sender is left with.
    QCOMPARE(event.payload, writtenText(kCoreByIdOrder.last()));
}

void TestEventBus::asyncEventGivesOneCopyPerReceiver()
{
    QMap<QString, EventCounter *> counters;
    for (const QString &name : kCoreByIdOrder) {
        counters[name] = new EventCounter;
        StandinBed::standin(name)->installEventFilter(counters[name]);
    }
    bool deleted = false;
    auto *event = new TrackedEvent(4992, QString(), PLUGIN_ID_MAIN, true, &deleted);
    // False means the event was just queued, so nothing may be deleted or recorded yet.
    QVERIFY(!EventManager::instance()->dispatch(event));
    QVERIFY(!deleted);
    QVERIFY(m_recorder->events().isEmpty());

    // Routing posts the copies and lets Qt delete the original.
    QCoreApplication::sendPostedEvents(EventManager::instance());
    QVERIFY(deleted);
    drainPostedEvents();
    for (const QString &name : kCoreByIdOrder) {
        QCOMPARE(counters[name]->seen.size(), 1);
        // Qt drops a destroyed filter object from the objects it watched, so no removal is needed
        // first.
        delete counters[name];
    }
    QCOMPARE(m_recorder->receivers(), kCoreByIdOrder);
}

void TestEventBus::workerThreadPostIsDeliveredOnGuiThread()
{
    QThread *handledOn = nullptr;
    BaseEvent *handled = nullptr;
    // Takes the place of the recorder's handling of main events. It captures local variables by
    // reference, so it must not stay installed after this function returns.
    EventManager::instance()->setMainEventHook([&](BaseEvent *event) {
        handledOn = QThread::currentThread();
        // Kept for its address, which is compared with the posted one. Qt may have deleted the
        // event by then, so neither pointer is dereferenced.
        handled = event;
        return true;
    });
    StandinProbe *talkCore = StandinBed::probe("TalkCore");
    QVERIFY(talkCore);
    BaseEvent *posted = nullptr;
    QScopedPointer<QThread> worker(QThread::create([&] {
        // Written on the worker thread and read on this one without a lock, which works because
        // wait() returns before the first read.
        posted = new BaseEvent(4993, writtenText("w"), PLUGIN_ID_MAIN, PLUGIN_ID_TALKCORE, {}, true,
                               true);
        talkCore->postAs(posted);
    }));
    worker->start();
    QVERIFY(worker->wait(10000));
    // The event was posted to the bus, which lives on this thread, so the event loop has to run
    // before the hook is called.
    QTRY_VERIFY(handled);
    QCOMPARE(handledOn, QCoreApplication::instance()->thread());
    // Handled inside the bus's own delivery, with no copy made.
    QCOMPARE(handled, posted);
    m_recorder->watchMain(true);
}

void TestEventBus::queryToAbsentPluginLeavesPayload()
{
    // With no receiver the query's argument stays in the payload, unlike in
    // unansweredQueryLeavesEmptyPayload(). A caller can't take a non-empty payload for an answer.
    BaseEvent event(4157, writtenText("u1"), PLUGIN_ID_TALKPANEL, PLUGIN_ID_MAIN);
    QVERIFY(EventManager::instance()->dispatch(&event));
    QCOMPARE(event.payload, writtenText("u1"));
    QVERIFY(m_recorder->events().isEmpty());
    // Delivered to nobody: the sender frees what the event carried.
    bool released = false;
    // send() returns the number of receivers and runs the callback when it is 0. The event can be
    // sent a second time because a synchronous dispatch leaves it with the caller.
    QCOMPARE(EventManager::instance()->send(&event, [&] { released = true; }), 0);
    QVERIFY(released);
}

void TestEventBus::controlsLibraryEvents_data()
{
    QTest::addColumn<bool>("async");
    QTest::newRow("sent") << false;
    QTest::newRow("posted") << true;
}

void TestEventBus::controlsLibraryEvents()
{
    QFETCH(bool, async);
    EventCounter controls;
    LibCtrlsMessageProcess::instance()->installEventFilter(&controls);
    bool deleted = false;
    auto *event = new TrackedEvent(4994, PLUGIN_ID_LIBCTRLS, PLUGIN_ID_MAIN, async, &deleted);
    EventManager::instance()->dispatch(event);
    // A posted event is gone after the drain, so its count is checked and not its contents. A sent
    // one must arrive as the very same object, keep its payload, and be deleted here.
    if (async) {
        drainPostedEvents();
        QVERIFY(deleted);
        QCOMPARE(controls.seen.size(), 1);
    } else {
        QCOMPARE(controls.seen, QList<BaseEvent *> { event });
        QCOMPARE(event->payload, writtenText("request"));
        delete event;
    }
    LibCtrlsMessageProcess::instance()->removeEventFilter(&controls);
    QVERIFY(m_recorder->events().isEmpty());
}

namespace {

// Makes the first receiver of a broadcast ask the main program for a plug-in
// (5119) and send it a notice, inside the synchronous delivery.
class Interloper : public QObject
{
public:
    explicit Interloper(StandinProbe *probe)
        : m_probe(probe)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Reacts to the broadcast's own code alone, so other events that pass through SignInPanel
        // don't set off further sends.
        if (event->type() == BaseEvent::EventType
            && static_cast<BaseEvent *>(event)->code == 4995) {
            BaseEvent load(5119, writtenText(PLUGIN_ID_PREFPANEL), PLUGIN_ID_MAIN, "");
            m_probe->sendAs(&load);
            BaseEvent notice(4996, QByteArray(), PLUGIN_ID_MAIN, "");
            m_probe->sendAs(&notice);
        }
        return false;
    }

private:
    StandinProbe *m_probe;
};

} // namespace

void TestEventBus::receiverSendingToMainDoesNotDisturbRouting()
{
    m_recorder->watchMain(false); // the real handler loads PrefPanel
    // Copied after init() has loaded the plug-ins, so PrefPanel is available but not loaded until
    // 5119 asks for it.
    StandinBed::copyAs(PluginManager::pluginsDirectory(), "PrefPanel.dll", "PrefPanel.dll");
    Interloper interloper(StandinBed::probe("SignInPanel"));
    // SignInPanel is first in id order. A filter runs before its object gets the event, so both
    // nested sends reach the main program before any plug-in handles 4995.
    StandinBed::standin("SignInPanel")->installEventFilter(&interloper);

    BaseEvent event(4995, writtenText("x"), QString(), PLUGIN_ID_MAIN);
    QVERIFY(EventManager::instance()->dispatch(&event));

    // The broadcast still reaches the six plug-ins once each and in order, although the list of
    // loaded plug-ins grew during the delivery. PrefPanel is not expected among them.
    const QStringList expected = QStringList { "Main", "Main" } + kCoreByIdOrder;
    QCOMPARE(m_recorder->receivers(), expected);
    QVERIFY(PluginManager::instance()->isLoaded(PLUGIN_ID_PREFPANEL));
    StandinBed::standin("SignInPanel")->removeEventFilter(&interloper);
}

void TestEventBus::unansweredQueryLeavesEmptyPayload()
{
    BaseEvent event(4157, writtenText("u1"), PLUGIN_ID_TALKCORE, PLUGIN_ID_MAIN);
    QVERIFY(EventManager::instance()->dispatch(&event));
    // TalkCore received the query but gave no reply, so the argument must not remain where the
    // sender looks for the answer.
    QVERIFY(event.payload.isEmpty());
    QCOMPARE(m_recorder->receivers(), QStringList { "TalkCore" });
    const QJsonArray args = m_recorder->events().first().value("args").toArray();
    QCOMPARE(args.first().toObject().value("value").toString(), QString("u1"));
}

namespace {

// The record an added row is handed: counts its frees.
struct CountedRecord
{
    // Counts in a static member, because the tests give the record away by address and can't ask
    // it afterwards.
    ~CountedRecord() { ++frees; }
    static int frees;
};
int CountedRecord::frees = 0;
int addedRowCalls = 0;

// Plays the part of a handler row that owns what it receives: it reads the address from the
// payload and takes the record over, which frees it.
void countedRow(BaseEvent *event)
{
    ++addedRowCalls;
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    InboundPayload::takeRecord<CountedRecord>(address);
}

// Writes the pointer as a qint64, the type countedRow() reads back. Ownership travels with the
// address, so one side must free the record, and just once.
QByteArray countedAddress(CountedRecord *record)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(quintptr(record));
    return bytes;
}

} // namespace

void TestEventBus::rowAddedFromAbove()
{
    m_recorder->watchMain(false); // the real handler runs
    EventManager *bus = EventManager::instance();
    QVERIFY(!EventManager::handlesMainEvent(5013));
    // The row isn't taken out again by this test. The code must therefore be unused beforehand,
    // which the check above makes sure of.
    QVERIFY(bus->addMainEventRow(5013, &countedRow));
    QVERIFY(EventManager::handlesMainEvent(5013));

    // Synchronous: the main program counts as the receiver; the row frees the record.
    bool senderFreed = false;
    BaseEvent sent(5013, countedAddress(new CountedRecord), PLUGIN_ID_MAIN, PLUGIN_ID_MAIN);
    // The count is 1 because the main program has a row for this code. The callback must not run
    // then, or sender and row would both free the record.
    QCOMPARE(bus->send(&sent, [&] { senderFreed = true; }), 1);
    QCOMPARE(addedRowCalls, 1);
    QCOMPARE(CountedRecord::frees, 1);
    QVERIFY(!senderFreed);

    // Posted: the same, once.
    bus->post(
        new BaseEvent(5013, countedAddress(new CountedRecord), PLUGIN_ID_MAIN, PLUGIN_ID_MAIN),
        [&] { senderFreed = true; });
    // The posted callback refers to a local variable, so the queue is emptied before the function
    // ends.
    drainPostedEvents();
    QCOMPARE(addedRowCalls, 2);
    QCOMPARE(CountedRecord::frees, 2);
    QVERIFY(!senderFreed);
    QCOMPARE(m_recorder->receivers(), (QStringList { "Main", "Main" }));
}

void TestEventBus::servedCodeIsRefused()
{
    EventManager *bus = EventManager::instance();
    bool arrived = false;
    // Remembers how long the log is, so that mid(before) below leaves just the entries written by
    // the two refused calls.
    const int before = m_log.entriesUpToNow(&arrived).size();
    QVERIFY(arrived);
    // A core row (the skin change) and a hub row stay the core's.
    QVERIFY(!bus->addMainEventRow(4522, &countedRow));
    QVERIFY(!bus->addMainEventRow(4310, &countedRow));
    QList<LogFileText::Entry> entries;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived).mid(before)) {
        // Other levels may be logged in between. Each refusal must give one error naming its code,
        // in the order of the calls.
        if (entry.level == QLatin1String("ERROR"))
            entries.append(entry);
    }
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.first().message.contains(QLatin1String("4522")));
    QVERIFY(entries.last().message.contains(QLatin1String("4310")));

    // A 4522 still reaches the core's own row.
    m_recorder->watchMain(false);
    // Compared by difference, because rowAddedFromAbove() may already have raised the counter. An
    // unchanged value shows that the refused row was not installed for 4522.
    const int calls = addedRowCalls;
    SysUIData *skin = new SysUIData;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The skin's address goes into the payload in the same form as in countedAddress(), and the
    // test doesn't touch the skin after sending it.
    out << qint64(quintptr(skin));
    BaseEvent event(4522, bytes, PLUGIN_ID_MAIN, PLUGIN_ID_TALKCORE);
    QCOMPARE(bus->send(&event), 1);
    QCOMPARE(addedRowCalls, calls);
}

TOVANE_TEST_MAIN(TestEventBus, QCoreApplication)
#include "tst_eventbus.moc"
