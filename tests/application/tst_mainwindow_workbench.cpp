// The workbench data the window keeps: the application-task map against a
// real basicInfo.db, the event entry and its icon, and the workbench dot;
// service values as they may come.
#include "basicinfo/workbench/dbapplication.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "programmersday.h"
#include "records/feed/capplicationdatanew.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"
#include "workers/basicinfodboperatethread.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

using TaskMap = QMap<QString, QString>;

namespace {

// Counts children of the main window. A window that is merely waiting for its deletion is still a
// child, so a count of 0 means it has already gone.
QList<ProgrammersDay *> festivalWindows()
{
    return window()->findChildren<ProgrammersDay *>();
}

// A picture file in the case's folder, as the icon download leaves it.
QString iconOnDisk(const QString &name)
{
    const QString path = TestSupport::makeCaseDir(QStringLiteral("icons")) + QLatin1Char('/') + name;
    QFile file(path);
    // The bytes are no real picture: the tests need a file that exists, not one that can be drawn.
    if (file.open(QIODevice::WriteOnly))
        file.write("png");
    return path;
}

} // namespace

// The tests share one window, one service and one database for user u1. Events are cleared before
// each test, but the task table and the window's state carry over, so tests set up what they rely
// on.
class TestMainWindowWorkbench : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void taskMap_data();
    void taskMap();
    void taskListReloadsTheStoredMap();
    void eventEntryWithoutIconIsDropped();
    void eventEntryIconPresent();
    void eventEntryIconMissing();
    void festivalWindowFollowsTheAnswer_data();
    void festivalWindowFollowsTheAnswer();
    void workbenchDot();

private:
    MainWindowBed m_bed;
    Service m_service;
};

void TestMainWindowWorkbench::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("workbench")));
    QVERIFY(m_service.start(m_bed));
    // The database is opened before the worker is first asked for, as the worker's saves and
    // deletes go into it.
    QVERIFY(DB::openDB(QStringLiteral("u1"), m_bed.settings.strMsgFilePath, true));
    QVERIFY(BasicInfoDBOperateThread::instance());
    m_bed.recorder->standInForMain(everyCode());
    window();
}

void TestMainWindowWorkbench::init()
{
    // Some tests compare the full list of events sent to PeerCore, so events from an earlier test
    // would make them fail.
    m_bed.recorder->clear();
}

void TestMainWindowWorkbench::cleanupTestCase()
{
    // Writes still queued in the worker have to be done before the databases close.
    flushBasicInfoWorker();
    m_bed.stop();
    DB::closeAllDatabases();
}

void TestMainWindowWorkbench::taskMap_data()
{
    QTest::addColumn<TaskMap>("stored");
    QTest::addColumn<bool>("success");
    QTest::addColumn<TaskMap>("received");
    QTest::addColumn<TaskMap>("saved");
    QTest::addColumn<QStringList>("deleted");
    const TaskMap abc { { "a", "1" }, { "b", "2" }, { "c", "3" } };
    QTest::newRow("equal") << abc << true << abc << TaskMap() << QStringList();
    // "a" is unchanged and not saved again, "b" goes from 2 to 20 and is saved alone, and "c" is
    // missing from the answer and is deleted.
    QTest::newRow("one dropped, one changed")
        << abc << true << TaskMap { { "a", "1" }, { "b", "20" } } << TaskMap { { "b", "20" } }
        << QStringList { "c" };
    // A failed request brings an empty map too. It must not be read as "no tasks left", which
    // would delete the stored ones.
    QTest::newRow("failure") << abc << false << TaskMap() << TaskMap() << QStringList();
    // Quotes and SQL text, a zero character inside a text and a value of 1024 * 1024 characters
    // must come through as plain data, both as key and as value where short enough.
    const QString quoted = QStringLiteral("it's \"x\"; DROP TABLE applicationtasklistnew;--");
    const QString withNul = QStringLiteral("n") + QChar(0) + QStringLiteral("ul");
    const QString big(1024 * 1024, QLatin1Char('v'));
    const TaskMap hostile { { quoted, withNul }, { withNul, big }, { "a", quoted } };
    QTest::newRow("hostile") << abc << true << hostile << hostile << QStringList { "b", "c" };
}

void TestMainWindowWorkbench::taskMap()
{
    QFETCH(TaskMap, stored);
    QFETCH(bool, success);
    QFETCH(TaskMap, received);
    QFETCH(TaskMap, saved);
    QFETCH(QStringList, deleted);
    BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance();
    // The table and the context both hold `stored`.
    worker->delApplicationTaskList(DBApplication::getApplicationTaskList().keys());
    worker->saveApplicationTaskList(stored);
    // The worker writes in its own time, so the table may be read only after the flush.
    flushBasicInfoWorker();
    QCOMPARE(DBApplication::getApplicationTaskList(), stored);
    m_bed.context.setAppTaskMap(stored);

    // The spies are set after the preparation, so its own delete and save are not counted.
    QSignalSpy saves(worker, &BasicInfoDBOperateThread::signal_saveApplicationTaskList);
    QSignalSpy deletes(worker, &BasicInfoDBOperateThread::signal_delApplicationTaskList);
    window()->slot_getAppTaskListFinish(success, received);
    flushBasicInfoWorker();
    // Changes go to the worker as one batch, and an empty batch is not sent at all.
    QCOMPARE(saves.size(), saved.isEmpty() ? 0 : 1);
    if (!saved.isEmpty())
        QCOMPARE(saves.first().first().value<TaskMap>(), saved);
    QCOMPARE(deletes.size(), deleted.isEmpty() ? 0 : 1);
    if (!deleted.isEmpty())
        QCOMPARE(deletes.first().first().toStringList(), deleted);
    // After a failure both the context and the table must still hold what they held before.
    const TaskMap now = success ? received : stored;
    QCOMPARE(m_bed.context.getAppTaskMap(), now);
    // What the table holds is what the service said, exactly.
    QCOMPARE(DBApplication::getApplicationTaskList(), now);
}

void TestMainWindowWorkbench::taskListReloadsTheStoredMap()
{
    // The context is emptied first, so the equality below can only come from reading the table
    // again.
    m_bed.context.setAppTaskMap({});
    window()->slot_getAppTaskList();
    QCOMPARE(m_bed.context.getAppTaskMap(), DBApplication::getApplicationTaskList());
    // And the service is asked.
    QTRY_VERIFY(!m_service.fake().requests().isEmpty());
}

void TestMainWindowWorkbench::eventEntryWithoutIconIsDropped()
{
    CApplicationDataNew entry;
    entry.appCode = QStringLiteral("fest");
    entry.pcUrl = QStringLiteral("https://fest.tovane.test/");
    // The icon is left empty. Neither a successful nor a failed answer may then ask PeerCore for a
    // download.
    window()->slot_getEventInfoFinish(true, entry);
    window()->slot_getEventInfoFinish(false, entry);
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerCore")), QList<int> {});
}

void TestMainWindowWorkbench::eventEntryIconPresent()
{
    const QString icon = TestSupport::makeCaseDir(QStringLiteral("icons")) + QStringLiteral("/fest.png");
    QFile file(icon);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    CApplicationDataNew entry;
    entry.appCode = QStringLiteral("fest");
    entry.name = QStringLiteral("Festival");
    entry.pcUrl = QStringLiteral("https://fest.tovane.test/");
    entry.icon = icon;
    window()->slot_getEventInfoFinish(true, entry);
    // On disk already: no download asked.
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerCore")), QList<int> {});
}

void TestMainWindowWorkbench::eventEntryIconMissing()
{
    // "../x" checks how the file name is taken from a path: the request must carry "x" as the name
    // and keep "../x" as the path.
    for (const QString &icon : { QStringLiteral("icon-1"), QStringLiteral("../x") }) {
        CApplicationDataNew entry;
        entry.appCode = QStringLiteral("fest2");
        entry.name = QStringLiteral("Second");
        entry.pcUrl = QStringLiteral("https://fest.tovane.test/2");
        entry.icon = icon;
        window()->slot_getEventInfoFinish(true, entry);
    }
    // The requests are awaited together and then compared in the order in which the entries came
    // in.
    QTRY_COMPARE(eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4634).size(), 2);
    const auto asked = eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4634);
    // Code, file name, path, kind 3, nothing more.
    QCOMPARE(argsOf(asked.at(0)), (QVariantList { "fest2", "icon-1", "icon-1", 3, "" }));
    QCOMPARE(argsOf(asked.at(1)), (QVariantList { "fest2", "x", "../x", 3, "" }));
    // The download's end arrives as 4618; a missing file shows nothing, and
    // a second end for the same code finds nothing pending.
    postFromStandin(4618, payload(QStringLiteral("fest2"), QStringLiteral("/no/such/file.png")));
    // The first end has already used up the pending entry, so this one must pass without effect.
    postFromStandin(4618, payload(QStringLiteral("fest2"), QStringLiteral("/no/such/file.png")));
}

void TestMainWindowWorkbench::festivalWindowFollowsTheAnswer_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("icon"); // "on disk", "none", "missing" or "downloaded"
    QTest::addColumn<bool>("shown");
    const QString link = QStringLiteral("https://fest.tovane.test/");
    // A row starts with or without a window from an earlier answer, so the table covers showing,
    // removing and not yet showing.
    QTest::newRow("icon on disk") << false << true << link << "on disk" << true;
    QTest::newRow("failure removes it") << true << false << link << "on disk" << false;
    // An answer without a link ends the festival even though its icon is on disk.
    QTest::newRow("no link removes it") << true << true << QString() << "on disk" << false;
    QTest::newRow("no icon removes it") << true << true << link << "none" << false;
    QTest::newRow("icon not on disk yet") << false << true << link << "missing" << false;
    // Same start as the row above, but the download's end follows, and that is what brings up the
    // window.
    QTest::newRow("icon downloaded") << false << true << link << "downloaded" << true;
}

void TestMainWindowWorkbench::festivalWindowFollowsTheAnswer()
{
    QFETCH(bool, shownBefore);
    QFETCH(bool, success);
    QFETCH(QString, link);
    QFETCH(QString, icon);
    QFETCH(bool, shown);
    // From no window, or from the one an earlier answer showed.
    window()->slot_getEventInfoFinish(false, CApplicationDataNew());
    // The failed answer just given clears whatever window the previous row left.
    QCOMPARE(festivalWindows().size(), 0);
    CApplicationDataNew entry;
    entry.appCode = QStringLiteral("festival");
    entry.name = QStringLiteral("Festival");
    entry.pcUrl = QStringLiteral("https://fest.tovane.test/earlier");
    entry.icon = iconOnDisk(QStringLiteral("earlier.png"));
    if (shownBefore) {
        window()->slot_getEventInfoFinish(true, entry);
        QCOMPARE(festivalWindows().size(), 1);
    }

    // The code differs by row. The row "icon not on disk yet" leaves a download pending, and with
    // a shared code a later row's 4618 could be matched to it.
    entry.appCode = QStringLiteral("festival-") + QString::fromLatin1(QTest::currentDataTag());
    entry.pcUrl = link;
    // "missing" and "downloaded" both name a file that is not on disk; they differ in whether 4618
    // follows.
    entry.icon = icon == QLatin1String("on disk") ? iconOnDisk(QStringLiteral("fest.png"))
                 : icon == QLatin1String("none") ? QString()
                                                 : QStringLiteral("fest-not-yet.png");
    window()->slot_getEventInfoFinish(success, entry);
    if (icon == QLatin1String("downloaded")) {
        // No window may appear before the icon is there.
        QCOMPARE(festivalWindows().size(), 0);
        postFromStandin(4618, payload(entry.appCode, iconOnDisk(QStringLiteral("fest-now.png"))));
    }
    // Compared without waiting: the window has to be up, or gone, as soon as the answer or the
    // event has been handled.
    QCOMPARE(festivalWindows().size(), shown ? 1 : 0);
}

void TestMainWindowWorkbench::workbenchDot()
{
    // Looked up afresh each time, because the label is created and removed as answers come in and
    // a kept pointer could outlive it.
    auto dot = [] { return window()->findChild<QLabel *>(QStringLiteral("workBenchDot")); };
    QVERIFY(!dot());
    // The slot is called by name; invokeMethod() returns false if no slot matches, so a renamed
    // one fails here.
    QVERIFY(QMetaObject::invokeMethod(window(), "slot_appStatusFinish", Q_ARG(bool, false)));
    QVERIFY(!dot());
    QVERIFY(QMetaObject::invokeMethod(window(), "slot_appStatusFinish", Q_ARG(bool, true)));
    QVERIFY(dot());
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false when
    // the main window is not on screen.
    QVERIFY(!dot()->isHidden());
    QCOMPARE(dot()->size(), QSize(8, 8));
    QCOMPARE(dot()->text(), QString());
    // Opening the workbench hides it.
    window()->slot_buttonClicked(5);
    // Opening the workbench hides the dot but keeps the label, whereas a status of false, below,
    // removes it altogether.
    QVERIFY(dot()->isHidden());
    QVERIFY(QMetaObject::invokeMethod(window(), "slot_appStatusFinish", Q_ARG(bool, false)));
    QVERIFY(!dot());
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowWorkbench, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_workbench.moc"
