// The presence choices on the tray host's display: the three branches of the
// online, away and busy choices, offline, the click statistics of the menu,
// the automatic away and busy states and the row that stores the chosen
// status in the login record.
#include "busrecorder.h"
#include "basicinfo/dblogininfo.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "records/account/dblogindata.h"
#include "core/useractivity.h"
#include "mainwindowtestkit.h"
#include "records/account/loginconfigdata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "statistics/statisticslog.h"
#include "statistics/statisticslogaccess.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

using namespace MainWindowTestKit;

namespace {

// Idle time and the full-screen program as the test sets them.
class ScriptedActivity : public UserActivity
{
public:
    // Both overrides answer straight from the public fields, so a test sets a field and then calls
    // slot_timeUpDate() to have the window act on the new value.
    int idleSeconds() override { return idle; }
    bool fullScreenAppInFront() override { return fullScreen; }
    int idle = 0;
    bool fullScreen = false;
};

// The record's status in the relogin requests sent to `receiver`.
QList<int> reloginStatuses(const BusRecorder &recorder, const QString &receiver)
{
    // Qt's JSON lookups give an undefined value instead of failing, so a request with no third
    // argument or no status adds a 0 to the list. The callers compare the whole list, so an extra
    // or a malformed request shows up as a mismatch.
    QList<int> statuses;
    for (const QJsonObject &event : eventsTo(recorder, receiver, 4235)) {
        const QJsonArray args = event.value("args").toArray();
        statuses.append(args.at(2).toObject().value("fields").toObject().value("status").toInt());
    }
    return statuses;
}

// Returns a null image when the label holds no pixmap, which callers have to tell apart from a
// picture.
QImage dotImage()
{
    const QPixmap *pixmap = MainWindowTestKit::child<QLabel>(QStringLiteral("lblStatus"))->pixmap();
    return pixmap ? pixmap->toImage() : QImage();
}

// Whether the dot shows the picture of `state` ("Online") in one of the themes.
bool dotShows(const char *state)
{
    // Two null images compare equal, so without this check an empty dot would match any picture
    // file that failed to load.
    const QImage shown = dotImage();
    if (shown.isNull())
        return false;
    // For "Online" the filter is keOnline_*.png, so each theme's variant is a candidate and the
    // test need not know which skin is active.
    const QDir folder(QCoreApplication::applicationDirPath()
                      + QStringLiteral("/Resources/Images/MainWindow"));
    const QStringList pictures
        = folder.entryList({ QStringLiteral("ke%1_*.png").arg(QLatin1String(state)) }, QDir::Files);
    for (const QString &picture : pictures) {
        // The file is loaded through QPixmap because the dot's image came from one too. QImage
        // comparison also looks at the pixel format, so a directly loaded QImage could differ with
        // the same picture.
        if (QPixmap(folder.filePath(picture)).toImage() == shown)
            return true;
    }
    return false;
}

// Counts the Exit calls in the whole record file, which grows over the run. A single result says
// little; callers take the count before and after a step and compare the two.
int vkExits()
{
    const QString path
        = QDir(qEnvironmentVariable("TOVANE_STANDIN_RECORD")).filePath(QStringLiteral("VkWrapper.jsonl"));
    int exits = 0;
    for (const QJsonObject &call : BusRecorder::readRecordFile(path))
        exits += call.value("call").toString() == QLatin1String("Exit") ? 1 : 0;
    return exits;
}

// The same message with false as its value marks the connection as lost, as autoAway() does for
// its disconnected row.
void connectionUp()
{
    postFromStandin(4134, payload(true));
}

// Takes the numbers that question 4176 answers with: 1 online, 2 away, and anything else counts as
// busy. Busy is 3 here, while the reported status for it is 4.
void choose(int status)
{
    if (status == 1)
        window()->slot_pActOnline();
    else if (status == 2)
        window()->slot_pActAway();
    else
        window()->slot_pActBusy();
}

} // namespace

// All tests share one window and one bed, so what a test changes stays for the next unless init()
// puts it back: the activity, the two automatic switches, the connection, the online choice and
// the hidden window. Other settings, such as bNoAutoBusy, have to be restored by the test that
// changes them.
class TestMainWindowPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void branches_data();
    void branches();
    void offline();
    void clickIds_data();
    void clickIds();
    void autoAway_data();
    void autoAway();
    void autoBusy();
    void loginStatusRow();

private:
    MainWindowBed m_bed;
    // UserActivity is given a pointer to this member, so the object must stay in place until
    // cleanupTestCase() withdraws it.
    ScriptedActivity m_activity;
};

void TestMainWindowPresence::initTestCase()
{
    // Set before the bed starts, so that whatever is started there already sees the variable.
    // vkExits() reads it again to find the record file.
    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(TestSupport::makeCaseDir("presence-records")));
    UserActivity::setCurrent(&m_activity);
    QVERIFY(m_bed.start(QStringLiteral("presence")));
    QVERIFY(m_bed.loadSkinLists());
    window()->applySavedSkin();
    // The own presence record: available, with 7 as its second int.
    QVERIFY(StandinBed::probe(QStringLiteral("PeerCore"))
                ->setReply(4602, QJsonObject { { "record", "PresenceData" },
                                               { "fields", QJsonObject { { "userId", "u1" },
                                                                         { "pcShow", 1 },
                                                                         { "reservedInt1", 7 } } } }));
    window();
    // The record is posted as its address in a 64-bit integer, so it is made on the heap and not
    // as a local that would end with this function. Its status text and account name come back in
    // loginStatusRow() as the first two texts of the request.
    auto *record = new LoginConfigData;
    record->accountName = QStringLiteral("13800000000");
    record->statusText = QStringLiteral("text");
    record->userId = QStringLiteral("u1");
    postFromStandin(4174, payload(qint64(quintptr(record))));
    postFromStandin(4177, payload(qint32(1)));
    connectionUp();
}

void TestMainWindowPresence::init()
{
    // Assigning a fresh object resets the fields in place, so the pointer given to
    // UserActivity::setCurrent() stays valid.
    m_activity = ScriptedActivity();
    // autoAway() and autoBusy() set these to "1". Clearing them here keeps one test's automatic
    // change from acting in the next.
    m_bed.settings.strChangeToAway.clear();
    m_bed.settings.strChangeToBusy.clear();
    // The connection has to be back before online is chosen, because a choice made while it is
    // lost becomes a relogin request instead of a plain change.
    connectionUp();
    window()->slot_pActOnline();
    window()->hide();
    // Cleared last, since the steps above send messages of their own that a test would otherwise
    // count.
    m_bed.recorder->clear();
}

void TestMainWindowPresence::cleanupTestCase()
{
    // The pointer is withdrawn first, so nothing that runs while the bed stops can still ask this
    // object.
    UserActivity::setCurrent(nullptr);
    m_bed.stop();
}

void TestMainWindowPresence::branches_data()
{
    // Two numberings meet in this table: selected is the answer to 4176 and reported is the
    // presence status. They agree for online and away, but busy is 3 in the first and 4 in the
    // second, and the messages carry the 4.
    QTest::addColumn<QString>("branch");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("recordStatus"); // -1: no relogin request
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("reported");
    // The text columns hold the joined arguments of the one expected message, or nothing when none
    // may be sent. In "4,7" the 4 is busy and the 7 is the reservedInt1 from the presence record
    // that initTestCase() set as the 4602 reply.
    QTest::addColumn<QString>("sent4401");
    QTest::addColumn<QString>("sent4279");
    // A tray value of -1 leaves the tray unchecked; 0 is what it shows for offline.
    QTest::addColumn<int>("tray");

    // While the socket is lost every choice is a relogin request.
    QTest::newRow("relogin, online") << "relogin" << 1 << 1 << 1 << 1 << "" << "" << -1;
    QTest::newRow("relogin, away") << "relogin" << 2 << 2 << 2 << 2 << "" << "" << -1;
    QTest::newRow("relogin, busy") << "relogin" << 3 << 4 << 3 << 4 << "" << "" << -1;
    // With offline shown the core is asked for the presence; the dot waits.
    QTest::newRow("offline shown, online") << "offline" << 1 << -1 << 1 << 1 << "" << "1,7" << 0;
    QTest::newRow("offline shown, away") << "offline" << 2 << -1 << 2 << 2 << "" << "2,7" << 0;
    QTest::newRow("offline shown, busy") << "offline" << 3 << -1 << 3 << 4 << "" << "4,7" << 0;
    // Otherwise the change itself.
    QTest::newRow("normal, online") << "normal" << 1 << -1 << 1 << 1 << "1" << "1,7" << 1;
    QTest::newRow("normal, away") << "normal" << 2 << -1 << 2 << 2 << "2" << "2,7" << 2;
    QTest::newRow("normal, busy") << "normal" << 3 << -1 << 3 << 4 << "4" << "4,7" << 4;
}

void TestMainWindowPresence::branches()
{
    QFETCH(QString, branch);
    QFETCH(int, chosen);
    QFETCH(int, recordStatus);
    QFETCH(int, selected);
    QFETCH(int, reported);
    QFETCH(QString, sent4401);
    QFETCH(QString, sent4279);
    QFETCH(int, tray);

    if (branch == QLatin1String("relogin"))
        connectionLost(); // the tray asks a relogin with online at once
    else if (branch == QLatin1String("offline"))
        window()->slot_pActOffline();
    // Taken after the branch has been set up, since losing the connection or going offline may
    // itself change the dot. Only the effect of the choice is to be compared.
    const QImage dotBefore = dotImage();
    // Clearing after the setup matters most for the relogin branch, where losing the connection
    // already triggers an online request that would make the list one entry too long.
    m_bed.recorder->clear();
    const int exitsBefore = vkExits();

    choose(chosen);

    // The selection follows the choice in all three branches, even where the dot and the messages
    // do not.
    QCOMPARE(askInt(4176), selected);
    QCOMPARE(CommonFun::getPresenceStatus(), reported);
    if (recordStatus >= 0) {
        QCOMPARE(askInt(4463), recordStatus); // the record's, the socket being lost
        // Comparing the full list proves that exactly one request went out and that it carried the
        // mapped status, for example 4 when 3 was chosen.
        QCOMPARE(reloginStatuses(*m_bed.recorder, QStringLiteral("PeerCore")),
                 QList<int> { recordStatus });
        QCOMPARE(eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4327).size(), 1);
        QCOMPARE(vkExits(), exitsBefore + 1);
    } else {
        QCOMPARE(askInt(4463), reported);
        QVERIFY(eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4235).isEmpty());
        QCOMPARE(vkExits(), exitsBefore);
    }
    // An empty expectation becomes an empty list, so those rows demand that no such message was
    // sent at all.
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401),
             sent4401.isEmpty() ? QStringList() : QStringList { sent4401 });
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4279),
             sent4279.isEmpty() ? QStringList() : QStringList { sent4279 });
    if (tray >= 0)
        QCOMPARE(SystemTrayManager::instance()->presence(), tray);
    if (branch == QLatin1String("normal")) {
        const char *state = chosen == 1 ? "Online" : chosen == 2 ? "Away" : "Busy";
        QVERIFY(dotShows(state));
    } else {
        // In the relogin and offline branches the dot has to stay as the setup left it, because
        // the new status is not confirmed yet.
        QCOMPARE(dotImage(), dotBefore);
    }
}

void TestMainWindowPresence::offline()
{
    // Without saved accounts the size is not remembered.
    m_bed.writeSetting(QStringLiteral("RectNew/width"), 1111);
    window()->slot_pActOffline();
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4279), QStringList { "0,0" });
    // Polled, because this message may arrive only after the slot has returned, while the one to
    // TalkCore is there at once.
    QTRY_COMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4502),
                 QStringList { "true,0,0," });
    QCOMPARE(SystemTrayManager::instance()->presence(), 0);
    // Offline is 6 in the reported status but 0 in the tray and in the message to TalkCore.
    QCOMPARE(CommonFun::getPresenceStatus(), 6);
    QCOMPARE(askInt(4463), 6);
    QVERIFY(dotShows("Offline"));
    // The planted 1111 is still there, which shows that going offline wrote no width. A later
    // write would put the window's real width in its place.
    QCOMPARE(m_bed.setting(QStringLiteral("RectNew/width")), QStringLiteral("1111"));

    // With a saved account the size and left width are kept for the next start.
    QVERIFY(DB::openDB(QStringLiteral("u1"), TestSupport::makeCaseDir(QStringLiteral("db")), true));
    // A saved login account is what makes the next offline choice store the window's size.
    DBLoginData saved;
    saved.loginKey = QStringLiteral("u1");
    saved.trueAccount = QStringLiteral("13800000000");
    QVERIFY(DBLoginInfo::saveLoginAccount(saved));
    // A size unlike the planted 1111, so the stored values can only come from this window.
    window()->resize(1000, 700);
    window()->slot_pActOffline();
    QCOMPARE(m_bed.setting(QStringLiteral("RectNew/width")), QStringLiteral("1000"));
    QCOMPARE(m_bed.setting(QStringLiteral("RectNew/height")), QStringLiteral("700"));
    QCOMPARE(m_bed.setting(QStringLiteral("RectNew/leftwidth")), QStringLiteral("247"));
    // Closed so that the rest of the run does not work on the database with the saved account.
    DB::closeAllDatabases();

    // A colleague-circle notice shown before is hidden.
    window()->slot_getNoticeCountDone(true, 5, 0, QStringLiteral("img"));
    QLabel *notice = child<QLabel>(QStringLiteral("noticeBadge"));
    QVERIFY(notice);
    // isHidden() is asked rather than isVisible(), because init() has hidden the main window, and
    // a child of a hidden window is never visible even when it was told to show.
    QVERIFY(!notice->isHidden());
    window()->slot_pActOffline();
    QVERIFY(notice->isHidden());
}

void TestMainWindowPresence::clickIds_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("clickId");
    // The last digit is the menu entry plus one, so entry 0 is logged as 1_1_1 and entry 3 as
    // 1_1_4.
    QTest::newRow("online") << 0 << "1_1_1";
    QTest::newRow("leave") << 1 << "1_1_2";
    QTest::newRow("busy") << 2 << "1_1_3";
    QTest::newRow("offline") << 3 << "1_1_4";
}

void TestMainWindowPresence::clickIds()
{
    QFETCH(int, entry);
    QFETCH(QString, clickId);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    StatisticsLog *clicks = StatisticsLogAccess::instance()->statisticsLog();
    // Clicks of earlier rows may still be pending, so the test works with the difference and not
    // with a fixed number.
    const int before = clicks->pendingCount();
    // From the tray: the change, no click.
    SystemTrayManager *tray = SystemTrayManager::instance();
    emit tray->signal_pAct2();
    QCOMPARE(askInt(4176), 2);
    QCOMPARE(clicks->pendingCount(), before);
    // From the menu: the change and its click.
    QVERIFY(chooseFromPresenceMenu(entry));
    QCOMPARE(clicks->pendingCount(), before + 1);
    QFile record(StatisticsLog::failLogFilePath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    // The file can hold clicks from earlier rows as well, so the id is searched for in it; the
    // count above ties one new click to this choice.
    QVERIFY(record.readAll().contains(clickId.toLatin1()));
}

void TestMainWindowPresence::autoAway_data()
{
    QTest::addColumn<QString>("awayMinute");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("selectedWhenIdle");
    QTest::addColumn<int>("selectedAfterInput");

    // The limit in seconds is the minutes times 60, with "0" and text that is no number both taken
    // as one minute. So 59 seconds leave the status alone, 60 turn it to away, and "2" needs 120.
    QTest::newRow("\"0\" counts one minute, short of it") << "0" << 1 << true << 59 << 1 << 1;
    QTest::newRow("\"0\" counts one minute") << "0" << 1 << true << 60 << 2 << 1;
    QTest::newRow("two minutes") << "2" << 1 << true << 120 << 2 << 1;
    QTest::newRow("not a number counts one minute") << "x" << 1 << true << 60 << 2 << 1;
    QTest::newRow("busy stays busy") << "0" << 3 << true << 600 << 3 << 3;
    // The last column guards the way back: input returns to online only a status that idling had
    // changed, so a busy or away chosen by hand is kept.
    QTest::newRow("a manual away stays away") << "0" << 2 << true << 600 << 2 << 2;
    QTest::newRow("disconnected") << "0" << 1 << false << 600 << 1 << 1;
}

void TestMainWindowPresence::autoAway()
{
    QFETCH(QString, awayMinute);
    QFETCH(int, chosen);
    QFETCH(bool, connected);
    QFETCH(int, idle);
    QFETCH(int, selectedWhenIdle);
    QFETCH(int, selectedAfterInput);

    m_bed.settings.strChangeToAway = QStringLiteral("1");
    m_bed.settings.strAwayMinute = awayMinute;
    // Chosen while the connection is still up, since the disconnected row would otherwise turn the
    // choice into a relogin request.
    choose(chosen);
    if (!connected)
        postFromStandin(4134, payload(false));
    m_bed.recorder->clear();

    m_activity.idle = idle;
    window()->slot_timeUpDate();
    QCOMPARE(askInt(4176), selectedWhenIdle);
    // Derived from the row: chosen 1 with 2 expected means a change to away, while 3 with 3 means
    // none. Only a change may tell TalkPanel, with true on leaving and false on return.
    const bool wentAway = selectedWhenIdle != chosen;
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4746),
             wentAway ? QStringList { "true" } : QStringList());

    // Without this the true from the first half would still be in the list when the false is
    // checked.
    m_bed.recorder->clear();
    m_activity.idle = 0;
    window()->slot_timeUpDate();
    QCOMPARE(askInt(4176), selectedAfterInput);
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4746),
             wentAway ? QStringList { "false" } : QStringList());
}

void TestMainWindowPresence::autoBusy()
{
    m_bed.settings.strChangeToBusy = QStringLiteral("1");

    // Not while the main window is the active visible window.
    m_activity.fullScreen = false;
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QApplication::setActiveWindow(window());
    // Activation is up to the window system and can take a moment, so it is awaited; the next
    // check only means something once the window is active.
    QTRY_VERIFY(window()->isActiveWindow());
    m_activity.fullScreen = true;
    window()->slot_timeUpDate();
    QCOMPARE(askInt(4176), 1);
    QVERIFY(eventsTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401).isEmpty());

    // Hidden: busy while the full-screen program is in front.
    window()->hide();
    // Only the window's visibility has changed since the last call, so the new status is due to
    // that alone.
    window()->slot_timeUpDate();
    QCOMPARE(askInt(4176), 3);
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401), QStringList { "4" });
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4279), QStringList { "4,7" });
    QCOMPARE(SystemTrayManager::instance()->presence(), 4);

    // Held back by the settings record: nothing more.
    m_bed.recorder->clear();
    m_bed.settings.bNoAutoBusy = true;
    window()->slot_timeUpDate();
    QVERIFY(eventsTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401).isEmpty());
    // init() does not reset this switch, so it has to be put back here, both for the last step and
    // for later tests.
    m_bed.settings.bNoAutoBusy = false;

    // The program leaves the front: online again.
    m_activity.fullScreen = false;
    window()->slot_timeUpDate();
    QCOMPARE(askInt(4176), 1);
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401), QStringList { "1" });
}

void TestMainWindowPresence::loginStatusRow()
{
    // The chosen status goes into the record (busy as 4) and to the sign-in core.
    window()->slot_pActBusy();
    m_bed.recorder->clear();
    askMain(4582);
    QCOMPARE(reloginStatuses(*m_bed.recorder, QStringLiteral("SignInCore")), QList<int> { 4 });
    // argValues() gives the record's texts in order, and the first two are the status text and
    // account name posted in initTestCase(). They show that the request builds on the delivered
    // record and replaces only its status.
    const QStringList texts = argValues(eventsTo(*m_bed.recorder, QStringLiteral("SignInCore"), 4235).first());
    QCOMPARE(texts.mid(0, 2), (QStringList { "text", "13800000000" }));
    window()->slot_pActAway();
    m_bed.recorder->clear();
    askMain(4582);
    QCOMPARE(reloginStatuses(*m_bed.recorder, QStringLiteral("SignInCore")), QList<int> { 2 });
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowPresence, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_presence.moc"
