// The window's operations as the plug-ins reach them over the bus: relays to
// the chat and friends panels, replies to queries, the side-panel width, new
// messages, the after-login start and the small slots; bad payloads and
// extreme numbers too.
#include "baseevent.h"
#include "busrecorder.h"
#include "cfeaturecontrol.h"
#include "childprocess.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cserversettings.h"
#include "fakeservice.h"
#include "innerbrowserwithnobtn.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "panel/cimageselect.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/contacts/mucdata.h"
#include "records/feed/dynamicvotecard.h"
#include "records/feed/workbenchroledata.h"
#include "records/messages/messagedata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QStackedWidget>

#include <climits>
#include <cstdio>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// Sends `code` to the main program as TalkPanel, synchronously, and returns
// the payload as the handler left it.
QByteArray queryAsTalkPanel(int code, const QByteArray &request = QByteArray())
{
    // The event lives on this function's stack, so it must be handled before the function returns.
    BaseEvent event(code, request, QLatin1String(PLUGIN_ID_MAIN),
                    QLatin1String(PLUGIN_ID_TALKPANEL));
    // A synchronous event lets the handler write its answer into the event's own payload;
    // otherwise the return below would read the payload before any answer was there.
    event.async = false;
    StandinBed::probe(QStringLiteral("TalkPanel"))->sendAs(&event);
    return event.payload;
}

// Decodes one value from a reply that was written with QDataStream. An empty reply gives 0, false
// or an empty string, not an error.
template<typename T> T read(const QByteArray &bytes)
{
    T value {};
    QDataStream in(bytes);
    in >> value;
    return value;
}

// Copies the record to the heap and returns its address as the 64-bit number the record events
// carry in their payload. Nothing here deletes the copy: ownership goes with the event, so each
// post needs a fresh call.
template<typename Record> qint64 heapRecord(const Record &record)
{
    return qint64(quintptr(new Record(record)));
}

// The red pixels drawn in the row of `action` in its menu, the menu rendered
// as it would show.
int redPixelsBeside(QAction *action)
{
    // An action without a menu gives -1, which fails both a "more than 0" check and an "equals 0"
    // check, so a missing menu cannot pass for a missing dot.
    auto *menu = qobject_cast<CMenuEx *>(action->associatedWidgets().value(0));
    if (!menu)
        return -1;
    // The menu may never have been shown, so it is given its full size first; the grab and the row
    // geometry then both cover the action.
    menu->resize(menu->sizeHint());
    const QImage image = menu->grab().toImage();
    // The row is in widget coordinates and the image is indexed in pixels; the two agree at a
    // device pixel ratio of 1.
    const QRect row = menu->actionGeometry(action);
    int red = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Strong red with little green and blue: (230, 60, 60) counts, while white, grey and a
            // pale edge such as (255, 150, 150) do not.
            red += colour.red() > 200 && colour.green() < 150 && colour.blue() < 150 ? 1 : 0;
        }
    }
    return red;
}

} // namespace

// The after-login start, its timers scaled: prints, for the task list, the
// event entry and the reminders in that order, the milliseconds after the
// start at which each request was seen at the service, the order they came
// in and how many of each came.
TOVANE_CHILD_CASE(afterLoginTimers)
{
    Q_UNUSED(args)
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowBed bed;
    // Exit code 2 says that the set-up failed. The parent test wants 0 and otherwise shows the end
    // of the standard error.
    if (!bed.start(QStringLiteral("afterlogintimers")))
        return 2;
    Service service;
    if (!service.start(bed))
        return 2;
    window();
    // The lists names, asked and seenAt share one index: entry 0 is the task list, 1 the event
    // entry and 2 the reminders. The printed "at" and "counts" keep this order, which the parent
    // relies on.
    const QStringList names { "tasks", "event", "reminders" };
    const QList<QUrl> asked { QUrl(getUrlMdmobileAdminWorkbenchGetTaskAppList()),
                              QUrl(getUrlMdmobileAdminWorkbenchGetEventInfo()),
                              QUrl(getUrlCenterReminderGetReminder()) };
    const auto requestsTo = [&service](const QUrl &url) {
        return service.fake().requests(url.host(), url.path());
    };
    // -1 marks a request that has not been seen; a measured time is 0 or more.
    QList<qint64> seenAt { -1, -1, -1 };
    QElapsedTimer clock;
    // The clock starts before the event is posted, so the measured times include the posting and
    // can only come out late, never early. The parent's lower limits depend on that.
    clock.start();
    postFromStandin(4683);
    const bool allCame = QTest::qWaitFor(
        [&] {
            // The condition is polled while the event loop runs. Each request is stamped at the
            // first poll that finds it, and later polls leave the stamp alone.
            for (int i = 0; i < asked.size(); ++i) {
                if (seenAt[i] < 0 && !requestsTo(asked[i]).isEmpty())
                    seenAt[i] = clock.elapsed();
            }
            return !seenAt.contains(-1);
        },
        60000);
    // A time-out does not end the child: it still prints what it has, with -1 and a count of 0 for
    // a request that did not come, and the parent's comparisons fail on those values.
    if (!allCame)
        std::fprintf(stderr, "not every request reached the service\n");
    // The map sorts by the service's request index, so its values come out in order of arrival
    // whatever order the loop inserts them in. Indices 4, 9 and 2 for tasks, event and reminders
    // would print "reminders,tasks,event".
    QMap<int, QString> byArrival;
    QStringList at;
    QStringList counts;
    for (int i = 0; i < asked.size(); ++i) {
        // Only the first request to an address places it in the order; repeats show up in the
        // count.
        const QList<FakeRequest> requests = requestsTo(asked[i]);
        if (!requests.isEmpty())
            byArrival.insert(requests.first().index, names[i]);
        at.append(QString::number(seenAt[i]));
        counts.append(QString::number(requests.size()));
    }
    std::printf("at=%s\n", qPrintable(at.join(QLatin1Char(','))));
    std::printf("order=%s\n", qPrintable(byArrival.values().join(QLatin1Char(','))));
    std::printf("counts=%s\n", qPrintable(counts.join(QLatin1Char(','))));
    // The values are pushed out before the bed is torn down.
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// All tests share one window, and Qt Test runs them in the order declared here, so state carries
// over. afterLogin needs a window that has not yet had event 4683, so no test above it may post
// that; afterLoginTimers needs a first start again and therefore runs in a child process.
class TestMainWindowOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void relays_data();
    void relays();
    void openAndShake();
    void groupChatRecord();
    void queries();
    void activeQueryWhileMinimised();
    void leftWidth_data();
    void leftWidth();
    void sessionSyncWithoutTheKind_data();
    void sessionSyncWithoutTheKind();
    void ownMessageOnlyFrees();
    void newMessageHiddenOrShown();
    void trayClickOpensTheChat();
    void afterLogin();
    void afterLoginTimers();
    void settingsWhileDisconnected();
    void fileTransferMaxSize();
    void fewRoles();
    void badPayloads_data();
    void badPayloads();
    void extremeNumbers_data();
    void extremeNumbers();
    void shareVoteToCircle();

private:
    MainWindowBed m_bed;
};

void TestMainWindowOperations::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("operations")));
    addOnDemandStandins();
    m_bed.recorder->standInForMain(everyCode());
    // The tests expect a connected program. The one that disconnects has to connect again before
    // it ends.
    CommonFun::setConnected(true);
    window()->slot_buttonClicked(0); // the chat panel embedded
}

// Runs before each test and each data row. The tests compare exact numbers of recorded events, so
// events left from an earlier row would break them.
void TestMainWindowOperations::init()
{
    m_bed.recorder->clear();
}

void TestMainWindowOperations::cleanupTestCase()
{
    m_bed.stop();
}

// One row for each relayed code: what is sent, who gets it on, with which arguments, and the page
// shown afterwards. An empty receiver means that only the page and the visibility are checked.
void TestMainWindowOperations::relays_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<int>("page");
    const QString a = QStringLiteral("a");
    // The request holds two values and the relayed event three: the last true is added on the way.
    QTest::newRow("4188 open a chat") << 4188 << payload(QStringLiteral("u2"), true) << "TalkPanel"
                                      << QVariantList { "u2", true, true } << 0;
    QTest::newRow("4252 remote assistance")
        << 4252 << payload(a, QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), true)
        << "TalkPanel" << QVariantList { "a", "b", "c", "d", true } << 0;
    QTest::newRow("4382 chat by key") << 4382 << payload(a, false) << "TalkPanel"
                                      << QVariantList { "a", false } << 0;
    QTest::newRow("4420 forward") << 4420 << payload(a, QStringLiteral("b"), QStringList { "x", "y" })
                                  << "TalkPanel" << QVariantList { "a", "b", QVariantList { "x", "y" } } << 0;
    QTest::newRow("4795 chat with text") << 4795 << payload(a) << "TalkPanel" << QVariantList { "a" } << 0;
    QTest::newRow("4663 contact card") << 4663 << payload(a) << "PeerPanel" << QVariantList { "a" } << 1;
    QTest::newRow("4668 contact card ex") << 4668 << payload(a, true) << "PeerPanel"
                                          << QVariantList { "a", true } << 1;
    // This event does not choose a page. The 1 is left over from the contact card rows above, so
    // the order of the rows matters.
    QTest::newRow("4226 screenshot") << 4226 << QByteArray() << "TalkPanel" << QVariantList {} << 1;
    QTest::newRow("4934 contact tab") << 4934 << QByteArray() << "" << QVariantList {} << 1;
    QTest::newRow("5098 message tab") << 5098 << QByteArray() << "" << QVariantList {} << 0;
    // With no workbench page to go to, the page stays at the 0 that the row above selected.
    QTest::newRow("5097 workbench not embedded") << 5097 << QByteArray() << "" << QVariantList {} << 0;
}

void TestMainWindowOperations::relays()
{
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(QString, receiver);
    QFETCH(QVariantList, args);
    QFETCH(int, page);
    // Hidden first, so that the last check shows whether the event itself brought the window up.
    window()->hide();
    postFromStandin(code, request);
    QTRY_COMPARE(currentPage(), page);
    if (!receiver.isEmpty()) {
        QList<QJsonObject> relayed;
        // The screenshot request 4226 goes on under another code, 4257; the others keep theirs.
        // The assignment inside the condition keeps the list of the last try for the checks below.
        QTRY_VERIFY(!(relayed = eventsTo(*m_bed.recorder, receiver, code == 4226 ? 4257 : code)).isEmpty());
        QCOMPARE(relayed.size(), 1);
        QCOMPARE(argsOf(relayed.first()), args);
    }
    // A screenshot request and a workbench that is not embedded must leave a hidden window hidden.
    const bool shows = code != 4226 && code != 5097;
    QCOMPARE(window()->isVisible(), shows);
}

void TestMainWindowOperations::openAndShake()
{
    window()->show();
    const QPoint before = window()->pos();
    postFromStandin(4390, payload(QStringLiteral("u3")));
    // Read without waiting, so the relay has to be done by the time the post returns.
    const auto opened = eventsTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4188);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(argsOf(opened.first()), (QVariantList { "u3", false, false }));
    QVERIFY(window()->isVisible());
    // The shake moves the window and ends where it began, in about 500 ms.
    QTRY_VERIFY(window()->pos() != before);
    // The order of the two waits matters: this one alone would pass at once, before the shake had
    // moved anything.
    QTRY_COMPARE(window()->pos(), before);
}

void TestMainWindowOperations::groupChatRecord()
{
    MucData group;
    group.roomJid = QStringLiteral("room@muc");
    postFromStandin(4383, payload(heapRecord(group)));
    const auto relayed = eventsTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4383);
    QCOMPARE(relayed.size(), 1);
    // The window sent its own copy on; the received one is gone (ASan watches).
    QVERIFY(window()->isVisible());
    QCOMPARE(currentPage(), 0);
}

void TestMainWindowOperations::queries()
{
    window()->show();
    // The reply is the window's area without its frame, in global coordinates.
    QCOMPARE(read<QRect>(queryAsTalkPanel(5010)),
             QRect(window()->mapToGlobal(QPoint(0, 0)), window()->size()));
    QCOMPARE(read<bool>(queryAsTalkPanel(4812)), false);
    // With the circle on, a count is kept and answered.
    postFromStandin(4502, payload(qint32(7), QStringLiteral("img7")));
    // One event stored both values, and two codes ask for them: 4503 gives the count, 4684 the
    // image.
    QCOMPARE(read<qint32>(queryAsTalkPanel(4503)), 7);
    QCOMPARE(read<QString>(queryAsTalkPanel(4684)), QStringLiteral("img7"));
}

void TestMainWindowOperations::activeQueryWhileMinimised()
{
    window()->showNormal();
    QApplication::setActiveWindow(window());
    // Activation comes through the window system, so it has to be waited for before the query can
    // be expected to say true.
    QTRY_VERIFY(window()->isActiveWindow());
    QCOMPARE(read<bool>(queryAsTalkPanel(4993)), true);
    postFromStandin(4657);
    QTRY_VERIFY(window()->isMinimized());
    QCOMPARE(read<bool>(queryAsTalkPanel(4993)), false);
    // Brought back from the minimised state first, so that the false below comes from the hiding
    // done by 4327 and not from the earlier minimising.
    window()->showNormal();
    postFromStandin(4327);
    QVERIFY(!window()->isVisible());
    QCOMPARE(read<bool>(queryAsTalkPanel(4993)), false);
}

void TestMainWindowOperations::leftWidth_data()
{
    QTest::addColumn<int>("startLeft");
    QTest::addColumn<int>("resizeWindow");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("finalWidth");
    // The window starts at its minimum width for the starting left width.
    QTest::newRow("0 with the current width") << 247 << 0 << 247 << 890;
    // The window's minimum is the left width plus 890 - 247 = 643. A left width of 300 makes it
    // 943, so a window 890 wide has to grow even though the flag is 0.
    QTest::newRow("0 with another width") << 247 << 0 << 300 << 943;
    QTest::newRow("1 wider") << 247 << 1 << 300 << 943;
    // Starts at 300 + 643 = 943 wide. The new minimum of 890 alone would not shrink the window;
    // the flag 1 does.
    QTest::newRow("1 narrower, below the minimum") << 300 << 1 << 247 << 890;
}

void TestMainWindowOperations::leftWidth()
{
    QFETCH(int, startLeft);
    QFETCH(int, resizeWindow);
    QFETCH(int, width);
    QFETCH(int, finalWidth);
    window()->showNormal();
    // Sets the minimum width that the next line resizes to, so it has to come first.
    window()->setLeftWidth(0, startLeft);
    window()->resize(window()->minimumWidth(), 620);
    QTRY_COMPARE(window()->width(), startLeft + 890 - 247);
    postFromStandin(4932, payload(qint32(resizeWindow), qint32(width)));
    // The minimum must be right as soon as the post returns, while the actual width may take some
    // turns of the event loop to follow.
    QCOMPARE(window()->minimumWidth(), width + 890 - 247);
    QTRY_COMPARE(window()->width(), finalWidth);
}

void TestMainWindowOperations::sessionSyncWithoutTheKind_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("none") << QStringList();
    // Near misses: the wrong case and a trailing space must not count as the kind, so the match
    // has to be exact.
    QTest::newRow("other kinds") << QStringList { "other", "synclastsession", "SyncLastSession " };
}

void TestMainWindowOperations::sessionSyncWithoutTheKind()
{
    QFETCH(QStringList, kinds);
    // The red dot of the main menu's settings item is what the event clears.
    QAction *setting = mainMenuAction("systemSetting");
    QVERIFY(setting);
    auto *menu = qobject_cast<CMenuEx *>(setting->associatedWidgets().value(0));
    QVERIFY(menu);
    // The dot is set and seen first. Without that, the final count of 0 could also mean that the
    // dot was never drawn.
    menu->setActionRedPoint(setting, true);
    QVERIFY(redPixelsBeside(setting) > 0);
    // Only the "SyncLastSession" kind clears it: others leave it.
    postFromStandin(5106, payload(kinds));
    QVERIFY2(redPixelsBeside(setting) > 0, "the dot went for another kind");
    // The kind stands second here: it must be found anywhere in the list, not only at the front.
    postFromStandin(5106, payload(QStringList { "other", "SyncLastSession" }));
    QCOMPARE(redPixelsBeside(setting), 0);
}

void TestMainWindowOperations::ownMessageOnlyFrees()
{
    // A hidden window is the case in which another's message becomes pending, so with the window
    // hidden the empty tray must be due to the sender.
    window()->hide();
    SystemTrayManager *tray = SystemTrayManager::instance();
    MessageData own;
    own.senderJid = QStringLiteral("u1");
    postFromStandin(4251, payload(QStringLiteral("u1"), heapRecord(own)));
    QVERIFY(!tray->hasPendingMessages());
    // Without an id nothing is shown either; the record is freed all the same.
    MessageData other;
    other.senderJid = QStringLiteral("u9");
    postFromStandin(4251, payload(QString(), heapRecord(other)));
    QVERIFY(!tray->hasPendingMessages());
}

void TestMainWindowOperations::newMessageHiddenOrShown()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    MessageData other;
    other.senderJid = QStringLiteral("u9");
    window()->show();
    // With the window in view the message must not be left pending in the tray; the same message
    // to the hidden window below must be.
    postFromStandin(4251, payload(QStringLiteral("u9"), heapRecord(other)));
    QVERIFY(!tray->hasPendingMessages());
    window()->hide();
    postFromStandin(4251, payload(QStringLiteral("u9"), heapRecord(other)));
    QVERIFY(tray->hasPendingMessages());
    // The tray manager is one object for the whole run, so the message made pending here is
    // cleared again.
    tray->delfrdMsgById(QString(), QString());
}

void TestMainWindowOperations::trayClickOpensTheChat()
{
    // The cast gives both sides the same base type: with several base classes, the address of that
    // part can differ from the window's own.
    QCOMPARE(SystemTrayManager::instance()->mainWindow(), static_cast<MainWindowAccess *>(window()));
    SystemTrayManager::instance()->mainWindow()->openChatWindow(QStringLiteral("u5"), false, true);
    const auto opened = eventsTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4188);
    QCOMPARE(opened.size(), 1);
    // Both flags reach the chat panel as they were given, unlike event 4188 from a plug-in, where
    // a last true is added.
    QCOMPARE(argsOf(opened.first()), (QVariantList { "u5", false, true }));
    QVERIFY(window()->isVisible());
}

void TestMainWindowOperations::afterLogin()
{
    QVERIFY(!window()->isLoginFinished());
    postFromStandin(4683);
    QVERIFY(window()->isLoginFinished());
    QVERIFY(window()->isAfterLoginStarted());
    // The first run asks for the chat panel's plug-in and shows the messages.
    QStringList requested;
    // Each 5119 event names a plug-in in its first argument. Comparing the whole list also catches
    // a second request or one for another plug-in.
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("Main"), 5119))
        requested.append(argsOf(event).value(0).toString());
    QCOMPARE(requested, QStringList { QLatin1String(PLUGIN_ID_TALKPANEL) });
    QCOMPARE(currentPage(), 0);
}

// The timers the start arms: the task list after 1 s, the event entry after
// 2 s and the reminders after 5 s, here at half that; none early (a timer of
// 2 s or more may fire up to a twentieth early).
void TestMainWindowOperations::afterLoginTimers()
{
    // The child inherits the environment, so the scale is set before it starts and removed
    // straight after, which keeps it from the tests that follow.
    qputenv("TOVANE_TIMEOUT_SCALE", "0.5");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("afterLoginTimers"));
    qunsetenv("TOVANE_TIMEOUT_SCALE");
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("order"), QStringLiteral("tasks,event,reminders"));
    QCOMPARE(values.value("counts"), QStringLiteral("1,1,1"));
    const QStringList at = values.value("at").split(QLatin1Char(','));
    QCOMPARE(at.size(), 3);
    const int due[] = { 500, 1000, 2500 };
    // In whole numbers the limits are 475, 950 and 2375 ms. There is no upper limit, so a slow
    // machine does not fail the test.
    for (int i = 0; i < 3; ++i)
        QVERIFY2(at[i].toLongLong() >= due[i] * 19 / 20, qPrintable(values.value("at")));
}

void TestMainWindowOperations::settingsWhileDisconnected()
{
    CommonFun::setConnected(false);
    QString seen;
    // Set up before the slot is called, because a modal box holds the slot until it is closed.
    closeNextModal(&seen);
    window()->slot_showSysSettingDig();
    // Connected again before the checks: a failing check leaves the function at once and would
    // leave the later tests disconnected.
    CommonFun::setConnected(true);
    QVERIFY2(seen.contains(QCoreApplication::translate("CMainWindowNew", "setupwithlogin")),
             qPrintable(seen));
    // While disconnected nothing may reach the settings panel; once connected, the same slot sends
    // exactly one event, 4306.
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("PrefPanel")), QList<int> {});
    window()->slot_showSysSettingDig();
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("PrefPanel")), QList<int> { 4306 });
}

void TestMainWindowOperations::fileTransferMaxSize()
{
    CServerSettings serverSettings;
    m_bed.context.setServerSettings(&serverSettings);
    window()->slot_getFileTransferMaxSize(true, 70);
    QCOMPARE(CommonFun::getFileTransferMaxSize(), 70);
    // With false as the first argument the size is ignored: the limit becomes 0, neither the 90
    // passed nor the 70 from before.
    window()->slot_getFileTransferMaxSize(false, 90);
    QCOMPARE(CommonFun::getFileTransferMaxSize(), 0);
    // The context was given the address of a local object, so it is detached before that object
    // goes out of scope.
    m_bed.context.setServerSettings(nullptr);
}

void TestMainWindowOperations::fewRoles()
{
    // The panel is loaded first and the recorder then told to watch the plug-ins, so that the
    // events sent to the panel below are recorded.
    PluginManager::instance()->loadOnDemand(QLatin1String(PLUGIN_ID_DESKPANEL));
    m_bed.recorder->watchPlugins();
    window()->slot_getWorkBenchRoleListFinish({ WorkBenchRoleData() });
    window()->slot_getWorkBenchRoleListFinish({ WorkBenchRoleData(), WorkBenchRoleData() });
    // The second list replaces the first: 2 roles, not 3.
    QCOMPARE(CommonFun::getWorkBenchRoleList().size(), 2);
    QList<QVariantList> sent;
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("DeskPanel"), 4947))
        sent.append(argsOf(event));
    // One role sends true, two roles send false.
    QCOMPARE(sent, (QList<QVariantList> { { true }, { false } }));
}

void TestMainWindowOperations::badPayloads_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    // A text that claims more bytes than follow, then what would be an address.
    QByteArray garbled;
    {
        // Twelve bytes: a text length of 4000 with only 8 bytes behind it, and those 8 would read
        // as the address 0x1234, which no record has.
        QDataStream out(&garbled, QIODevice::WriteOnly);
        out << quint32(4000) << qint64(0x1234);
    }
    const int codes[] = { 4188, 4242, 4251, 4252, 4311, 4382, 4383, 4420, 4502, 4535, 4577,
                          4615, 4663, 4668, 4687, 4793, 4795, 4806, 4809, 4932, 4941, 4945,
                          5015, 5016, 5106 };
    // 4383 and 5016 begin with plain values (an address there is the sender's
    // word), and 4687 takes any bytes.
    const QList<int> startPlain { 4383, 4687, 5016 };
    for (int code : codes) {
        QTest::newRow(qPrintable(QStringLiteral("%1 empty").arg(code))) << code << QByteArray();
        // One zero byte is enough for a bool but cuts off an int or a text length. The size is
        // given because a C string would end at the zero and come out empty.
        QTest::newRow(qPrintable(QStringLiteral("%1 short").arg(code))) << code << QByteArray("\x00", 1);
        if (!startPlain.contains(code))
            QTest::newRow(qPrintable(QStringLiteral("%1 garbled").arg(code))) << code << garbled;
    }
}

void TestMainWindowOperations::badPayloads()
{
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    postFromStandin(code, request);
    QVERIFY(!QApplication::activeModalWidget());
    // A request may have opened a window of its own. It is closed here so that the next row starts
    // with the main window alone.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window() && top->isVisible())
            top->close();
    }
}

// Every row that reads an int, a point or a size, given the ends of the
// range: the window keeps a width, the picker a place and the inner browser
// a size that a screen holds.
void TestMainWindowOperations::extremeNumbers_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("leftWidth"); // 4932: the left width it leaves
    // The expected cap for the left width is the screen's available width, read at run time
    // because it depends on the machine.
    const int widest = QGuiApplication::primaryScreen()->availableGeometry().width();
    const QString owner = QStringLiteral("u2");
    const QString page = QStringLiteral("https://pages.tovane.test/wish.html");
    const struct
    {
        const char *name;
        qint32 value;
    } extremes[] = { { "INT_MAX", INT_MAX }, { "INT_MIN", INT_MIN }, { "-1", -1 } };
    for (const auto &extreme : extremes) {
        const qint32 v = extreme.value;
        // Names the row after the code, the field and the extreme. The left width matters only to
        // the 4932 rows; the others leave it at 0.
        const auto row = [&extreme](int code, const char *what, const QByteArray &request,
                                    int leftWidth = 0) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                         .arg(code)
                                         .arg(QLatin1String(what), QLatin1String(extreme.name))))
                << code << request << leftWidth;
        };
        row(4502, "notice count", payload(v, QStringLiteral("img")));
        row(4535, "conflict kind", payload(v));
        row(4615, "message count", payload(v));
        row(4793, "agent count", payload(v, true));
        row(4806, "x", payload(owner, QPoint(v, 300), qint32(0), true, true));
        row(4806, "y", payload(owner, QPoint(300, v), qint32(0), true, true));
        row(4806, "x and y", payload(owner, QPoint(v, v), qint32(0), true, true));
        // The test looks for "not kept" in this name to skip the check of the right edge, so the
        // wording has to stay.
        row(4806, "x and y, not kept on screen", payload(owner, QPoint(v, v), qint32(0), true, false));
        row(4806, "mode", payload(owner, QPoint(300, 300), v, true, true));
        // INT_MAX is cut to the available width; INT_MIN and -1 both become 0.
        row(4932, "width, window kept", payload(qint32(0), v), v > 0 ? widest : 0);
        row(4932, "width, window resized", payload(qint32(1), v), v > 0 ? widest : 0);
        // Here the flag is the extreme value and the width an ordinary one, so 300 must come
        // through unchanged.
        row(4932, "flag", payload(v, qint32(300)), 300);
        row(4941, "width and height", payload(v, v, page));
        row(4941, "width", payload(v, qint32(400), page));
        row(4941, "height", payload(qint32(600), v, page));
        row(4945, "kind", payload(QString(), v));
        // The address is 0, so that only the kind is put to the test.
        row(5016, "kind", payload(v, qint64(0), QString()));
    }
}

void TestMainWindowOperations::extremeNumbers()
{
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(int, leftWidth);
    // The width of everything beside the left list, 643.
    const int besideTheList = 890 - 247;
    window()->showNormal();
    // Rows share the window, and a 4932 row can leave a very large minimum. The left width is
    // reset before the resize, which could not go below that minimum.
    window()->setLeftWidth(0, 247);
    window()->resize(890, 620);
    QTRY_COMPARE(window()->width(), 890);
    postFromStandin(code, request);
    QVERIFY(!QApplication::activeModalWidget());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (code == 4932) {
        QCOMPARE(window()->minimumWidth(), leftWidth + besideTheList);
        // At least, not exactly: a left width of 0 gives a minimum of 643, and a window that keeps
        // its 890 is right too.
        QTRY_VERIFY2(window()->width() >= leftWidth + besideTheList,
                     qPrintable(QString::number(window()->width())));
    } else if (code == 4806) {
        // On the desktop, and within the available area's right edge when asked.
        const CImageSelect *picker = topLevelWindows<CImageSelect>().value(0);
        QVERIFY(picker);
        // The position is checked against the whole desktop across all screens, the right edge
        // below against the primary screen's available area.
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        QVERIFY2(desktop.contains(picker->pos()),
                 qPrintable(QStringLiteral("%1,%2").arg(picker->x()).arg(picker->y())));
        if (!QByteArray(QTest::currentDataTag()).contains("not kept"))
            QVERIFY(picker->x() + picker->width() <= area.x() + area.width());
    } else if (code == 4941) {
        const InnerBrowserWithNoBtn *browser = topLevelWindows<InnerBrowserWithNoBtn>().value(0);
        QVERIFY(browser);
        const QSize size = browser->size();
        // A negative size may end as 0, a huge one as the available area at most.
        QVERIFY2(size.width() >= 0 && size.width() <= area.width() && size.height() >= 0
                     && size.height() <= area.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(browser->width()).arg(browser->height())));
    }

    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != window() && top->isVisible())
            top->close();
    }
    // Puts back the usual 247 and 890, so that a row's width does not reach the tests that follow.
    window()->setLeftWidth(0, 247);
    window()->setMinimumWidth(890);
}

// A vote card shared from a vote window: the window comes up on the circle,
// and the feed panel gets the card (page kind 1) and frees it once.
void TestMainWindowOperations::shareVoteToCircle()
{
    CFeatureControl::setFeatureSwitches({ { QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1") } });
    // Hidden first, so that being visible afterwards is the work of the share.
    window()->hide();
    DynamicVoteCard card;
    card.vid = QStringLiteral("v7");
    card.t = QStringLiteral("Lunch");
    card.n = QStringLiteral("Ann");
    card.uid = QStringLiteral("u7");
    card.sm = true;
    window()->shareVoteToCircle(card);
    QVERIFY(window()->isVisible());
    QCOMPARE(currentPage(), 3);
    const auto sent = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4311);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(argsOf(sent.first()).last().toInt(), 1);
    // Compared as a whole object, so a field that is lost, changed or added on the way fails the
    // test.
    QCOMPARE(sent.first().value("card").toObject(),
             (QJsonObject { { "vid", "v7" }, { "t", "Lunch" }, { "n", "Ann" }, { "uid", "u7" },
                            { "sm", true } }));
    QCOMPARE(sent.first().value("freed").toArray().size(), 1);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowOperations, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_operations.moc"
