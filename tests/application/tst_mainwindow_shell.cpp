// The main window as it is built: one hidden window, its form, buttons,
// left width, own card, presence menu, closing and language change, and the
// order of its signals and slots.
#include "basemainformex.h"
#include "busrecorder.h"
#include "cmacminmaxbutton.h"
#include "cmenuex.h"
#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "mainwindowtestkit.h"
#include "settings/userconfig.h"
#include "statistics/statisticslog.h"
#include "statistics/statisticslogaccess.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "vcardheadlabel.h"
#include "widgets/contactbtn.h"
#include "window/cmainwindownew.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

using namespace MainWindowTestKit;

namespace {

// The position of a name is the button's type number: navigationButtons() compares button->type()
// with the index, so "btnMail" has to stay at 10 and "btnFileManage" at 9. A new button needs its
// entry at the place of its type, and the loop bound of 14 there has to grow with it.
const char *const kButtons[] = { "btnMessage",      "btnContact",         "btnApplication",
                                 "btnDynamic",      "btnCollect",         "btnWorkBench",
                                 "btnSetting",      "btnHistoyMessage",   "btnCustomerService",
                                 "btnFileManage",   "btnMail",            "btnSchedule",
                                 "btnOnlineDoc",    "btnMultiMeeting" };

// Finds the own card's hover timer by its interval of 500 ms, searching the window's children at
// any depth and taking the first match. Another timer with the same interval in front of it would
// be returned instead. The result is null when none matches, so callers test it before the first
// use.
QTimer *hoverTimer()
{
    for (QTimer *timer : window()->findChildren<QTimer *>()) {
        if (timer->interval() == 500)
            return timer;
    }
    return nullptr;
}

} // namespace

// A fresh window in a child: its left width and minimum width for one setting.
TOVANE_CHILD_CASE(leftWidth)
{
    MainWindowBed bed;
    // The setting becomes part of the bed's name, so child processes running side by side start
    // under different names. Exit code 2 tells the parent that the bed did not start, and
    // leftWidth() accepts nothing but 0.
    if (!bed.start(QStringLiteral("leftwidth-") + args.value(0)))
        return 2;
    // With "none" no key is written and the window meets a missing setting. Otherwise the value
    // has to be stored before instance() builds the window, since the minimum width is read
    // straight after that.
    if (args.value(0) != QLatin1String("none"))
        bed.writeSetting(QStringLiteral("RectNew/leftwidth"), args.value(0).toInt());
    CMainWindowNew *created = CMainWindowNew::instance();
    // The parent picks this line out with parseKeyValueLines(), so the key must match the one
    // leftWidth() looks up. It is flushed before stop(), so the value is out before the teardown
    // begins.
    std::printf("minimumWidth=%d\n", created->minimumWidth());
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// The cases share the single window of this process and run in the order of their declaration. A
// case that shows the window, changes its cursor or adds a widget therefore puts that back before
// it ends. The left width cases are the exception: they need a newly built window and get one from
// a child process.
class TestMainWindowShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void instanceIsOneHiddenWindow();
    void form_data();
    void form();
    void flagsAndTitle();
    void navigationButtons();
    void leftWidth_data();
    void leftWidth();
    void leftWidthOutOfRange_data();
    void leftWidthOutOfRange();
    void statusDotSitsInThePhotoCorner();
    void closingOnlyHides();
    void languageChangeRetitles();
    void presenceMenu();
    void ownCardHover();
    void ownCardRelease();
    void titleBarRelease();
    void enteringAPanelResetsTheCursor();
    void noHideEvent();
    void methodOrder();

private:
    // Started once in initTestCase() and stopped once in cleanupTestCase(). Its recorder collects
    // the bus events that the cases read with eventsTo() and codesTo().
    MainWindowBed m_bed;
};

void TestMainWindowShell::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("shell")));
}

void TestMainWindowShell::init()
{
    // Runs before each case and each data row. The recorder starts empty because cases compare
    // whole code lists: ownCardRelease() expects exactly 4272 and 4905, and an event left from an
    // earlier case would break that.
    m_bed.recorder->clear();
}

void TestMainWindowShell::cleanupTestCase()
{
    m_bed.stop();
}

void TestMainWindowShell::instanceIsOneHiddenWindow()
{
    CMainWindowNew *first = CMainWindowNew::instance();
    QCOMPARE(CMainWindowNew::instance(), first);
    QVERIFY(!first->isVisible());
    int windows = 0;
    // Comparing two instance() results does not reveal a window built by other means, so the
    // top-level widgets are counted as well.
    for (QWidget *topLevel : QApplication::topLevelWidgets())
        windows += qobject_cast<CMainWindowNew *>(topLevel) ? 1 : 0;
    QCOMPARE(windows, 1);
}

void TestMainWindowShell::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    // (0, 0) is the minimum and 16777215 the maximum of a widget without limits. A row that fixes
    // one direction mixes them: "titleWidget" is 70 wide at both ends while its height is free,
    // and "btnContact" is 44 high with a free width.
    const QSize any(0, 0);
    const QSize free(16777215, 16777215);
    QTest::newRow("centralWidget") << "centralWidget" << "BaseMainFormEx" << any << free;
    QTest::newRow("titleWidget") << "titleWidget" << "QWidget" << QSize(70, 0) << QSize(70, 16777215);
    QTest::newRow("bgWidget") << "bgWidget" << "QWidget" << QSize(60, 0) << QSize(70, 16777215);
    QTest::newRow("widget_MacButton") << "widget_MacButton" << "QWidget" << QSize(0, 20) << QSize(16777215, 20);
    QTest::newRow("photoWidget") << "photoWidget" << "QWidget" << QSize(54, 54) << QSize(54, 54);
    QTest::newRow("lblPhoto") << "lblPhoto" << "VcardHeadLabel" << QSize(54, 54) << QSize(54, 54);
    QTest::newRow("lblStatus") << "lblStatus" << "QLabel" << QSize(12, 12) << QSize(12, 12);
    QTest::newRow("lblName") << "lblName" << "QLabel" << any << free;
    QTest::newRow("btnMessage") << "btnMessage" << "ContactBtn" << QSize(70, 44) << QSize(70, 44);
    QTest::newRow("btnContact") << "btnContact" << "ContactBtn" << QSize(0, 44) << QSize(16777215, 44);
    QTest::newRow("btnDynamic") << "btnDynamic" << "ContactBtn" << QSize(70, 44) << QSize(70, 44);
    QTest::newRow("btnSetting") << "btnSetting" << "ContactBtn" << QSize(0, 34) << QSize(16777215, 34);
    QTest::newRow("newYearWidget") << "newYearWidget" << "QWidget" << QSize(70, 80) << QSize(70, 80);
    QTest::newRow("newYearLab") << "newYearLab" << "QLabel" << QSize(32, 100) << QSize(32, 100);
    QTest::newRow("mainStackedWidget") << "mainStackedWidget" << "QStackedWidget" << any << free;
}

void TestMainWindowShell::form()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QWidget *widget = child(name);
    QVERIFY2(widget, qPrintable(name));
    // The exact class name is compared, so a subclass fails here although a cast would accept it.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->minimumSize(), minimum);
    QCOMPARE(widget->maximumSize(), maximum);
}

void TestMainWindowShell::flagsAndTitle()
{
    const Qt::WindowFlags flags = window()->windowFlags();
    // testFlag() asks for all bits of a flag, and Qt::Dialog includes the bit of Qt::Window.
    // Further flags on the window do not fail the test.
    for (Qt::WindowType flag : { Qt::Dialog, Qt::FramelessWindowHint, Qt::WindowSystemMenuHint,
                                 Qt::WindowMinimizeButtonHint })
        QVERIFY(flags.testFlag(flag));
    QCOMPARE(window()->objectName(), QStringLiteral("CMainWindowNew"));
    QVERIFY(child<CMacMinMaxButton>(QStringLiteral("macMinMaxWidget")));
    QCOMPARE(window()->windowTitle(), mainWindowText("lumex"));
    auto *pages = child<QStackedWidget>(QStringLiteral("mainStackedWidget"));
    QStringList pageNames;
    for (int i = 0; i < pages->count(); ++i)
        pageNames.append(pages->widget(i)->objectName());
    // The names are read in stack order, so a page that is added, dropped or moved fails the
    // comparison, not just a renamed one.
    QCOMPARE(pageNames, (QStringList { "messageWidget", "contactWidget", "applicationWidget",
                                       "dynamicWidget", "collectWidget", "appNewWidget",
                                       "MultiMeeingPage" }));
}

void TestMainWindowShell::navigationButtons()
{
    int visible = 0;
    for (int type = 0; type < 14; ++type) {
        auto *button = child<ContactBtn>(QString::fromLatin1(kButtons[type]));
        QVERIFY(button);
        QCOMPARE(button->type(), type);
        // At the start the message button, type 0, is the one selected.
        QCOMPARE(button->m_bSelected, type == 0);
        // isHidden() is asked instead of isVisible() because the window itself is not shown:
        // isVisible() would be false for its children whatever their own state.
        if (!button->isHidden())
            ++visible;
        const bool pointing = button->cursor().shape() == Qt::PointingHandCursor;
        // Type 9, "btnFileManage", is the exception without the pointing hand.
        QCOMPARE(pointing, type != 9);
    }
    // Of the 14 buttons, the three named in the next loop are hidden: 14 - 3 = 11.
    QCOMPARE(visible, 11);
    for (const char *hidden : { "btnFileManage", "btnHistoyMessage", "btnCustomerService" })
        QVERIFY(child(QString::fromLatin1(hidden))->isHidden());
    QCOMPARE(child(QStringLiteral("btnMessage"))->toolTip(), mainWindowText("messageChat"));
    QCOMPARE(child(QStringLiteral("btnWorkBench"))->toolTip(), mainWindowText("workBench"));
}

void TestMainWindowShell::leftWidth_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("minimumWidth");
    // The minimum width is left width + 890 - 247.
    QTest::newRow("missing") << "none" << 890;
    QTest::newRow("247") << "247" << 890;
    // 300 gives 943, and 320, the largest width that is accepted, gives 963.
    QTest::newRow("300") << "300" << 300 + 890 - 247;
    QTest::newRow("320") << "320" << 320 + 890 - 247;
}

void TestMainWindowShell::leftWidth()
{
    QFETCH(QString, setting);
    QFETCH(int, minimumWidth);
    // The name selects the child case leftWidth above. A separate process is needed because
    // instance() keeps returning the window already built here, which would not show the effect of
    // a new setting.
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("leftWidth"), { setting });
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // If the child printed no such line, the lookup yields an empty value, toInt() turns it into 0
    // and the comparison fails.
    QCOMPARE(values.value(QStringLiteral("minimumWidth")).toInt(), minimumWidth);
}

// Each row is a fresh window in a child: the rows are split in two tests,
// which run side by side.
void TestMainWindowShell::leftWidthOutOfRange_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("minimumWidth");
    // Outside 247 to 320 the left width falls back to 247.
    QTest::newRow("0") << "0" << 890;
    // 246 and 321 lie one step outside the range on either side; 0 and 400 lie well outside it.
    QTest::newRow("246") << "246" << 890;
    QTest::newRow("321") << "321" << 890;
    QTest::newRow("400") << "400" << 890;
}

void TestMainWindowShell::leftWidthOutOfRange()
{
    // QFETCH reads the row of the test function that is running, so the same body works on this
    // function's rows. For that, both data functions must use the same column names and types.
    leftWidth();
}

void TestMainWindowShell::statusDotSitsInThePhotoCorner()
{
    QWidget *photo = child(QStringLiteral("photoWidget"));
    QWidget *dot = child(QStringLiteral("lblStatus"));
    // geometry() is relative to the parent, so the corner position below means something only if
    // the dot sits directly in the photo widget.
    QCOMPARE(dot->parentWidget(), photo);
    // 54 - 12 - 5 = 37: the dot covers 37 to 48 in both directions, which leaves 5 pixels to the
    // right and bottom edges of the 54 pixel photo.
    QCOMPARE(dot->geometry(), QRect(54 - 12 - 5, 54 - 12 - 5, 12, 12));
}

void TestMainWindowShell::closingOnlyHides()
{
    CMainWindowNew *shown = window();
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    // close() returns false when the close event is ignored. The window has to refuse the close
    // and hide itself, and the lines below check that the same object is still there and usable.
    QVERIFY(!shown->close());
    QVERIFY(shown->isHidden());
    QCOMPARE(CMainWindowNew::instance(), shown);
    QCOMPARE(shown->objectName(), QStringLiteral("CMainWindowNew"));
}

void TestMainWindowShell::languageChangeRetitles()
{
    // The language itself does not change in this case. Overwriting the texts first shows that the
    // event makes the window set them again; without this, the untouched texts would pass.
    window()->setWindowTitle(QStringLiteral("stale"));
    window()->findChild<QWidget *>(QStringLiteral("btnMail"))->setToolTip(QStringLiteral("stale"));
    QMenu *trayMenu = nullptr;
    // With several icons the menu of the last one is kept, and with none the pointer stays null
    // and the check below ends the case. The check for an empty menu matters too, as the final
    // loop would otherwise pass without looking at any entry.
    for (QSystemTrayIcon *icon : SystemTrayManager::instance()->findChildren<QSystemTrayIcon *>())
        trayMenu = icon->contextMenu();
    QVERIFY(trayMenu && !trayMenu->actions().isEmpty());
    for (QAction *action : trayMenu->actions())
        action->setText(QStringLiteral("stale"));

    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers before it returns, so the new texts can be compared at once.
    QApplication::sendEvent(window(), &change);
    QCOMPARE(window()->windowTitle(), mainWindowText("lumex"));
    QCOMPARE(child(QStringLiteral("btnMail"))->toolTip(), mainWindowText("mailbox"));
    for (QAction *action : trayMenu->actions()) {
        // Separators were given the stale text as well, but no new text is expected for them.
        if (!action->isSeparator())
            QVERIFY(action->text() != QLatin1String("stale"));
    }
}

void TestMainWindowShell::presenceMenu()
{
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QWidget *dot = child(QStringLiteral("lblStatus"));
    QStringList entries;
    QPoint shownAt;
    QString className;
    // The results are compared right after the click, so this has to run while the click is still
    // being handled, inside the popup's own event loop. It is therefore queued before the click,
    // and closing the popup at its end lets the click return.
    QTimer::singleShot(0, this, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        // Without a popup the captured values stay empty, and the comparison of the class name
        // fails instead of a null pointer being used.
        if (!popup)
            return;
        className = QString::fromLatin1(popup->metaObject()->className());
        shownAt = popup->pos();
        for (QAction *action : popup->actions())
            entries.append(action->text());
        popup->close();
    });
    QTest::mouseClick(dot, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    QCOMPARE(className, QStringLiteral("CMenuEx"));
    QCOMPARE(entries,
             (QStringList { mainWindowText("online"), mainWindowText("leave"),
                            mainWindowText("busy"), mainWindowText("offline") }));
    // The menu opens with its top left corner at the dot's lower left corner, 12 pixels below the
    // dot's top.
    QCOMPARE(shownAt, dot->mapToGlobal(QPoint(0, dot->height())));
    // A right click opens nothing.
    QTest::mouseClick(dot, Qt::RightButton, Qt::NoModifier, QPoint(6, 6));
    QVERIFY(!QApplication::activePopupWidget());
    window()->hide();
}

void TestMainWindowShell::ownCardHover()
{
    QWidget *photo = child(QStringLiteral("lblPhoto"));
    // A plain QEvent carries no position, so the event on the bus reports the pointer's own. It is
    // read before the hover starts, to be compared with the second and third argument.
    const QPoint cursor = QCursor::pos();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(photo, &enter);
    // The hover goes out when the 500 ms timer ends, so the case waits for it. The filter on code
    // 4271 leaves other events to the same receiver out of the count.
    QTRY_COMPARE(eventsTo(*m_bed.recorder, QStringLiteral("PeerPanel"), 4271).size(), 1);
    const QJsonArray args
        = eventsTo(*m_bed.recorder, QStringLiteral("PeerPanel"), 4271).first().value("args").toArray();
    QStringList values;
    // The recorder wraps an argument in an object with a "value" field. Numbers and booleans are
    // turned into text so that one list comparison covers all six.
    for (const QJsonValue &arg : args)
        values.append(arg.toObject().value("value").toVariant().toString());
    QCOMPARE(values, (QStringList { "u1", QString::number(cursor.x()), QString::number(cursor.y()),
                                    "0", "true", "false" }));

    // Leaving before the half second sends no hover, only the leave.
    m_bed.recorder->clear();
    QApplication::sendEvent(photo, &enter);
    // The timer has to be running before the leave, or finding it stopped afterwards would prove
    // nothing.
    QVERIFY(hoverTimer() && hoverTimer()->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(photo, &leave);
    QVERIFY(!hoverTimer()->isActive());
    // The whole code list is compared, so a 4271 recorded ahead of the leave would fail here.
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerPanel")), QList<int> { 4272 });
}

void TestMainWindowShell::ownCardRelease()
{
    QWidget *photo = child(QStringLiteral("lblPhoto"));
    StatisticsLog *clicks = StatisticsLogAccess::instance()->statisticsLog();
    // The log may already hold clicks, so the case checks for a growth of one and not for a fixed
    // count.
    const int before = clicks->pendingCount();
    QTest::mouseRelease(photo, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    // Posted events are delivered before the list is found empty; an event still in the queue
    // would otherwise go unnoticed.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerPanel")), QList<int> {});
    QTest::mouseRelease(photo, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The order counts: the leave, 4272, has to reach the receiver before 4905. A release is
    // enough to trigger both, as no press was sent.
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerPanel")), (QList<int> { 4272, 4905 }));
    QCOMPARE(clicks->pendingCount(), before + 1);
    // The click has to be in the file already while it still counts as pending.
    QFile record(StatisticsLog::failLogFilePath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    QVERIFY(record.readAll().contains("1_0_1"));
}

void TestMainWindowShell::titleBarRelease()
{
    QWidget *bar = child(QStringLiteral("titleWidget"));
    // The right button, which sends nothing when released on the photo in ownCardRelease(), does
    // send an event here. The point lies inside the 70 pixel wide bar, and no press comes first.
    QTest::mouseRelease(bar, Qt::RightButton, Qt::NoModifier, QPoint(30, 300));
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("FeedPanel")), QList<int> { 4690 });
}

void TestMainWindowShell::enteringAPanelResetsTheCursor()
{
    auto *page = child(QStringLiteral("messageWidget"));
    auto *panel = new QWidget;
    // The layout makes the page the panel's parent. The event filter below is what lets the window
    // see the panel's enter event, as the event is sent to the panel alone.
    page->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_message"))->addWidget(panel);
    panel->installEventFilter(window());
    // A resize cursor is set first, so that an arrow afterwards must come from the enter event.
    window()->setCursor(Qt::SizeHorCursor);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(panel, &enter);
    QCOMPARE(window()->cursor().shape(), Qt::ArrowCursor);
    // Entering the own card leaves the cursor to the hit test.
    window()->setCursor(Qt::SizeHorCursor);
    QApplication::sendEvent(child(QStringLiteral("titleWidget")), &enter);
    QCOMPARE(window()->cursor().shape(), Qt::SizeHorCursor);
    // The cursor and the extra panel are taken back because later cases use the same window;
    // deleting the panel also removes it from the layout and its parent.
    window()->setCursor(Qt::ArrowCursor);
    delete panel;
}

void TestMainWindowShell::noHideEvent()
{
    QSignalSpy noHide(MainSignalSender::instance(), &MainSignalSender::signal_noHide);
    // The spy must exist before the event is posted. The count is read without waiting, so this
    // case relies on the event having been handled when the helper returns.
    postFromStandin(4310);
    QCOMPARE(noHide.count(), 1);
}

void TestMainWindowShell::methodOrder()
{
    const QMetaObject *meta = window()->metaObject();
    // The position in this list is the method's index counted from methodOffset(), so inserting,
    // removing or renaming an entry shifts or breaks the comparison. Signatures are in Qt's
    // normalized form: a const reference is written as a plain type, while a non-const one keeps
    // its "&", as in slot_queryConcernPeopleListFinished.
    const QStringList expected {
        "signal_showSysMsg(MessageData)",
        "signal_notifyWindowsSize()",
        "slot_login()",
        "slot_logout()",
        "slot_reopen()",
        "slot_loggerChanged(QString)",
        "slot_showReceiveMessage()",
        "slot_showScreenshot()",
        "slot_changeUser(QString)",
        "slot_nohide()",
        "slot_skinChange(SysUIData)",
        "slot_receiveNewVersion()",
        "slot_notifyRegisterState(int)",
        "slot_showMainWindow()",
        "slot_showRemindPage()",
        "slot_forceLogoutByMobile(QString)",
        "slot_accountHasLocked()",
        "slot_skinChangeWidgetShow()",
        "slot_openEnterpriseRegisterWidget()",
        "slot_reloginAfterEnterpriseRegister(QString)",
        "slot_reloginAfterChangeMultiCompany(QString,QString,QString)",
        "slot_openEnterpriseJoinWidget()",
        "slot_queryUserJoinApplyFinish(bool,int,QueryUserJoinApplyResult)",
        "slot_checkDiskFreeSpace()",
        "slot_subServiceNum(CServiceNumData)",
        "slot_picNotexist()",
        "slot_updateFriendNamePY(int,QMap<QString,QString>)",
        "slot_appStatusFinish(bool)",
        "slot_checkVersion()",
        "slot_CheckVersionResult(bool,QString,bool,QString,QString,QString,QString,qlonglong,qlonglong,qlonglong)",
        "slot_checkGrayVersion()",
        "slot_updateNewestGrayVersion()",
        "slot_noMoreRemindCurtGrayUpdate()",
        "slot_showFestivalIcon(QString,QString,QString)",
        "slot_openProgramers(QString,QString)",
        "slot_closeProgrammersDayWebPage()",
        "slot_aRFaceThresholdFinish(bool,int,qlonglong,QString,QString,QString,QString,QString)",
        "slot_findPersonFaceFinish(bool,int,QString,QString)",
        "slot_showMax()",
        "slot_showMini()",
        "slot_closeAll()",
        "slot_GetMailThirdPartyRealLinkFinish(bool,QString)",
        "slot_screenCountChanged(int)",
        "slot_getCloudPromotionEnableFinished(bool,int,bool,QString,QString)",
        "slot_cookieAdded(QNetworkCookie)",
        "slot_closeTovaneMailContainer(int)",
        "slot_queryConcernPeopleListFinished(bool,QStringList&,QString&)",
        "slot_getVcardByMobileFinish(bool,int,QList<MULTIPLEVCARD>,QString)",
        "slot_exitWithoutNotice()",
        "slot_setToolTip(QString)",
        "slot_showSysSettingDig()",
        "slot_showSysMenu()",
        "slot_exit()",
        "slot_setMyProfileData()",
        "slot_pActOnline()",
        "slot_pActAway()",
        "slot_pActBusy()",
        "slot_pActOffline()",
        "slot_disconnectnet(bool)",
        "slot_timeUpDate()",
        "slot_IsConnected(bool)",
        "slot_changeSocketError()",
        "slot_showMessageCount(int)",
        "slot_LoginTip(QString)",
        "slot_hideByBtnClose()",
        "slot_autoUpdate()",
        "slot_ReconnectOutMsgTip()",
        "slot_checkDiskTimeOut()",
        "slot_OpenHotKeySetUi()",
        "slot_openClearFileUI()",
        "slot_SkinBGChange(QString)",
        "slot_UserOverdue()",
        "slot_backToLoginWindow()",
        "slot_closeLoginNoticeDlg()",
        "slot_checkUpdate()",
        "slot_getFileTransferMaxSize(bool,qlonglong)",
        "slot_signShow()",
        "slot_buttonClicked(int)",
        "slot_changePresenceStatus()",
        "slot_getNoticeCountDone(bool,int,int,QString)",
        "slot_shakeTimeout()",
        "slot_handleMenu(QAction*)",
        "slot_dbCheckResult(int)",
        "slot_cancelCheck()",
        "slot_getLatestStatusId()",
        "slot_getLatestStatusIdDone(bool,int,DynamicResponseData)",
        "slot_getReminderListFinished(bool,QList<ReminderData>)",
        "slot_refreshLoginData(QString,QString)",
        "slot_updateFrdHead(QString,QString)",
        "slot_UpdateFrdLabelHead(QString,QString)",
        "slot_refreshOrgWidget()",
        "slot_GetThirdPartyRealLinkFinish(bool,QString)",
        "slot_noFreeSpace()",
        "slot_openInnerBrowser()",
        "slot_closeInnerBrowser()",
        "slot_getAppTaskList()",
        "slot_getAppTaskListFinish(bool,QMap<QString,QString>)",
        "slot_getEventInfo()",
        "slot_getEventInfoFinish(bool,CApplicationDataNew)",
        "slot_notifyDownloadAppIconResult(QString,QString)",
        "slot_checkNetworkLimitedDone(bool,bool)",
        "slot_getWorkBenchRoleListFinish(QList<WorkBenchRoleData>)",
        "slot_logoutTimeout()",
        "slot_readyRead()",
        "slot_downlaodFinished()",
        "slot_downloadError(QNetworkReply::NetworkError)",
        "replyFinished(QNetworkReply*)",
        "getAllConcernedPeople()",
        "slot_checkLocalDataBase()",
        "slot_freeRes()",
    };
    // Slots the window gained since follow the list.
    QStringList declared;
    // Starting at methodOffset() leaves out the methods inherited from the base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        declared.append(QString::fromLatin1(meta->method(i).methodSignature()));
    // Cutting the declared list to the expected length allows new slots after the last entry, but
    // not between the others. A shorter list still fails.
    QCOMPARE(declared.mid(0, expected.size()), expected);
    QCOMPARE(meta->method(meta->methodOffset()).methodType(), QMetaMethod::Signal);
    // Indexes 0 and 1 are the two signals, so index 2, slot_login(), is the first slot.
    QCOMPARE(meta->method(meta->methodOffset() + 2).methodType(), QMetaMethod::Slot);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowShell, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_shell.moc"
