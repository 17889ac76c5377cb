#include "systemtraymanager.h"

#include "absentmainwindow.h"
#include "absenttraypopups.h"
#include "cmenuex.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "errormessage.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "mainwindowaccess.h"
#include "records/contacts/frienddata.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/messagedata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "smallmsgbox.h"
#include "traypopuphost.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const char kTrayIconDir[] = "/Resources/Images/SysTrayIcon/";
const int kFlashInterval = 500;
const int kHoverPollInterval = 300;
const int kLoginIconInterval = 1000;
const int kBoxHideDelay = 1000;

QString appFile(const QString &relative)
{
    return QCoreApplication::applicationDirPath() + relative;
}

QString trayIconFile(const char *name)
{
    return appFile(QLatin1String(kTrayIconDir) + QLatin1String(name));
}

// The icon file and status word of a presence; any other value shows online.
QString presenceIconFile(int presence)
{
    switch (presence) {
    case 0:
        return trayIconFile("keim_ic_taskbar_offline.png");
    case 2:
        return trayIconFile("keim_ic_taskbar_away.png");
    case 4:
        return trayIconFile("keim_ic_taskbar_busy.png");
    default:
        return trayIconFile("keim_ic_taskbar.png");
    }
}

// The status key of a known presence, empty for any other value.
const char *presenceKey(int presence)
{
    switch (presence) {
    case 0:
        return QT_TRANSLATE_NOOP("SystemTrayManager", "offline");
    case 1:
        return QT_TRANSLATE_NOOP("SystemTrayManager", "online");
    case 2:
        return QT_TRANSLATE_NOOP("SystemTrayManager", "leave");
    case 4:
        return QT_TRANSLATE_NOOP("SystemTrayManager", "busy");
    default:
        return "";
    }
}

void startUnlessRunning(QTimer *timer, int interval)
{
    if (!timer->isActive())
        timer->start(interval);
}

// Drops the queued urgent message of `sessionId`, if any (there is at most one).
void removeFirstOfSession(QList<DuuMsgData> *queue, const QString &sessionId)
{
    const auto found = std::find_if(queue->begin(), queue->end(), [&](const DuuMsgData &queued) {
        return queued.sessionId == sessionId;
    });
    if (found != queue->end())
        queue->erase(found);
}

} // namespace

SystemTrayManager *SystemTrayManager::instance()
{
    static SystemTrayManager *manager = new SystemTrayManager;
    return manager;
}

SystemTrayManager::SystemTrayManager()
{
    m_pTrayMenu = new CMenuEx;
    m_pActOnline = new QAction(this);
    m_pActLeave = new QAction(this);
    m_pActBusy = new QAction(this);
    m_pActOffline = new QAction(this);
    m_pActOpenMainPanel = new QAction(this);
    m_pActChangeUser = new QAction(this);
    m_pActExit = new QAction(this);
    m_pActOpenLogin = new QAction(this);
    m_pActExitLogin = new QAction(this);
    connect(m_pActOnline, &QAction::triggered, this, &SystemTrayManager::slot_pAct1);
    connect(m_pActLeave, &QAction::triggered, this, &SystemTrayManager::slot_pAct2);
    connect(m_pActBusy, &QAction::triggered, this, &SystemTrayManager::slot_pAct3);
    connect(m_pActOffline, &QAction::triggered, this, &SystemTrayManager::slot_pAct5);
    connect(m_pActOpenMainPanel, &QAction::triggered, this, &SystemTrayManager::slot_showMainwindow);
    connect(m_pActChangeUser, &QAction::triggered, this, &SystemTrayManager::slot_changeUser);
    connect(m_pActExit, &QAction::triggered, this, &SystemTrayManager::slot_quit);
    connect(m_pActOpenLogin, &QAction::triggered, this, &SystemTrayManager::slot_showLoginNew);
    connect(m_pActExitLogin, &QAction::triggered, this, &SystemTrayManager::slot_QuitLoginUi);
    m_pTrayMenu->clear();

    m_pTrayIcon = new QSystemTrayIcon(this);
    m_pTrayIcon->setIcon(loadTrayPixmap(presenceIconFile(0)));
    m_pTrayIcon->setVisible(true);
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this, &SystemTrayManager::slot_trayActivated);

    MainSignalSender *hub = MainSignalSender::instance();
    connect(hub, &MainSignalSender::signal_login, this, &SystemTrayManager::slot_trayMenuChange);
    connect(hub, &MainSignalSender::signal_logout, this, &SystemTrayManager::slot_offlineToolInit);
    connect(hub, &MainSignalSender::signal_disConnectNetForSys, this,
            &SystemTrayManager::slot_disconnectnet);
    connect(hub, &MainSignalSender::signal_loggerChanged, this, &SystemTrayManager::slot_flagchange);
    connect(hub, &MainSignalSender::signal_isConnected, this, &SystemTrayManager::slot_IsConnected);
    connect(hub, &MainSignalSender::signal_StrToBlock, this, &SystemTrayManager::slot_removeActJid);

    m_pLoginIconTimer = new QTimer(this);
    m_pShakeTimer = new QTimer(this);
    m_pMousePosTimer = new QTimer(this);
    m_pLoginIconTimer->setInterval(kLoginIconInterval);
    m_pShakeTimer->setInterval(kFlashInterval);
    m_pMousePosTimer->setInterval(kHoverPollInterval);
    connect(m_pLoginIconTimer, &QTimer::timeout, this, &SystemTrayManager::slot_changeLoginIcon);
    connect(m_pShakeTimer, &QTimer::timeout, this, &SystemTrayManager::slot_timeOutShakeHead);
    connect(m_pMousePosTimer, &QTimer::timeout, this, &SystemTrayManager::slot_checkMousePos);

    m_pTrayIcon->setContextMenu(m_pTrayMenu);
    retranslate();
    initLoginMenu();
}

SystemTrayManager::~SystemTrayManager()
{
    delete m_pTrayMenu;
}

void SystemTrayManager::setMainWindow(MainWindowAccess *mainWindow)
{
    m_mainWindow = mainWindow;
    unreadBox()->setMainWindowAccess(mainWindow);
}

// The box is made on first use; what it dismisses, the tray forgets.
SmallMsgBox *SystemTrayManager::unreadBox()
{
    SmallMsgBox *box = SmallMsgBox::instance();
    if (!m_boxConnected) {
        connect(box, &SmallMsgBox::signal_abortAllShake, this, &SystemTrayManager::abortAllShake);
        m_boxConnected = true;
    }
    return box;
}

void SystemTrayManager::showUnreadBox()
{
    unreadBox()->showSmallMsgBox(0, 0);
}

void SystemTrayManager::setPopupHost(TrayPopupHost *popups)
{
    m_popups = popups;
}

TrayPopupHost *SystemTrayManager::popups() const
{
    static AbsentTrayPopups absent;
    return m_popups ? m_popups : &absent;
}

MainWindowAccess *SystemTrayManager::mainWindow() const
{
    static AbsentMainWindow absent;
    return m_mainWindow ? m_mainWindow : &absent;
}

void SystemTrayManager::openChatWindow(const QString &jid, bool isService)
{
    mainWindow()->openChatWindow(jid, isService, true);
}

bool SystemTrayManager::isLoginFinished() const
{
    return m_mainWindow && m_mainWindow->isLoginFinished();
}

QPixmap SystemTrayManager::loadTrayPixmap(const QString &path)
{
    if (CommonFun::scaleByDpi(1) == 1)
        return QPixmap(path);
    return CommonFun::roundPixmapFromFile(path, CommonFun::scaleByDpi(16));
}

// tr("user") + account, the status line below it. The account is the
// employee code, else the mobile number.
QString SystemTrayManager::toolTipFor(const QString &statusWord) const
{
    const FriendData me = MainEventProcess::getMyFriendData();
    const QString account
        = me.card.employeeCode.isEmpty() ? me.card.mobile : me.card.employeeCode;
    return tr("user") + account + QLatin1Char('\n') + tr("status")
           + QStringLiteral("\uFF1A") + statusWord;
}

void SystemTrayManager::loginFinished(int presence)
{
    if (m_bIsUserQuit) {
        m_pTrayIcon->setVisible(false);
        IMLOG_DEBUG << "entry fun SystemTrayManager::loginFinished(),用户退出,";
        return;
    }
    if (m_pLoginIconTimer->isActive())
        m_pLoginIconTimer->stop();
    m_nPresence = presence;
    m_pTrayIcon->setIcon(loadTrayPixmap(presenceIconFile(presence)));
    m_pTrayIcon->setVisible(true);
    const char *key = presenceKey(presence);
    m_pTrayIcon->setToolTip(toolTipFor(tr(*key ? key : "online")));
}

void SystemTrayManager::startLoginIconTimer()
{
    startUnlessRunning(m_pLoginIconTimer, kLoginIconInterval);
}

void SystemTrayManager::initLoginMenu()
{
    m_bBeforeLogin = true;
    m_pTrayMenu->clear();
    m_pTrayMenu->addAction(m_pActOpenLogin);
    m_pTrayMenu->addAction(m_pActExitLogin);
    m_pTrayMenu->setMenuStyle(2);
    m_pTrayIcon->setToolTip(CommonFun::getProductTitle());
}

void SystemTrayManager::slot_trayMenuChange()
{
    IMLOG_INFO << "entry fun SystemTrayIcon::slot_traymenuchange()";
    m_pTrayMenu->clear();
    m_pTrayMenu->addAction(m_pActOnline);
    m_pTrayMenu->addAction(m_pActLeave);
    m_pTrayMenu->addAction(m_pActBusy);
    m_pTrayMenu->addAction(m_pActOffline);
    m_pTrayMenu->addSeparator();
    m_pTrayMenu->addAction(m_pActChangeUser);
    m_pTrayMenu->addSeparator();
    m_pTrayMenu->addAction(m_pActOpenMainPanel);
    m_pTrayMenu->addAction(m_pActExit);
    m_pTrayMenu->setMenuStyle(2);
    m_bBeforeLogin = false;
    IMLOG_INFO << "exit fun SystemTrayIcon::slot_traymenuchange()";
}

void SystemTrayManager::showTimeOutErrorMsg()
{
    IMLOG_DEBUG << "entry fun SystemTrayManager::showTimeOutErrorMsg(),m_bReconnected="
                << m_bReconnected;
    loginFinished(0);
    if (!m_bReconnected && isLoginFinished()) {
        m_bReconnected = true;
        ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
        QPointer<SystemTrayManager> self(this);
        notice.showMessage(tr("tip"), tr("linkServerTimeoutRetry"));
        if (self)
            m_bReconnected = false;
    }
    IMLOG_DEBUG << "exit fun SystemTrayManager::showTimeOutErrorMsg()";
}

void SystemTrayManager::setIsUserQuit(bool quit)
{
    m_bIsUserQuit = quit;
    if (quit) {
        m_pShakeTimer->stop();
        m_pLoginIconTimer->stop();
        m_pTrayIcon->setVisible(false);
        IMLOG_DEBUG << "fun SystemTrayManager::setIsUserQuit(),用户退出,m_bIsUserQuit=true.";
    }
}

void SystemTrayManager::hide()
{
    IMLOG_DEBUG << "entry fun SystemTrayManager::hide()";
    m_pTrayIcon->setVisible(false);
    IMLOG_DEBUG << "exit fun SystemTrayManager::hide()";
}

void SystemTrayManager::hideIcon()
{
    m_pTrayIcon->setVisible(false);
}

void SystemTrayManager::retranslate()
{
    m_pActOnline->setText(tr("online"));
    m_pActLeave->setText(tr("leave"));
    m_pActBusy->setText(tr("busy"));
    m_pActOffline->setText(tr("offline"));
    slot_setSystemToolTip();
    m_pActOpenMainPanel->setText(tr("openMainPanel"));
    m_pActOpenLogin->setText(tr("openlogindialog"));
    m_pActExitLogin->setText(tr("exit"));
    m_pActChangeUser->setText(tr("changeUser"));
    m_pActExit->setText(tr("exit"));
}

void SystemTrayManager::showAndroidMsg(int clientType, bool islogin)
{
    popups()->showAndroidMsg(clientType, islogin);
}

void SystemTrayManager::slot_setSystemToolTip()
{
    IMLOG_DEBUG << "entry fun SystemTrayIcon::slot_setSystemToolTip()";
    const char *key = presenceKey(m_nPresence);
    m_pTrayIcon->setToolTip(toolTipFor(*key ? tr(key) : QString()));
    IMLOG_DEBUG << "exit fun SystemTrayIcon::slot_setSystemToolTip()";
}

void SystemTrayManager::slot_offlineToolInit()
{
    m_pTrayIcon->setToolTip(toolTipFor(tr("offline")));
}

void SystemTrayManager::slot_flagchange(QString)
{
    m_bLoggerChanged = true;
}

void SystemTrayManager::slot_showMainwindow()
{
    emit signal_showMainWindow();
    abortAllShake();
}

void SystemTrayManager::slot_trayActivated(QSystemTrayIcon::ActivationReason reason)
{
    IMLOG_DEBUG << "entry fun SystemTrayIcon::slot_trayActivated(QSystemTrayIcon::ActivationReason reason)";
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        if (m_bRemoteNotice) {
            MainEventProcess::sendEvent4569(m_remoteNotice);
            popups()->closeRemotePopup();
            m_bRemoteNotice = false;
        } else if (!m_pendingJids.isEmpty()) {
            SmallMsgBox *box = unreadBox();
            if (box->isVisible())
                box->hide();
            clickTrayIcon();
        } else if (m_bBeforeLogin) {
            MainEventProcess::showLoginNew();
        } else {
            emit signal_showMainWindow();
        }
    }
    IMLOG_DEBUG << "exit fun SystemTrayIcon::slot_trayActivated(QSystemTrayIcon::ActivationReason reason)";
}

void SystemTrayManager::slot_showLoginNew()
{
    MainEventProcess::showLoginNew();
}

void SystemTrayManager::slot_changeUser()
{
    IMLOG_DEBUG << "entry fun SystemTrayIcon::slot_changeUser()";
    emit signal_changeuser(QString());
    IMLOG_DEBUG << "exit fun SystemTrayIcon::slot_changeUser()";
}

void SystemTrayManager::slot_quit()
{
    emit signal_closeMainWindow();
}

// The main window is told first; the presence follows.
void SystemTrayManager::slot_pAct1()
{
    emit signal_pAct1();
    m_nPresence = 1;
}

void SystemTrayManager::slot_pAct2()
{
    emit signal_pAct2();
    m_nPresence = 2;
}

void SystemTrayManager::slot_pAct3()
{
    emit signal_pAct3();
    m_nPresence = 4;
}

void SystemTrayManager::slot_pAct5()
{
    emit signal_pAct5();
    m_nPresence = 0;
}

void SystemTrayManager::slot_disconnectnet()
{
    if (m_bLoggerChanged)
        return;
    m_nPresence = 0;
    m_pTrayIcon->setToolTip(tr("offline"));
    startUnlessRunning(m_pLoginIconTimer, kLoginIconInterval);
    emit signal_pAct1();
}

void SystemTrayManager::slot_IsConnected(bool connected)
{
    if (connected)
        m_bReconnected = false;
}

void SystemTrayManager::slot_QuitLoginUi()
{
    IMLOG_DEBUG << "SystemTrayManager::slot_QuitLoginUi(),右键菜单退出.";
    MainEventProcess::quitLoginUi();
}

void SystemTrayManager::slot_changeLoginIcon()
{
    if (m_bIsUserQuit) {
        m_pLoginIconTimer->stop();
        return;
    }
    const char *picture = m_nLoginIconIndex == 2 ? "loading2.png" : "loading1.png";
    m_pTrayIcon->setIcon(loadTrayPixmap(trayIconFile(picture)));
    m_pTrayIcon->setVisible(true);
    if (++m_nLoginIconIndex > 2)
        m_nLoginIconIndex = 1;
    if (CommonFun::isConnected())
        loginFinished(m_nPresence);
}

void SystemTrayManager::showNewMessage(const QString &jid, const MessageData &message)
{
    startUnlessRunning(m_pShakeTimer, kFlashInterval);
    m_pTrayIcon->setToolTip(QString());
    m_pendingJids.removeOne(jid);
    m_pendingJids.prepend(jid);
    unreadBox()->setdata(jid, message);
    if (message.displayKind == 38 && !m_serviceJids.contains(jid))
        m_serviceJids.append(jid);
    switch (message.displayKind) {
    case 1:
    case 14:
    case 17:
    case 18:
        popups()->showFileMsg(jid, message);
        break;
    default:
        break;
    }
    if (!m_pendingJids.isEmpty())
        startUnlessRunning(m_pMousePosTimer, kHoverPollInterval);
}

// The picture of a flash phase; stops the flash when nothing is pending.
QPixmap SystemTrayManager::flashPicture() const
{
    if (m_bRemoteNotice)
        return CommonFun::roundPixmapFromFile(
            appFile(QStringLiteral("/Resources/images/SysTrayIcon/ic_tray_control.png")), 16);
    const QString jid = m_pendingJids.first();
    if (CommonFun::isGroupChatId(jid))
        return loadTrayPixmap(trayIconFile("ic_portrait_group.png"));
    const QString headPath = MainEventProcess::getFriendData(jid).card.photoPath;
    if (!headPath.isEmpty() && BoundedImageReader::fitsBounds(headPath))
        return CommonFun::roundPixmapFromFile(headPath, CommonFun::scaleByDpi(16));
    return CommonFun::roundPixmapFromFile(
        appFile(QStringLiteral("/Resources/images/FriendDetail/defaultHead.png")),
        CommonFun::scaleByDpi(16));
}

void SystemTrayManager::slot_timeOutShakeHead()
{
    // A quitting program's icon stays hidden: a flash step showed it again,
    // without a picture ("QSystemTrayIcon::setVisible: No Icon set").
    if (m_bIsUserQuit) {
        m_pShakeTimer->stop();
        return;
    }
    if (m_bShakeFull) {
        if (!m_bRemoteNotice && m_pendingJids.isEmpty()) {
            m_pShakeTimer->stop();
            m_pTrayIcon->setIcon(loadTrayPixmap(presenceIconFile(m_nPresence)));
        } else {
            m_pTrayIcon->setIcon(flashPicture());
        }
    } else {
        m_pTrayIcon->setIcon(QIcon());
    }
    m_pTrayIcon->setVisible(true);
    m_bShakeFull = !m_bShakeFull;
}

void SystemTrayManager::slot_checkMousePos()
{
    const QPoint cursor = QCursor::pos();
    const QRect icon = m_pTrayIcon->geometry();
    const bool over = icon.x() < cursor.x() && cursor.x() < icon.x() + icon.width()
                      && icon.y() < cursor.y() && cursor.y() < icon.y() + icon.height();
    SmallMsgBox *box = unreadBox();
    if (over) {
        if (m_bRemoteNotice)
            popups()->activateRemotePopup();
        if (m_pendingJids.isEmpty())
            return;
        if (box->isVisible()) {
            if (box->m_pHideTimer->isActive()) {
                box->update();
                box->m_pHideTimer->stop();
            }
        } else {
            box->update();
            box->showSmallMsgBox(icon.x() + icon.width() / 2, icon.height());
        }
    } else if (!box->m_bMouseIn && box->isVisible() && !box->m_pHideTimer->isActive()) {
        box->m_pHideTimer->start(kBoxHideDelay);
    }
}

void SystemTrayManager::clickTrayIcon()
{
    IMLOG_INFO << "entry fun SystemTrayIcon::clickTrayIcon()";
    if (!m_pendingJids.isEmpty()) {
        const QString jid = m_pendingJids.first();
        openChatWindow(jid, m_serviceJids.contains(jid));
        delfrdMsgById(jid, QString());
        abortAllShake();
    }
    IMLOG_INFO << "exit fun SystemTrayIcon::clickTrayIcon()";
}

void SystemTrayManager::delfrdMsgById(const QString &jid, const QString &sequence)
{
    IMLOG_DEBUG << "entry fun SystemTrayIcon::delfrdMsgById()";
    SmallMsgBox *box = unreadBox();
    if (!sequence.isEmpty()) {
        if (MainEventProcess::queryEvent4255(jid) == 0)
            slot_removeActJid(jid);
        box->removeMsgBySequenceAndUpdate(jid, sequence);
    } else if (!jid.isEmpty()) {
        box->slot_handleDataAfterOpenDialog(jid);
        slot_removeActJid(jid);
    } else {
        box->removeAll();
        abortAllShake();
    }
    IMLOG_DEBUG << "exit fun SystemTrayIcon::delfrdMsgById()";
}

void SystemTrayManager::restoreToolTipIfEmpty()
{
    if (m_pMousePosTimer->isActive())
        m_pMousePosTimer->stop();
    if (m_pTrayIcon->toolTip().isEmpty())
        slot_setSystemToolTip();
}

void SystemTrayManager::slot_removeActJid(QString jid)
{
    m_pendingJids.removeOne(jid);
    if (m_pendingJids.isEmpty())
        restoreToolTipIfEmpty();
}

void SystemTrayManager::abortAllShake()
{
    IMLOG_DEBUG << "entry fun SystemTrayIcon::abortAllShake()";
    m_pendingJids.clear();
    m_serviceJids.clear();
    restoreToolTipIfEmpty();
    IMLOG_DEBUG << "exit fun SystemTrayIcon::abortAllShake()";
}

void SystemTrayManager::abortShakeWithBox()
{
    unreadBox()->slot_btnAbortShake();
}

bool SystemTrayManager::isShaking() const
{
    return !m_pendingJids.isEmpty();
}

void SystemTrayManager::clearRemoteNotice()
{
    m_bRemoteNotice = false;
}

void SystemTrayManager::dismissRemotePopup()
{
    popups()->dismissRemotePopup();
}

void SystemTrayManager::showTrayNotice(TrayNoticeData &notice)
{
    if (notice.kind != 1) {
        popups()->setRemoteNotice(notice);
        return;
    }
    m_bRemoteNotice = true;
    startUnlessRunning(m_pMousePosTimer, kHoverPollInterval);
    startUnlessRunning(m_pShakeTimer, kFlashInterval);
    popups()->setRemoteNotice(notice);
    m_remoteNotice = notice;
}

void SystemTrayManager::showDuuMsg(const DuuMsgData &message)
{
    TrayPopupHost *host = popups();
    const QString current = host->duuBoxExists() ? host->shownDuuTime() : QString();
    removeFirstOfSession(&m_duuQueue, message.sessionId);
    if (!current.isEmpty() && message.time < current) {
        m_duuQueue.append(message);
        return;
    }
    host->showDuuMsg(message);
    m_duuQueue.prepend(message);
}

void SystemTrayManager::slot_closeBiuWidget(QString &sessionId)
{
    removeFirstOfSession(&m_duuQueue, sessionId);
    TrayPopupHost *host = popups();
    if (!host->duuBoxExists())
        return;
    if (!m_duuQueue.isEmpty())
        host->showDuuMsg(m_duuQueue.first());
    else
        host->hideDuuBox();
}

void SystemTrayManager::showDingMsg(const DingMsgData &message)
{
    popups()->showDingMsg(message);
}

void SystemTrayManager::showDingReplyMsg(DingReplyData &reply)
{
    popups()->showDingReplyMsg(reply);
}

void SystemTrayManager::showLaterMsg(const QString &key, const QString &text, const QString &time)
{
    popups()->addLaterMsg(key, text, time);
}

void SystemTrayManager::showLaterMsgList(const QList<LaterMsgData> &messages)
{
    if (messages.size() == 1) {
        const LaterMsgData &only = messages.first();
        popups()->addLaterMsg(only.laterText1, only.laterText5, only.laterText6);
    } else if (messages.size() > 1) {
        popups()->addLaterMsgCount(messages.size());
    }
}

void SystemTrayManager::showLiveAppointTip(const QString &id, const QString &title, int type,
                                           int kind, int roomType)
{
    if (!id.isEmpty())
        popups()->showLiveAppointTip(id, title, type, kind, roomType);
}

void SystemTrayManager::updateMucName(const QString &id, const QString &name)
{
    unreadBox()->updateGroupName(id, name);
}

void SystemTrayManager::updateServiceName(const QString &first, const QString &second,
                                          const QString &third)
{
    unreadBox()->updateServiceNumInfo(first, second, third);
}
