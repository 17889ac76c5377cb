// The small refreshes: the followed people against a real basicInfo.db, the
// pinyin of friends' names, the reminders' request and the show-or-hide hot
// key; service values as they may come.
#include "basicinfo/contacts/dbconcernjidlist.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "constants/endpointregistry.h"
#include "records/messages/messagedata.h"
#include "reminders/remidepage.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"
#include "workers/basicinfodboperatethread.h"

#include <QApplication>
#include <QSignalSpy>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// The write goes through the database worker, so the flush has to follow it. Without the flush a
// case could read the table before its own row is there.
void storeFollowed(const QString &version, const QString &ids)
{
    BasicInfoDBOperateThread::instance()->updateTimeAndJids(QStringLiteral("u1"), version, ids);
    flushBasicInfoWorker();
}

} // namespace

class TestMainWindowRefreshes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstRequestSendsTheStoredVersion();
    void followed_data();
    void followed();
    void manyFollowed();
    void pinyin();
    void reminders();
    void hotKey_data();
    void hotKey();

private:
    // The bed is declared before the service that is started on it, so it is also destroyed after
    // it.
    MainWindowBed m_bed;
    Service m_service;
};

// The bed, the service and u1's message database are up before window() is first called, and the
// recorder already stands in for every code by then.
void TestMainWindowRefreshes::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("refreshes")));
    QVERIFY(m_service.start(m_bed));
    QVERIFY(DB::openDB(QStringLiteral("u1"), m_bed.settings.strMsgFilePath, true));
    m_bed.recorder->standInForMain(everyCode());
    window();
}

// Qt Test runs this before each data row as well as before each plain case. The request counts and
// event lists below start from zero because of it.
void TestMainWindowRefreshes::init()
{
    m_bed.recorder->clear();
    m_service.fake().clearLog();
}

// The worker is flushed first so that no queued write is still on its way when the bed stops and
// the databases close.
void TestMainWindowRefreshes::cleanupTestCase()
{
    flushBasicInfoWorker();
    m_bed.stop();
    DB::closeAllDatabases();
}

// This has to stay the first case, since Qt Test runs the slots in the order they are declared.
// The later cases store other versions and ids, after which the "0" checked here would be gone.
void TestMainWindowRefreshes::firstRequestSendsTheStoredVersion()
{
    // The table's first row: version "0", no ids.
    QCOMPARE(DBConcernJidList::getVersion(QStringLiteral("u1")), QStringLiteral("0"));
    window()->getAllConcernedPeople();
    // Gives the body of the first matching request, or an empty string while none has come in.
    // That lets the polling compare below wait for the request and check its body in one step.
    auto asked = [this] {
        for (const FakeRequest &request : m_service.fake().requests()) {
            if (request.path.endsWith(QLatin1String("/queryAttentionPeople.do")))
                return QString::fromUtf8(request.body);
        }
        return QString();
    };
    QTRY_COMPARE(asked(), QStringLiteral("version=0"));
}

// Each row gives the stored table row, the service's reply (success, version, ids), the list the
// context should then hold and the table row expected afterwards. The rows form a chain through
// the window's version, so they can't be reordered or run singly without a thought for the row
// before.
void TestMainWindowRefreshes::followed_data()
{
    QTest::addColumn<QString>("storedVersion");
    QTest::addColumn<QString>("storedIds");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("rowVersion");
    QTest::addColumn<QString>("rowIds");
    // The window's version is the one of the row before each case: the
    // failure row below leaves it at "0".
    QTest::newRow("same version: the stored ids, empty parts dropped")
        << "0" << "a,,b," << true << "0" << QStringList { "zzz" } << QStringList { "a", "b" }
        << "0" << "a,,b,";
    // The reply's "zzz" must not show up: with an equal version the stored text decides, and here
    // it is empty, so the held list is empty too.
    QTest::newRow("same version, nothing stored")
        << "0" << "" << true << "0" << QStringList { "zzz" } << QStringList {} << "0" << "";
    QTest::newRow("failure: the stored list")
        << "0" << "c,d" << false << "" << QStringList { "zzz" } << QStringList { "c", "d" } << "0"
        << "c,d";
    // The window still has "0" and the reply says "5", so the reply's ids replace "c,d" both in
    // the context and in the table.
    QTest::newRow("new version") << "0" << "c,d" << true << "5" << QStringList { "x", "y" }
                                 << QStringList { "x", "y" } << "5" << "x,y";
    // An empty list under a new version is a real answer: it clears the ids instead of falling
    // back on the stored "x,y".
    QTest::newRow("new version, no ids") << "5" << "x,y" << true << "6" << QStringList {}
                                         << QStringList {} << "6" << "";
    // Quotes and markup must pass through the database statement and back without being escaped,
    // cut or dropped.
    QTest::newRow("hostile ids kept") << "6" << "" << true << "7"
                                      << QStringList { "it's", "a\"b", "<i>" }
                                      << QStringList { "it's", "a\"b", "<i>" } << "7"
                                      << "it's,a\"b,<i>";
}

void TestMainWindowRefreshes::followed()
{
    QFETCH(QString, storedVersion);
    QFETCH(QString, storedIds);
    QFETCH(bool, success);
    QFETCH(QString, version);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, held);
    QFETCH(QString, rowVersion);
    QFETCH(QString, rowIds);
    storeFollowed(storedVersion, storedIds);
    // A marker that no row expects. If the call left the list alone, the compare below would find
    // "stale" and fail.
    m_bed.context.setConcernPeopleList({ QStringLiteral("stale") });
    // Created after storeFollowed, so only stores asked for by the window are counted.
    QSignalSpy stores(BasicInfoDBOperateThread::instance(),
                      &BasicInfoDBOperateThread::signal_updateTimeAndJids);
    window()->slot_queryConcernPeopleListFinished(success, ids, version);
    flushBasicInfoWorker();
    QCOMPARE(m_bed.context.getConcernPeopleList(), held);
    // A store is expected just when the version moved. From "0" to "5" gives one, while an equal
    // version or a failure leaves the row as it was and gives none.
    QCOMPARE(stores.size(), rowVersion == storedVersion ? 0 : 1);
    QCOMPARE(DBConcernJidList::getVersion(QStringLiteral("u1")), rowVersion);
    QCOMPARE(DBConcernJidList::getConcernJids(QStringLiteral("u1")), rowIds);
}

void TestMainWindowRefreshes::manyFollowed()
{
    QStringList ids;
    for (int i = 0; i < 100000; ++i)
        ids.append(QStringLiteral("user%1").arg(i));
    // Differs from the "7" that the last row of the case before leaves behind, so the reply is
    // taken as new and stored.
    QString version = QStringLiteral("100000");
    window()->slot_queryConcernPeopleListFinished(true, ids, version);
    flushBasicInfoWorker();
    QCOMPARE(m_bed.context.getConcernPeopleList(), ids);
    QCOMPARE(DBConcernJidList::getConcernJids(QStringLiteral("u1")), ids.join(QLatin1Char(',')));
    // The same version again reads the stored text back into the same list.
    m_bed.context.setConcernPeopleList({});
    // The reply is empty and the context was just cleared, so the full list can only come from the
    // stored text.
    QStringList none;
    window()->slot_queryConcernPeopleListFinished(true, none, version);
    QCOMPARE(m_bed.context.getConcernPeopleList(), ids);
}

// The first argument decides: with 1 nothing is saved and nobody is told, with 0 the names go to
// the worker and TalkCore gets code 5000.
void TestMainWindowRefreshes::pinyin()
{
    QSignalSpy saved(BasicInfoDBOperateThread::instance(),
                     &BasicInfoDBOperateThread::signal_updateFriendFirstNamePY);
    const QMap<QString, QString> names { { "u2", "zhang" } };
    window()->slot_updateFriendNamePY(1, names);
    // Delivers whatever the first call may have queued, so the two checks for nothing do not pass
    // merely because they look too early.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(saved.size(), 0);
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkCore")), QList<int> {});
    window()->slot_updateFriendNamePY(0, names);
    QCOMPARE(saved.size(), 1);
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkCore")), QList<int> { 5000 });
}

void TestMainWindowRefreshes::reminders()
{
    const QUrl route(getUrlCenterReminderGetReminder());
    // Counts the requests since init() cleared the log. The number runs on through the case, which
    // is why the second call waits for 2.
    auto asked = [this] {
        int count = 0;
        for (const FakeRequest &request : m_service.fake().requests())
            count += request.path.endsWith(QLatin1String("/reminder/getReminder.do")) ? 1 : 0;
        return count;
    };
    // A failed list shows nothing.
    m_service.fake().setReply(route.host(), route.path(), FakeReply().setStatus(500));
    window()->slot_showRemindPage();
    QTRY_COMPARE(asked(), 1);
    // The request is logged before its reply has been handled. Without this pause the window would
    // be found hidden whether or not the failure is treated properly.
    QTest::qWait(100);
    QVERIFY(!RemidePage::instance()->isVisible());

    // A list goes to the reminder window.
    m_service.fake().setReply(
        route.host(), route.path(),
        FakeReply::json(R"({"code":0,"result":[{"id":"rm-t1","type":"birthday","userName":"u1"}]})"));
    window()->slot_showRemindPage();
    QTRY_COMPARE(asked(), 2);
    QTRY_VERIFY(RemidePage::instance()->isVisible());
    QVERIFY(RemidePage::instance()->findChild<QWidget *>(QStringLiteral("birthWidget")));
    // The page is a single shared instance and the reply stays registered in the service, so both
    // are put back for the cases that follow.
    RemidePage::instance()->close();
    m_service.fake().removeReply(route.host(), route.path());
}

// The rows list the order of precedence: a pending message wins over the active state, then an
// active window is hidden, and any other is shown. The pending row comes first and must use its
// message up, since the other two rely on nothing being pending.
void TestMainWindowRefreshes::hotKey_data()
{
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<bool>("opened");
    QTest::newRow("pending, even while active") << true << true << true << true;
    QTest::newRow("active: hidden") << false << true << false << false;
    QTest::newRow("otherwise: shown") << false << false << true << false;
}

void TestMainWindowRefreshes::hotKey()
{
    QFETCH(bool, pending);
    QFETCH(bool, active);
    QFETCH(bool, visibleAfter);
    QFETCH(bool, opened);
    SystemTrayManager *tray = SystemTrayManager::instance();
    if (active) {
        window()->show();
        QApplication::setActiveWindow(window());
        // Activation is granted by the window system some time after it is asked for, so it is
        // polled and not checked at once.
        QTRY_VERIFY(window()->isActiveWindow());
    } else {
        window()->hide();
    }
    if (pending) {
        MessageData message;
        message.senderJid = QStringLiteral("u7");
        message.chatJid = QStringLiteral("u7");
        tray->showNewMessage(QStringLiteral("u7"), message);
        QVERIFY(tray->hasPendingMessages());
    }
    // Drops what showing the window and announcing the message put on the bus, so that the chat
    // events counted below come from the hot key alone.
    m_bed.recorder->clear();
    // The checks after this do not poll, so the command has to be fully handled by the time the
    // call returns.
    postFromStandin(4224);
    QCOMPARE(window()->isVisible(), visibleAfter);
    const auto chats = eventsTo(*m_bed.recorder, QStringLiteral("TalkPanel"), 4188);
    QCOMPARE(chats.size(), opened ? 1 : 0);
    // The chat opened must be the one of the pending sender, u7, and opening it must leave nothing
    // waiting in the tray.
    if (opened) {
        QCOMPARE(argsOf(chats.first()).value(0).toString(), QStringLiteral("u7"));
        QVERIFY(!tray->hasPendingMessages());
    }
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowRefreshes, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_refreshes.moc"
