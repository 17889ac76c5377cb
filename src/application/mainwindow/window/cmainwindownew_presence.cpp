// The presence menu, the automatic away and busy states and the account taken
// over from another place.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "basicinfo/dblogininfo.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "errormessage.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "presencepictures.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "statistics/statisticslogaccess.h"
#include "tray/systemtraymanager.h"
#include "analytics/vkwrapper.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// Milliseconds, as QTimer counts them: 45 seconds before TimeoutScale::scaled adjusts the value.
constexpr int kReconnectTimeout = 45000;

// Switches are stored as text. "1" and " 1 " count as on; "2", an empty string or text that is no
// number (toInt gives 0) count as off.
bool settingIsOne(const QString &value)
{
    return value.trimmed().toInt() == 1;
}

} // namespace

void CMainWindowNew::slot_changePresenceStatus()
{
    // A tip still pending from an earlier choice is dropped, so the new choice gets its own full
    // wait.
    if (m_pReconnectTipTimer && m_pReconnectTipTimer->isActive())
        m_pReconnectTipTimer->stop();
    QObject *action = sender();
    const bool onChoice = action && (action == m_pActOnline || action == m_pActAway
                                     || action == m_pActBusy);
    // Tests the same two flags that send applyPresence into its relogin branch. It has to run
    // before the dispatch below, because choosing online clears m_isloggerChange there and the
    // test would then miss the case.
    if (onChoice && (m_isloggerChange || isSocketError) && !CommonFun::isConnected()
        && m_bStartupDone) {
        SystemTrayManager::instance()->startLoginIconTimer();
        // Created on first use and then reused. The connect sits inside this block so that
        // repeated choices do not add connections and show the tip several times per timeout.
        if (!m_pReconnectTipTimer) {
            m_pReconnectTipTimer = new QTimer(this);
            connect(m_pReconnectTipTimer, &QTimer::timeout, this,
                    &CMainWindowNew::slot_ReconnectOutMsgTip);
        }
        m_pReconnectTipTimer->start(TimeoutScale::scaled(kReconnectTimeout));
    }

    StatisticsLogAccess *statistics = StatisticsLogAccess::instance();
    if (action == m_pActOnline) {
        slot_pActOnline();
        statistics->submitLog(QStringLiteral("1_1_1"));
    } else if (action == m_pActAway) {
        slot_pActAway();
        statistics->submitLog(QStringLiteral("1_1_2"));
    } else if (action == m_pActBusy) {
        slot_pActBusy();
        statistics->submitLog(QStringLiteral("1_1_3"));
    } else if (action == m_pActOffline) {
        if (m_pReconnectTipTimer && m_pReconnectTipTimer->isActive())
            m_pReconnectTipTimer->stop();
        slot_pActOffline();
        statistics->submitLog(QStringLiteral("1_1_4"));
    }
}

// Also called by slot_timeUpDate to end an automatic away or busy, so that return takes the same
// three paths in applyPresence as a click in the menu.
void CMainWindowNew::slot_pActOnline()
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_pActOnline()";
    applyPresence(1, 1, PresencePictures::online());
}

void CMainWindowNew::slot_pActAway()
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_pActAway()";
    applyPresence(2, 2, PresencePictures::away());
}

void CMainWindowNew::slot_pActBusy()
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_pActBusy()";
    // Busy is the one choice whose two numbers differ: 4 goes into the events, the tray and
    // m_reportStatus, while 3 goes into m_displayStatus and m_selectedStatus.
    applyPresence(4, 3, PresencePictures::busy());
}

// The three "on" choices: a relogin request while the connection is lost or
// the account was taken over, a presence request while offline is shown,
// else the change itself.
void CMainWindowNew::applyPresence(int showType, int windowStatus, const QString &pictureTemplate)
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    // Tested first, so a lost connection or a takeover leads to a relogin even while offline is
    // shown (m_displayStatus 5).
    if (m_isloggerChange || isSocketError) {
        MAINWINDOW_LOG(3) << "presence " << showType << ": relogin (m_isloggerChange||isSocketError)";
        if (showType == 1) {
            // Online after a socket error means "connect again as before": the last selected
            // status is restored, so m_selectedStatus 3 logs in with status 4. Without a socket
            // error, after a takeover alone, it logs in as online. A m_selectedStatus outside 1 to
            // 3 leaves m_loginUser.status as it is.
            if (!isSocketError || m_selectedStatus == 1)
                m_loginUser.status = 1;
            else if (m_selectedStatus == 2)
                m_loginUser.status = 2;
            else if (m_selectedStatus == 3)
                m_loginUser.status = 4;
        } else {
            // Away and busy replace the remembered status instead of restoring it: busy gives
            // status 4, m_selectedStatus 3 and m_reportStatus 4.
            m_loginUser.status = showType;
            m_selectedStatus = windowStatus;
            m_reportStatus = showType;
        }
        MainEventProcess::sendEvent4327();
        VkWrapper::getInstance()->Exit();
        tray->startLoginIconTimer();
        MainEventProcess::sendEvent4235(m_loginUser.accountName, m_loginUser.statusText,
                                        m_loginUser, false);
        // Online alone ends the takeover state. From then on, choices go to the relogin branch
        // only while isSocketError holds.
        if (showType == 1) {
            m_reportStatus = 1;
            m_isloggerChange = false;
        }
    } else if (m_displayStatus == 5) {
        MAINWINDOW_LOG(3) << "presence " << showType << ": offline shown";
        // reservedInt1 is handed on as queried, so the choice changes only the first value of
        // event 4279.
        const PresenceData own = MainEventProcess::queryEvent4602(CommonFun::getCurrentUserId());
        MainEventProcess::sendEvent4279(showType, own.reservedInt1);
        tray->startLoginIconTimer();
        m_bOffline = false;
        // m_displayStatus stays 5 and neither the picture nor the tray presence changes here; only
        // the tray's login icon starts. Another choice made before m_displayStatus moves on comes
        // through this branch again.
        m_statusNow = windowStatus;
        m_selectedStatus = windowStatus;
        m_reportStatus = showType;
    } else {
        MAINWINDOW_LOG(3) << "presence " << showType << ": change";
        MainEventProcess::sendEvent4401(showType);
        // With a working login the picture, the tray and the status fields change at once, without
        // waiting for an answer.
        setStatusPicture(pictureTemplate);
        const PresenceData own = MainEventProcess::queryEvent4602(CommonFun::getCurrentUserId());
        MainEventProcess::sendEvent4279(showType, own.reservedInt1);
        tray->setPresence(showType);
        tray->loginFinished(showType);
        m_bOffline = false;
        m_displayStatus = windowStatus;
        m_selectedStatus = windowStatus;
        m_reportStatus = showType;
    }
    // Shared by all three branches. The value passed on is the m_reportStatus number, so busy
    // arrives as 4 and not as 3.
    CommonFun::setPresenceStatus(m_reportStatus);
}

// Serves the menu and slot_loggerChanged alike. It leaves m_selectedStatus alone, so the last
// online, away or busy choice survives for applyPresence and sendLoginStatus to restore.
void CMainWindowNew::slot_pActOffline()
{
    MAINWINDOW_LOG(3) << "entry slot_pActOffline()";
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->setPresence(0);
    tray->loginFinished(0);
    // Offline, no colleague-circle notice is shown; the feed is told 0.
    if (m_pNoticeBadge)
        m_pNoticeBadge->hide();
    MainEventProcess::sendEvent4502(true, 0, 0, QString());
    // Offline has three numbers: 0 for the tray and event 4279, 5 in m_displayStatus, which
    // applyPresence tests, and 6 in m_reportStatus. Mixing them up would break the branch choice
    // there.
    m_reportStatus = 6;
    rememberOfflineGeometry(pos(), width(), height(), false);
    setStatusPicture(PresencePictures::offline());
    MainEventProcess::sendEvent4279(0, 0);
    m_bFirstLogin = false;
    m_displayStatus = 5;
    m_bOffline = true;
    m_bNotLoggedIn = true;
    // The window size is written to the configuration only when at least one login record exists.
    if (!DBLoginInfo::getAllLoginInfo().isEmpty()) {
        UserConfig::setRectNewSize(windowSizeToRemember());
        UserConfig::setRectNewLeftwidth(leftWidthToRemember());
    }
    CommonFun::setPresenceStatus(m_reportStatus);
    MAINWINDOW_LOG(3) << "exit slot_pActOffline()";
}

// Each call compares the present idle time and front window with the flags of earlier calls. The
// away check runs first, and its early returns skip the busy check as well.
void CMainWindowNew::slot_timeUpDate()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    // A negative idle time is treated as 0, that is, as the user being active.
    const int idle = qMax(0, CommonFun::getIdleSeconds());
    if (idle == 0) {
        // Only an away that this function set is undone; one chosen in the menu stays when the
        // user comes back.
        if (m_bAutoAway) {
            const PresenceData own
                = MainEventProcess::queryEvent4602(CommonFun::getCurrentUserId());
            // m_bAutoAway is still set on this return, so a later call tries again once the
            // presence and the connection are back.
            if (own.pcShow == PresenceData::PcShowNone || !CommonFun::isConnected())
                return;
            slot_pActOnline();
            m_bAutoAway = false;
            MainEventProcess::sendEvent4746(false);
        }
    } else if (settings && settingIsOne(settings->strChangeToAway)) {
        // "5" gives 300 seconds of idle time. Empty text, "0" or text that is no number falls back
        // to one minute.
        int minutes = settings->strAwayMinute.trimmed().toInt();
        if (minutes <= 0)
            minutes = 1;
        if (idle >= minutes * 60) {
            if (!CommonFun::isConnected())
                return;
            // Only a reported online turns into away, so a chosen busy is not overwritten.
            // slot_pActAway sets m_reportStatus to 2, which keeps later calls in the same idle
            // spell from repeating the change.
            if (m_reportStatus == 1) {
                slot_pActAway();
                m_bAutoAway = true;
                MainEventProcess::sendEvent4746(true);
            }
        }
    }

    // Past this return settings is not null, which the bNoAutoBusy test below relies on.
    if (!settings || !settingIsOne(settings->strChangeToBusy))
        return;
    if (CommonFun::isFullScreenAppInFront() && !settings->bNoAutoBusy) {
        if (!CommonFun::isConnected())
            return;
        const PresenceData own = MainEventProcess::queryEvent4602(CommonFun::getCurrentUserId());
        // A presence other than available is left alone, and so is the case where this window
        // itself is the active one.
        if (own.pcShow == PresenceData::PcShowAvailable && !(isVisible() && isActiveWindow())) {
            // Does the steps of applyPresence's plain change directly, so neither the relogin nor
            // the offline branch can be taken from here.
            MainEventProcess::sendEvent4401(4);
            MainEventProcess::sendEvent4279(4, own.reservedInt1);
            setStatusPicture(PresencePictures::busy());
            SystemTrayManager *tray = SystemTrayManager::instance();
            tray->setPresence(4);
            tray->loginFinished(4);
            m_bOffline = false;
            m_displayStatus = 3;
            m_selectedStatus = 3;
            m_reportStatus = 4;
            CommonFun::setPresenceStatus(m_reportStatus);
            m_bAutoBusy = true;
        }
    } else if (!CommonFun::isFullScreenAppInFront() && m_bAutoBusy && CommonFun::isConnected()) {
        // Reached only when m_bAutoBusy shows that the busy state was automatic. While a
        // full-screen program stays in front with bNoAutoBusy set, neither branch runs and the
        // state is kept.
        slot_pActOnline();
        m_bAutoBusy = false;
    }
}

void CMainWindowNew::slot_loggerChanged(QString text)
{
    MAINWINDOW_LOG(3) << "entry slot_loggerChanged()";
    slot_pActOffline();
    // Set after going offline. From now on, choosing online, away or busy asks for a new login
    // instead of a mere presence change.
    m_isloggerChange = true;
    MainEventProcess::sendEvent4327();
    VkWrapper::getInstance()->Exit();
    SystemTrayManager::instance()->setIsUserQuit(true);

    ErrorMessage notice(QStringLiteral("确定"));
    notice.setButtonText(tr("exit"), tr("relogin"));
    notice.setWindowModality(Qt::ApplicationModal);
    // The window may be destroyed while the notice is open. The QPointer then reads null, and the
    // function leaves before it touches a member.
    QPointer<CMainWindowNew> self(this);
    // Escaped, so a "<" in the text reaches the message as "&lt;" and not as markup.
    notice.showMessage(tr("offlineNotify"),
                       tr("accountLoginInOtherPlace").arg(text.toHtmlEscaped()));
    if (!self)
        return;
    restartLoginWidget(1, QString());
    MAINWINDOW_LOG(3) << "exit slot_loggerChanged(else)";
}

// During a socket error the status that counts is the one the next login will use; otherwise it is
// the last one reported.
int CMainWindowNew::getReportedStatus() const
{
    return isSocketError ? m_loginUser.status : m_reportStatus;
}

void CMainWindowNew::sendLoginStatus()
{
    // Turns the window's number into the login's number: 1 and 2 are equal in both, 3 becomes 4.
    // Any other selection leaves the status already in m_loginUser.
    if (m_selectedStatus == 1 || m_selectedStatus == 2)
        m_loginUser.status = m_selectedStatus;
    else if (m_selectedStatus == 3)
        m_loginUser.status = 4;
    MainEventProcess::sendEvent4235(m_loginUser.statusText, m_loginUser.accountName, m_loginUser,
                                    true);
}
