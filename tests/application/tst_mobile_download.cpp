// The mobile-app download window and the main window's prompts: one window,
// Escape, a skin change, dragging, the main menu's entry; the system notice
// the window holds and the later messages it opens.
#include "busrecorder.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "mainsignalsender.h"
#include "mainwindowtestkit.h"
#include "notices/cmobiledownurl.h"
#include "notices/sysmessage.h"
#include "operationstestkit.h"
#include "records/account/sysuidata.h"
#include "testmain.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"
#include "window/cmainwindownew.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// The named label must exist in the window, since the result of findChild is used directly.
QString styleOf(CMobileDownUrl *window, const char *name)
{
    return window->findChild<QLabel *>(QLatin1String(name))->styleSheet();
}

// Clicks "more" so that the menu is built, and closes it once it shows.
void buildMenu()
{
    // Tries up to five times. The flag is read as soon as the click returns, so the timer can set
    // it only while an event loop runs inside that call.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&seen, &poll] {
            // The cast gives null when no popup is open or the popup is of another class; the
            // timer then looks again 20 ms later.
            auto *menu = qobject_cast<CMenuEx *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            poll.stop();
            seen = true;
            // Closed from inside the timer, so that a click handler waiting on the menu can
            // return.
            menu->close();
        });
        poll.start(20);
        window()->slot_buttonClicked(6);
        if (seen)
            return;
    }
}

// Finds the entry by its translated text, in the main window's own translation context, so it
// works in whichever language is active. Gives null while the menu has not been built, which is
// why initTestCase calls buildMenu first.
QAction *mobileAction()
{
    const QString text = QCoreApplication::translate("CMainWindowNew", "mobilelumex");
    for (QAction *each : window()->findChildren<QAction *>()) {
        if (each->text() == text)
            return each;
    }
    return nullptr;
}

// Used both to count the download windows and to close what a test left open.
QList<CMobileDownUrl *> openWindows()
{
    return topLevelWindows<CMobileDownUrl>();
}

} // namespace

// Tests share one main window and one bed for the whole run. What differs per test is the
// recorder, cleared before each, and the download window, closed after each.
class TestMobileDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void oneWindow();
    void keys_data();
    void keys();
    void skinChangeRecoloursTipAndAddress();
    void drag();
    void menuEntry();
    void systemNoticeOfTheMainWindow();
    void laterMessagesThroughTheTray();

private:
    MainWindowBed m_bed;
    // Started with the bed, so the bed has to be running first.
    Service m_service;
};

void TestMobileDownload::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("mobiledownload")));
    QVERIFY(m_service.start(m_bed));
    window()->show();
    // Builds the menu once for the whole run; menuEntry depends on the action found here.
    buildMenu();
    QVERIFY(mobileAction());
}

void TestMobileDownload::init()
{
    m_bed.recorder->clear();
}

void TestMobileDownload::cleanup()
{
    for (CMobileDownUrl *download : openWindows()) {
        // close() deletes the window through the event loop because of WA_DeleteOnClose. The
        // guarded pointer turns null when that has happened, so the next test begins without a
        // window.
        QPointer<CMobileDownUrl> closing = download;
        download->close();
        QTRY_VERIFY(closing.isNull());
    }
}

void TestMobileDownload::cleanupTestCase()
{
    m_bed.stop();
}

void TestMobileDownload::oneWindow()
{
    CMobileDownUrl *download = CMobileDownUrl::instance();
    // A second call must return the window that exists instead of creating another.
    QCOMPARE(CMobileDownUrl::instance(), download);
    QCOMPARE(download->size(), QSize(260, 280));
    QVERIFY(download->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(download->windowTitle(),
             QCoreApplication::translate("CMobileDownUrl", "mobilelumex"));
    // The host of the registry's download page, a host of the default profile.
    const QString address = download->findChild<QLabel *>("lblDownUrl")->text();
    // The label shows the host alone, without scheme or path, so it is compared with the host part
    // of the registry's address.
    QCOMPARE(address, QUrl(getUrlMobileDownload()).host());
    QVERIFY(address.endsWith(QLatin1String(".test")));
    QCOMPARE(openWindows().size(), 1);
}

void TestMobileDownload::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << false;
    QTest::newRow("A") << int(Qt::Key_A) << false;
}

void TestMobileDownload::keys()
{
    QFETCH(int, key);
    QFETCH(bool, closes);
    QPointer<CMobileDownUrl> download = CMobileDownUrl::instance();
    download->show();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Sent straight to the window, so the result does not depend on which widget has the focus.
    QCoreApplication::sendEvent(download, &press);
    if (closes) {
        QTRY_VERIFY(download.isNull());
        // After the deletion instance() must produce a new window, not the stale pointer.
        QVERIFY(CMobileDownUrl::instance() != nullptr);
    } else {
        // Gives a queued close or deletion the chance to run before the window is checked.
        QCoreApplication::processEvents();
        QVERIFY(download && download->isVisible());
    }
}

void TestMobileDownload::skinChangeRecoloursTipAndAddress()
{
    CMobileDownUrl *download = CMobileDownUrl::instance();
    download->show();
    const QString downTip = styleOf(download, "lblDownTip");
    const QString install = styleOf(download, "lblInstall");
    QVERIFY(styleOf(download, "lblTip").contains(QLatin1String("#34BB9C")));
    SysUIData skin;
    skin.fillDefaultSkin();
    // Just this colour departs from the default skin, so a label that changes must take its colour
    // from it.
    skin.color44 = QStringLiteral("#d04040");
    emit MainSignalSender::instance()->signal_skinChange(skin);
    // Checked right after the emit, so the window has to restyle itself within the signal call.
    QVERIFY(styleOf(download, "lblTip").contains(QLatin1String("#d04040")));
    QVERIFY(styleOf(download, "lblDownUrl").contains(QLatin1String("#d04040")));
    QCOMPARE(styleOf(download, "lblDownTip"), downTip);
    QCOMPARE(styleOf(download, "lblInstall"), install);
    QVERIFY(install.contains(QLatin1String("#333333")));
}

void TestMobileDownload::drag()
{
    CMobileDownUrl *download = CMobileDownUrl::instance();
    download->show();
    download->move(100, 100);
    // Read back instead of assumed to be (100, 100), because the platform may place the window
    // elsewhere.
    const QPoint start = download->pos();
    const QPoint grab = download->mapToGlobal(QPoint(40, 20));
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(40, 20), grab, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(download, &press);
    // The pointer goes from (40, 20) to (70, 60), a shift of (30, 40), and the window must shift
    // by the same amount. A move event names no button of its own; the held left button is in the
    // button state.
    QMouseEvent move(QEvent::MouseMove, QPoint(70, 60), grab + QPoint(30, 40), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(download, &move);
    QCOMPARE(download->pos(), start + QPoint(30, 40));
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(70, 60), grab + QPoint(30, 40),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(download, &release);
}

void TestMobileDownload::menuEntry()
{
    // Click ids from earlier tests may still be in the list, so only those added after this point
    // are compared.
    const int before = clickIds().size();
    window()->slot_handleMenu(mobileAction());
    QCOMPARE(clickIds().mid(before), QStringList { QStringLiteral("2_3_7") });
    QCOMPARE(openWindows().size(), 1);
    QPointer<CMobileDownUrl> download = openWindows().first();
    QVERIFY(download->isVisible());

    // Minimised, the next choice restores and raises the same window.
    download->showMinimized();
    // The window system may apply the minimised state later, so the test waits for it before
    // choosing the entry again.
    QTRY_VERIFY(download->windowState() & Qt::WindowMinimized);
    window()->slot_handleMenu(mobileAction());
    QCOMPARE(openWindows().size(), 1);
    // Still set, so the window was restored and not deleted and replaced.
    QVERIFY(download);
    QCOMPARE(openWindows().first(), download.data());
    QTRY_VERIFY(!(download->windowState() & Qt::WindowMinimized));
    QVERIFY(download->isVisible());
    QCOMPARE(clickIds().mid(before), (QStringList { "2_3_7", "2_3_7" }));
}

void TestMobileDownload::systemNoticeOfTheMainWindow()
{
    SysMessage *notice = window()->sysMessage();
    QVERIFY(notice);
    // The notice has no parent, so it is a window of its own and not a child of the main window.
    QVERIFY(!notice->parent());
    MessageData message;
    message.body = QStringLiteral("<b>维护</b>通知");
    emit window()->signal_showSysMsg(message);
    QVERIFY(notice->isVisible());
    // The body contains markup, and the plain text equals it with its tags, so the body is shown
    // literally and not rendered as rich text.
    QCOMPARE(notice->findChild<QTextEdit *>("textEdit")->toPlainText(), message.body);
    // cleanup closes just the download windows, so the notice is closed here.
    notice->slot_close();
}

void TestMobileDownload::laterMessagesThroughTheTray()
{
    MainWindowAccess *access = SystemTrayManager::instance()->mainWindow();
    QCOMPARE(dynamic_cast<CMainWindowNew *>(access), window());
    // Hidden first, so that the final check proves that opening the later messages brings the
    // window back.
    window()->hide();
    access->openLaterMessages();
    // init cleared the recorder, so this code comes from the call above; the wait allows for a
    // delivery through the event loop.
    QTRY_VERIFY(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")).contains(5059));
    QVERIFY(window()->isVisible());
}

TOVANE_TEST_MAIN(TestMobileDownload, QApplication)
#include "tst_mobile_download.moc"
