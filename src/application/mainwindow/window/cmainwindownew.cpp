/*
 * Builds the frameless main window and ties it to the rest of the program. The constructor sets up
 * the form, connects tray, signal hub, web requests and navigation buttons to the window's slots,
 * gives the buttons types and texts, and fixes sizes after scaling. Afterwards work arrives as
 * signals, or through eventFilter, which turns hovering and clicks on the photo, dot and title
 * into timers, MainEventProcess calls or the presence menu. That menu is built on first use, so
 * retranslateTexts must cope with null actions. The destructor unhooks the window from the event
 * manager and tray before clearing the instance pointer.
 */
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "check/upgrade.h"
#include "cmenuex.h"
#include "core/commonfun.h"
#include "core/myrubberband.h"
#include "eventmanager.h"
#include "facade/httpmgr.h"
#include "geometry/windowlimits.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "mainwindowlog.h"
#include "notices/sysmessage.h"
#include "settings/userconfig.h"
#include "skinchange/cloaddefaultdatathread.h"
#include "statistics/statisticslogaccess.h"
#include "tray/mainwindowwarn.h"
#include "tray/systemtraymanager.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QTimer>

CMainWindowNew *CMainWindowNew::s_instance = nullptr;

CMainWindowNew *CMainWindowNew::instance()
{
    // The pointer is set only after the constructor has returned. Code that runs during
    // construction must therefore use this and not call instance(), which would start building a
    // second window.
    if (!s_instance)
        s_instance = new CMainWindowNew;
    return s_instance;
}

CMainWindowNew::CMainWindowNew(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::CMainWindowNew)
{
    ui->setupUi(this);
    // Set before the window is first shown, because changing the flags of a visible window hides
    // it. Without the native frame, minimise, maximise and close come from macMinMaxWidget,
    // connected in connectSignalSlot.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    setWindowTitle(CommonFun::getProductTitle());
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Qt otherwise reports mouse moves only while a button is held. Tracking is a setting of each
    // widget, so the containers that cover the window need it as well, as set below.
    setMouseTracking(true);

    ui->lblPhoto->installEventFilter(this);
    ui->titleWidget->installEventFilter(this);
    ui->lblPhoto->setDisplayMode(1);
    ui->centralWidget->setMouseTracking(true);
    ui->widget_MacButton->setMouseTracking(true);
    ui->macMinMaxWidget->setMouseTracking(true);
    activateWindow();

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CMainWindowNew::slot_timeUpDate);
    m_pTimer->start(1000);
    // The two update timers are only created and connected here, not started; both end in
    // slot_autoUpdate. The one-second timer above is already running.
    m_pUpdateTimer = new QTimer(this);
    m_pDelayedUpdateTimer = new QTimer(this);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CMainWindowNew::slot_autoUpdate);
    connect(m_pDelayedUpdateTimer, &QTimer::timeout, this, &CMainWindowNew::slot_autoUpdate);
    // Created without a parent, so Qt does not free it; the destructor deletes it.
    m_pUpGrade = new upGrade;

    setMinimumHeight(620);
    resize(sizeHint());
    connectSignalSlot();

    ui->btnFileManage->hide();
    ui->btnHistoyMessage->hide();
    initControls();
    retranslateTexts();

    m_normalRect = frameGeometry();
    // The window filters its own events too, so eventFilter can be called with watched equal to
    // this.
    installEventFilter(this);
    ui->lblStatus->installEventFilter(this);
    CommonFun::scaleWidgetByDpi(this);

    // The minimum width is derived from the left width, so a change to m_nLeftWidth calls for a
    // new minimum as well.
    m_nLeftWidth = WindowLimits::leftWidth(UserConfig::getRectNewLeftwidth());
    setMinimumWidth(WindowLimits::minimumWidth(m_nLeftWidth));

    const int dot = CommonFun::scaleByDpi(12);
    const int inset = CommonFun::scaleByDpi(5);
    ui->lblStatus->setFixedSize(dot, dot);
    // Sits in the lower right corner of the photo area. With a dot of 12, an inset of 5 and an
    // area 50 wide, x is 50 - 12 - 5 = 33, which leaves 5 pixels free on the right. It runs after
    // scaleWidgetByDpi so that it reads the final size of photoWidget.
    ui->lblStatus->move(ui->photoWidget->width() - dot - inset,
                        ui->photoWidget->height() - dot - inset);

    auto *loader = new CLoadDefaultDataThread;
    // Nobody keeps a pointer to the loader, so it frees itself when the thread ends. The
    // connection has to exist before start(), or a quick run could finish unnoticed and leak the
    // object.
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();

    // The tray and the unread box open conversations through this window.
    SystemTrayManager::instance()->setMainWindow(this);
    initPrompts();
    // The feature switches re-apply to the buttons whenever a list arrives.
    EventManager::setFeatureButtonsUpdater([] { CMainWindowNew::instance()->updateFeatureButtons(); });
}

CMainWindowNew::~CMainWindowNew()
{
    // Must go before s_instance is cleared: the installed function calls instance(), which would
    // build a new window if it ran after this one had gone.
    EventManager::setFeatureButtonsUpdater({});
    // Cleared only if the tray still points at this window, so that another window registered
    // since then stays in place.
    if (SystemTrayManager::instance()->mainWindow() == this)
        SystemTrayManager::instance()->setMainWindow(nullptr);
    if (m_pRubberBand)
        m_pRubberBand->deleteLater();
    delete m_pUpGrade;
    // Otherwise instance() would go on handing out a pointer to the destroyed window.
    if (s_instance == this)
        s_instance = nullptr;
    // Frees only the structure of pointers; the widgets are children of the window and go with it.
    delete ui;
}

// To be called once, from the constructor after setupUi. The connections are not marked unique, so
// a second call would make each slot run twice per signal.
void CMainWindowNew::connectSignalSlot()
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::connectSignalSlot()";
    SystemTrayManager *tray = SystemTrayManager::instance();
    connect(tray, &SystemTrayManager::signal_showMainWindow, this,
            &CMainWindowNew::slot_showMainWindow);
    connect(tray, &SystemTrayManager::signal_pAct1, this, &CMainWindowNew::slot_pActOnline);
    connect(tray, &SystemTrayManager::signal_pAct2, this, &CMainWindowNew::slot_pActAway);
    connect(tray, &SystemTrayManager::signal_pAct3, this, &CMainWindowNew::slot_pActBusy);
    // The offline entry is number 5, not 4.
    connect(tray, &SystemTrayManager::signal_pAct5, this, &CMainWindowNew::slot_pActOffline);
    connect(tray, &SystemTrayManager::signal_changeuser, this, &CMainWindowNew::slot_changeUser);
    connect(tray, &SystemTrayManager::signal_closeMainWindow, this,
            &CMainWindowNew::slot_exitWithoutNotice);
    MainSignalSender *hub = MainSignalSender::instance();
    connect(hub, &MainSignalSender::signal_myProfileReceived, this,
            &CMainWindowNew::slot_setMyProfileData);
    // The same signal serves the window and the tray. Qt calls slots in the order they were
    // connected, so the window takes over the profile before the tool tip is rebuilt.
    connect(hub, &MainSignalSender::signal_myProfileReceived, tray,
            &SystemTrayManager::slot_setSystemToolTip);
    connect(hub, &MainSignalSender::signal_loggerChanged, this,
            &CMainWindowNew::slot_loggerChanged);
    // A direct connection runs the slot in the emitting thread before the emit returns. As the
    // window belongs to the GUI thread, this signal must be emitted there.
    connect(hub, &MainSignalSender::signal_disConnectNet, this,
            &CMainWindowNew::slot_disconnectnet, Qt::DirectConnection);
    connect(hub, &MainSignalSender::signal_isConnected, this, &CMainWindowNew::slot_IsConnected);
    connect(hub, &MainSignalSender::signal_changeSocketError, this,
            &CMainWindowNew::slot_changeSocketError);
    // The warning's close leads to slot_exit and its hide to slot_hideByBtnClose, while the tray's
    // close, connected above, takes slot_exitWithoutNotice.
    connect(MainWindowWarn::instance(), &MainWindowWarn::signal_close, this,
            &CMainWindowNew::slot_exit);
    connect(MainWindowWarn::instance(), &MainWindowWarn::signal_hide, this,
            &CMainWindowNew::slot_hideByBtnClose);
    connect(hub, &MainSignalSender::signal_noHide, this, &CMainWindowNew::slot_nohide);
    connect(hub, &MainSignalSender::signal_application_reopen, this, &CMainWindowNew::slot_reopen);
    connect(hub, &MainSignalSender::signal_skinChange, this, &CMainWindowNew::slot_skinChange);
    connect(hub, &MainSignalSender::signal_receiveNewVersion, this,
            &CMainWindowNew::slot_receiveNewVersion);
    connect(hub, &MainSignalSender::signal_notifyRegisterState, this,
            &CMainWindowNew::slot_notifyRegisterState);
    connect(hub, &MainSignalSender::signal_login, this, &CMainWindowNew::slot_login);
    connect(hub, &MainSignalSender::signal_logout, this, &CMainWindowNew::slot_logout);
    connect(hub, &MainSignalSender::signal_forceLogoutByMobile, this,
            &CMainWindowNew::slot_forceLogoutByMobile);
    connect(hub, &MainSignalSender::signal_UpdateFrdHead, this, &CMainWindowNew::slot_updateFrdHead);
    connect(hub, &MainSignalSender::signal_UpdateFrdLabelHead, this,
            &CMainWindowNew::slot_UpdateFrdLabelHead);
    connect(hub, &MainSignalSender::signal_accountHasLocked, this,
            &CMainWindowNew::slot_accountHasLocked);
    connect(hub, &MainSignalSender::signal_notifyDownloadAppIconResult, this,
            &CMainWindowNew::slot_notifyDownloadAppIconResult);
    connect(hub, &MainSignalSender::signal_showFestivalIcon, this,
            &CMainWindowNew::slot_showFestivalIcon);
    // One slot serves all the buttons, hidden ones included, and tells them apart by the type in
    // the signal. The types are assigned later, in initControls, before a click can arrive.
    for (ContactBtn *button :
         { ui->btnMessage, ui->btnContact, ui->btnApplication, ui->btnDynamic, ui->btnSetting,
           ui->btnCollect, ui->btnHistoyMessage, ui->btnCustomerService, ui->btnFileManage,
           ui->btnWorkBench, ui->btnMail, ui->btnSchedule, ui->btnOnlineDoc, ui->btnMultiMeeting })
        connect(button, &ContactBtn::sign_btnClicked, this, &CMainWindowNew::slot_buttonClicked);
    HttpMgr *http = HttpMgr::instance();
    connect(http, &HttpMgr::signal_getNoticeCountDone, this,
            &CMainWindowNew::slot_getNoticeCountDone);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &CMainWindowNew::slot_closeAll);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this,
            &CMainWindowNew::slot_showMini);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::maxClicked, this,
            &CMainWindowNew::slot_showMax);
    // Qt reports screens one by one; the slot wants the new count.
    auto screensChanged = [this] { slot_screenCountChanged(QGuiApplication::screens().size()); };
    // Passing this as the context object drops the connection when the window is destroyed, so the
    // lambda cannot run on a dead pointer.
    connect(qApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qApp, &QGuiApplication::screenRemoved, this, screensChanged);
    connect(http, &HttpMgr::signal_getCloudPromotionEnableFinished, this,
            &CMainWindowNew::slot_getCloudPromotionEnableFinished);
    connect(http, &HttpMgr::signal_queryConcernPeopleListFinished, this,
            &CMainWindowNew::slot_queryConcernPeopleListFinished);
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::connectSignalSlot()";
}

void CMainWindowNew::initControls()
{
    // The two-argument arg() fills %1 and %2 and leaves %3 for the radius. A later arg(9)
    // therefore yields border-radius:9px with the colours already in place.
    m_badgeStyleTemplate = QStringLiteral("border-radius:%3px;background-color:%1;color:%2;font-size:12px;")
                               .arg(QStringLiteral("#ff6562"), QStringLiteral("#ffffff"));
    ui->lblName->setStyleSheet(QStringLiteral("QLabel#lblName{font: 12px '微软雅黑';color:#ffffff;}"));
    // The name comes from the service: never read as rich text.
    ui->lblName->setTextFormat(Qt::PlainText);

    // The path keeps its %1 for the skin name, which is filled in only when the picture is loaded.
    // One template thus serves every skin: a skin named blue would give keOffline_blue.png. The
    // window starts unconnected, so the status template begins as the offline one.
    m_strOfflineIcon = QCoreApplication::applicationDirPath()
                       + QStringLiteral("/Resources/Images/MainWindow/keOffline_%1.png");
    m_strStatusIcon = m_strOfflineIcon;
    ui->lblStatus->setPixmap(loadStatusPixmap(m_strOfflineIcon.arg(m_presencePictureSkin)));

    // The type, not the position in the table, identifies a button, and it is the number
    // slot_buttonClicked receives. A button left out would keep the default 0 and pass for the
    // messages button.
    const struct
    {
        ContactBtn *button;
        int type;
    } types[] = {
        { ui->btnMessage, 0 },       { ui->btnContact, 1 },     { ui->btnApplication, 2 },
        { ui->btnDynamic, 3 },       { ui->btnCollect, 4 },     { ui->btnWorkBench, 5 },
        { ui->btnSetting, 6 },       { ui->btnHistoyMessage, 7 }, { ui->btnCustomerService, 8 },
        { ui->btnFileManage, 9 },    { ui->btnMail, 10 },       { ui->btnSchedule, 11 },
        { ui->btnOnlineDoc, 12 },    { ui->btnMultiMeeting, 13 },
    };
    for (const auto &entry : types) {
        entry.button->setType(entry.type);
        if (entry.button != ui->btnFileManage)
            entry.button->setCursor(Qt::PointingHandCursor);
    }
    // The window starts on the messages tab. The other buttons keep their default of false, so
    // exactly one is selected.
    ui->btnMessage->m_bSelected = true;
    ui->btnCustomerService->hide();
}

// Runs at construction and again on each language change, so a text set here follows the language.
// The strings are keys for the translator; tr() returns the key itself when no translation is
// found.
void CMainWindowNew::retranslateTexts()
{
    setWindowTitle(tr("lumex"));
    // The four actions are null until showPresenceMenu first runs, which then sets their texts in
    // the current language itself.
    if (m_pActOnline)
        m_pActOnline->setText(tr("online"));
    if (m_pActAway)
        m_pActAway->setText(tr("leave"));
    if (m_pActBusy)
        m_pActBusy->setText(tr("busy"));
    if (m_pActOffline)
        m_pActOffline->setText(tr("offline"));

    ui->btnMessage->setToolTip(tr("messageChat"));
    ui->btnContact->setToolTip(tr("contactButton"));
    ui->btnFileManage->setToolTip(tr("fileManager"));
    ui->btnCustomerService->setToolTip(tr("serviceonline"));
    ui->btnMultiMeeting->setToolTip(tr("lumexMeeting"));
    // The desk wording needs both the switch numbered 20 and a group company code; if either
    // fails, the tool tip is the ordinary workbench one.
    const bool portal = CommonFun::isFeatureEnabled(20)
                        && CommonFun::isGroupCompanyCode(CommonFun::getCompanyCode());
    ui->btnWorkBench->setToolTip(portal ? tr("myDesk") : tr("workBench"));
    ui->btnMail->setToolTip(tr("mailbox"));
    ui->btnSchedule->setToolTip(tr("keCalendar"));
    ui->btnOnlineDoc->setToolTip(tr("onlineDoc"));
    ui->btnApplication->setToolTip(tr("discovery"));
    ui->btnDynamic->setToolTip(tr("colleagueCircle"));
    ui->btnCollect->setToolTip(tr("favorite"));
    ui->btnSetting->setToolTip(tr("more"));
    ui->btnHistoyMessage->setToolTip(tr("msgManager"));
    // During construction this runs before setMainWindow(this), so the tray's retranslate() cannot
    // count on having this window yet.
    SystemTrayManager::instance()->retranslate();
}

void CMainWindowNew::showPresenceMenu()
{
    // Built once and kept, so the connections below are made a single time. The window is the
    // parent passed to the menu.
    if (!m_pPresenceMenu) {
        m_pPresenceMenu = new CMenuEx(this);
        m_pPresenceMenu->setMenuStyle(2);
        m_pActOnline = m_pPresenceMenu->addAction(tr("online"));
        m_pActAway = m_pPresenceMenu->addAction(tr("leave"));
        m_pActBusy = m_pPresenceMenu->addAction(tr("busy"));
        m_pActOffline = m_pPresenceMenu->addAction(tr("offline"));
        for (QAction *action : { m_pActOnline, m_pActAway, m_pActBusy, m_pActOffline }) {
            connect(action, &QAction::triggered, this, &CMainWindowNew::slot_changePresenceStatus);
            // Connected after the presence slot, so the tool tip is refreshed once that slot has
            // handled the choice.
            connect(action, &QAction::triggered, SystemTrayManager::instance(),
                    &SystemTrayManager::slot_setSystemToolTip);
        }
    }
    // The point (0, height) in the dot's own coordinates is its lower left corner, so the menu
    // opens directly beneath it.
    m_pPresenceMenu->exec(ui->lblStatus->mapToGlobal(QPoint(0, ui->lblStatus->height())));
}

// Observes events without consuming them: after its own work it returns the base class result, so
// the widgets still receive them. The first check concerns only those widgets inside the stacked
// area that have this window installed as their filter.
bool CMainWindowNew::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Null when the watched object is not a widget, hence the test below.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (type == QEvent::Enter && widget && widget != this
        && ui->mainStackedWidget->isAncestorOf(widget)) {
        // A resize cursor must not stick over an embedded panel.
        setCursor(Qt::ArrowCursor);
        // Reset together with the cursor, so that the stored resize region does not outlive the
        // resize cursor.
        m_nHitRegion = 0;
    }

    if (watched == ui->lblPhoto) {
        if (type == QEvent::Enter) {
            m_signCursorPos = QCursor::pos();
            if (!m_pSignTimer) {
                m_pSignTimer = new QTimer(this);
                m_pSignTimer->setSingleShot(true);
                connect(m_pSignTimer, &QTimer::timeout, this, &CMainWindowNew::slot_signShow);
            }
            // slot_signShow fires only after the pointer has rested on the photo for 500 ms.
            // Leaving after 300 ms stops the timer and nothing is shown; entering again starts the
            // full wait anew.
            m_pSignTimer->start(500);
        } else if (type == QEvent::Leave) {
            if (m_pSignTimer)
                m_pSignTimer->stop();
            MainEventProcess::sendEvent4272();
        } else if (type == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A click cancels the pending hover first, or slot_signShow could still fire after it.
            // It then sends the same 4272 event as leaving the photo, ahead of 4905.
            if (m_pSignTimer)
                m_pSignTimer->stop();
            // Keeps the presence dot on top of its sibling widgets, so the photo cannot cover it.
            ui->lblStatus->raise();
            MainEventProcess::sendEvent4272();
            MainEventProcess::sendEvent4905();
            StatisticsLogAccess::instance()->submitLog(QStringLiteral("1_0_1"));
        }
    } else if (watched == ui->lblStatus) {
        if (type == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            showPresenceMenu();
        }
    } else if (watched == ui->titleWidget) {
        // Unlike the photo and the dot, the title reacts to the release of any mouse button.
        if (type == QEvent::MouseButtonRelease)
            MainEventProcess::sendEvent4690();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainWindowNew::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
}

void CMainWindowNew::closeEvent(QCloseEvent *event)
{
    // Closing from the task bar or with the system key only hides the window.
    hide();
    // Refusing the event stops Qt from carrying out the close, which is why the window is hidden
    // explicitly. It also means that close() cannot end the program; that goes through the exit
    // slots.
    event->ignore();
}

void CMainWindowNew::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so the texts are fetched
    // again without a restart.
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(tr("TovaneLumex"));
        retranslateTexts();
    }
    QMainWindow::changeEvent(event);
}

void CMainWindowNew::slot_nohide()
{
}

void CMainWindowNew::slot_setToolTip(QString)
{
}
