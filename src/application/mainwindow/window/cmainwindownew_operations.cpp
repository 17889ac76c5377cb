// The operations the plug-ins reach over the event bus, and the small slots
// that belong to no other area of the window.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "cmenuex.h"
#include "errormessage.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "basedialogex.h"
#include "geometry/windowlimits.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "pluginids.h"
#include "records/contacts/mucdata.h"
#include "records/feed/workbenchroledata.h"
#include "records/services/cservicenumdata.h"
#include "tray/systemtraymanager.h"
#include "innerbrowserwithnobtn.h"

#include <QApplication>
#include <QTimer>

// Carries out what other parts of the program ask of the main window. The chat and contact
// operations bring up the window, switch to the tab and pass their arguments on as a numbered
// event, with the tab switch always ahead of the event. Others start the delayed work after login,
// hand payloads to the circle panel, adapt the window's width and manage the browser window and
// the dots. They share m_embedded, the pending feed members and m_pInnerBrowser with the
// navigation code, so a change to how these are set affects both.
void CMainWindowNew::openChatWindow(const QString &jid, bool serviceNumber, bool show)
{
    switchToTab(0);
    MainEventProcess::sendEvent4188(jid, serviceNumber, show);
    slot_showMainWindow();
}

void CMainWindowNew::notifyMessage(const QString &jid, const MessageData &message)
{
    // The user's own messages raise no notice.
    if (message.senderJid == CommonFun::getCurrentUserId())
        return;
    // A minimized window does not count as hidden in Qt, so it flashes in the taskbar; the tray
    // notice is for a window that was really hidden.
    if (isHidden())
        SystemTrayManager::instance()->showNewMessage(jid, message);
    else
        flashTaskbar();
}

void CMainWindowNew::openRemoteAssistance(const QString &requestId, const QString &text2,
                                          const QString &text3, const QString &text4, bool flag)
{
    slot_showMainWindow();
    switchToTab(0);
    MainEventProcess::sendEvent4252(requestId, text2, text3, text4, flag);
}

void CMainWindowNew::openChatByKey(const QString &chatKey, bool flag)
{
    slot_showMainWindow();
    switchToTab(0);
    MainEventProcess::sendEvent4382(chatKey, flag);
}

void CMainWindowNew::openGroupChat(const MucData &record)
{
    switchToTab(0);
    MainEventProcess::sendEvent4383(record, true);
    slot_showMainWindow();
}

void CMainWindowNew::forwardToChat(const QString &text1, const QString &text2,
                                   const QStringList &items)
{
    slot_showMainWindow();
    switchToTab(0);
    MainEventProcess::sendEvent4420(text1, text2, items);
}

// Maps a number from the bus to an action: 1 checks for an update, 2 goes back to the login
// window, 3 exits. Other numbers are ignored.
void CMainWindowNew::runCommand(int command)
{
    switch (command) {
    case 1:
        slot_checkUpdate();
        break;
    case 2:
        restartLoginWidget(1, QString());
        break;
    case 3:
        slot_exitWithoutNotice();
        break;
    default:
        break;
    }
}

void CMainWindowNew::openContactCard(const QString &contactId)
{
    slot_showMainWindow();
    switchToTab(1);
    MainEventProcess::sendEvent4663(contactId);
}

void CMainWindowNew::openContactCardEx(const QString &contactId, bool flag)
{
    slot_showMainWindow();
    switchToTab(1);
    MainEventProcess::sendEvent4668(contactId, flag);
}

void CMainWindowNew::openChatWithText(const QString &text)
{
    slot_showMainWindow();
    switchToTab(0);
    MainEventProcess::sendEvent4795(text);
}

void CMainWindowNew::openLaterMessages()
{
    switchToTab(0);
    MainEventProcess::sendEvent5059();
    slot_showMainWindow();
}

void CMainWindowNew::showContactTab()
{
    slot_showMainWindow();
    switchToTab(1);
}

// Spreads the work after login over time instead of doing it at once. The timers name this window
// as their context, so one still running when the window is destroyed never fires.
void CMainWindowNew::startAfterLogin()
{
    // The chat panel and these two timers, 15 seconds and 15 minutes before scaling, belong to the
    // first login only; the timers further down are set on every call.
    if (m_bFirstLogin) {
        MainEventProcess::requestPluginLoad(QString::fromLatin1(PLUGIN_ID_TALKPANEL));
        switchToTab(0);
        QTimer::singleShot(TimeoutScale::scaled(15000), this,
                           &CMainWindowNew::slot_checkLocalDataBase);
        QTimer::singleShot(TimeoutScale::scaled(900000), this, &CMainWindowNew::slot_freeRes);
    }
    QTimer::singleShot(TimeoutScale::scaled(1000), this, &CMainWindowNew::slot_getAppTaskList);
    QTimer::singleShot(TimeoutScale::scaled(2000), this, &CMainWindowNew::slot_getEventInfo);
    QTimer::singleShot(TimeoutScale::scaled(5000), this, &CMainWindowNew::slot_showRemindPage);
    if (CommonFun::isVistaOrLater())
        QTimer::singleShot(TimeoutScale::scaled(600000), this, &CMainWindowNew::slot_checkVersion);
    m_bAfterLoginStarted = true;
}

void CMainWindowNew::showDynamicPanelWithData(const QByteArray &payload, int kind)
{
    // Both members are filled before the tab switch, because showDynamicPanel reads them if the
    // switch leads there.
    m_nPendingFeedKind = kind;
    m_pendingFeedRequest = payload;
    switchToTab(3);
    // If showDynamicPanel has already sent the payload, it has cleared it too, and nothing is sent
    // twice. Otherwise it goes out here.
    if (!m_pendingFeedRequest.isEmpty()) {
        if (MainEventProcess::isFeatureEnabled(0))
            MainEventProcess::sendEvent4311(m_bMaximized, QString(), m_pendingFeedRequest, kind);
        else if (MainEventProcess::isFeatureEnabled(13))
            MainEventProcess::sendEvent4923(m_bMaximized, QString(), m_pendingFeedRequest, kind);
    }
    // Dropped even when neither feature took it; a payload left behind would be sent with a later,
    // unrelated click.
    m_pendingFeedRequest.clear();
}

void CMainWindowNew::showDynamicTopic(const QString &topic)
{
    // Set before the call, since showDynamicPanel passes the kind along with the topic.
    m_nPendingFeedKind = 3;
    showDynamicPanel(topic);
}

void CMainWindowNew::setLeftWidth(int resizeWindow, int width)
{
    // Zero leaves the window's size request out and adjusts only the minimum width.
    if (resizeWindow == 0) {
        if (width != m_nLeftWidth) {
            m_nLeftWidth = width;
            setMinimumWidth(WindowLimits::minimumWidth(m_nLeftWidth));
        }
        return;
    }
    // The window changes by as much as the left part, so the rest keeps its width: at 1000 wide,
    // going from 300 to 360 on the left gives 1060.
    const int newWidth = this->width() + width - m_nLeftWidth;
    const int newMinimum = WindowLimits::minimumWidth(width);
    // Qt does not resize a window below its minimum. With a minimum of 900, a new width of 800
    // needs the lower minimum first. In the other case the resize comes first, so the new minimum
    // meets a window that already has its new width.
    if (newWidth < minimumWidth()) {
        setMinimumWidth(newMinimum);
        resize(newWidth, height());
    } else {
        resize(newWidth, height());
        setMinimumWidth(newMinimum);
    }
    // Stored last, because the new window width is worked out from the old value.
    m_nLeftWidth = width;
}

void CMainWindowNew::openInnerBrowserUrl(int width, int height, const QString &url)
{
    // The greeting page uses the same member, so an open browser window is reused for the new
    // address. slot_closeInnerBrowser clears the member, and the next call creates a new window.
    if (!m_pInnerBrowser) {
        m_pInnerBrowser = new InnerBrowserWithNoBtn(true);
        connect(m_pInnerBrowser.data(), &InnerBrowserWithNoBtn::signal_close, this,
                &CMainWindowNew::slot_closeInnerBrowser);
    }
    m_pInnerBrowser->openUrl(width, height, url);
    m_pInnerBrowser->activateWindow();
    m_pInnerBrowser->showNormal();
    m_pInnerBrowser->raise();
}

QRect CMainWindowNew::getGlobalRect() const
{
    // Starts at the client area's corner, so the window frame is not included.
    return QRect(mapToGlobal(QPoint(0, 0)), size());
}

void CMainWindowNew::showWorkBenchTab()
{
    // Only returns to a panel that is already marked as embedded; it never creates one. Unlike a
    // click on the button, it requests no roles and submits no statistics.
    if (!m_embedded.value(Panel::WorkBench))
        return;
    slot_showMainWindow();
    // The window has been brought up by now, so with the page already current nothing is left to
    // do.
    if (ui->mainStackedWidget->currentWidget() == ui->appNewWidget)
        return;
    selectButton(ui->btnWorkBench);
    restyleButtons();
    ui->mainStackedWidget->setCurrentWidget(ui->appNewWidget);
    if (m_pWorkBenchDot)
        m_pWorkBenchDot->hide();
}

void CMainWindowNew::showMessageTab()
{
    // As with the workbench, a chat panel not yet embedded is not created here.
    if (!m_embedded.value(Panel::Chat))
        return;
    slot_showMainWindow();
    if (ui->mainStackedWidget->currentWidget() == ui->messageWidget)
        return;
    selectButton(ui->btnMessage);
    restyleButtons();
    ui->mainStackedWidget->setCurrentWidget(ui->messageWidget);
}

void CMainWindowNew::clearSessionSyncTip()
{
    if (m_pSessionSyncTip) {
        m_pSessionSyncTip->hide();
        delete m_pSessionSyncTip;
        // Cleared so that a second call skips the deleted tip.
        m_pSessionSyncTip = nullptr;
    }
    // The menu is built on first use and may not exist yet; buildMainMenu then decides about the
    // dot from the stored flag.
    if (m_pMainMenu && m_pActSetting)
        m_pMainMenu->setActionRedPoint(m_pActSetting, false);
}

void CMainWindowNew::showCustomerServiceDot()
{
    // Created on first need and reused afterwards: a click on the button only hides it.
    if (!m_pCustomerServiceDot) {
        m_pCustomerServiceDot = makeBadge(ui->btnCustomerService, QSize(8, 8), 4);
        m_pCustomerServiceDot->setObjectName(QStringLiteral("customerServiceDot"));
        m_pCustomerServiceDot->move(ui->btnCustomerService->x() + CommonFun::scaleByDpi(45),
                                    CommonFun::scaleByDpi(8));
    }
    m_pCustomerServiceDot->show();
}

void CMainWindowNew::slot_login()
{
    m_bLoggedIn = true;
}

void CMainWindowNew::slot_logout()
{
    m_bLoggedIn = false;
}

void CMainWindowNew::slot_showScreenshot()
{
    MainEventProcess::showScreenshot();
}

void CMainWindowNew::slot_receiveNewVersion()
{
}

void CMainWindowNew::slot_subServiceNum(const CServiceNumData &record)
{
    MainEventProcess::sendEvent4622(record);
}

void CMainWindowNew::slot_showSysSettingDig()
{
    // The settings open only with a connection; otherwise the user is told to log in first.
    if (CommonFun::isConnected()) {
        MainEventProcess::showSysSetting(0);
        return;
    }
    auto *dialog = new BaseDialogEx(nullptr, tr("tip"), tr("setupwithlogin"), 180, 6, 0);
    dialog->execDialog();
    delete dialog;
}

void CMainWindowNew::slot_OpenHotKeySetUi()
{
    MainEventProcess::openHotKeySetUi();
}

void CMainWindowNew::slot_openClearFileUI()
{
    MainEventProcess::openClearFileUI();
}

void CMainWindowNew::slot_getFileTransferMaxSize(bool ok, qlonglong size)
{
    // A failed query stores 0, whatever size came with it.
    CommonFun::setFileTransferMaxSize(ok ? size : 0);
}

void CMainWindowNew::slot_refreshLoginData(const QString &text1, const QString &text2)
{
    MainEventProcess::refreshLoginData(text1, text2);
}

void CMainWindowNew::slot_refreshOrgWidget()
{
    MainEventProcess::refreshOrgWidget();
}

void CMainWindowNew::slot_getWorkBenchRoleListFinish(const QList<WorkBenchRoleData> &roles)
{
    // Stored before the event, so that a receiver that reads the list finds the new one. The
    // event's flag is true for no role or one role, and false from two on.
    CommonFun::setWorkBenchRoleList(roles);
    MainEventProcess::sendEvent4947(roles.size() < 2);
}

void CMainWindowNew::slot_LoginTip(QString text)
{
    ErrorMessage notice(QStringLiteral("确定"));
    notice.showMessage(tr("tip"), text);
}
