// Exit, logout and close: the close decision, the exit sequence and the quit
// once the logout report answered or timed out.
#include "cmainwindownew.h"

#include "analytics/vkwrapper.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "media/cmediaplayer.h"
#include "monitor/cmonitorloggeraccess.h"
#include "settings/chttpsubmitlog.h"
#include "settings/usersettingdata.h"
#include "statistics/statisticslogaccess.h"
#include "tray/mainwindowwarn.h"
#include "tray/systemtraymanager.h"

#include <QCoreApplication>
#include <QDateTime>

// Turns a close request into a prompt, an exit, a plain close or a minimise, and runs the exit
// itself. The exit stores the window size, shuts down the helpers and databases, and hands a
// logout report to an HTTP client. The program does not end there: the client's finish signal
// reaches slot_logoutTimeout, which asks for the quit, so the event loop must keep running after
// slot_exitWithoutNotice returns.
void CMainWindowNew::closeMainWindow()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    const QString warn = settings ? settings->strMainWindowWarn : QString();
    MAINWINDOW_LOG(3) << "enter fun CMainWindowNew::closeMainWindow()." << warn;
    if (warn.isEmpty() || warn == QLatin1String("0")) {
        // The prompt's choice comes back as signal_close or signal_hide.
        MainWindowWarn *prompt = MainWindowWarn::instance();
        prompt->showClosePrompt();
        prompt->exec();
        return;
    }
    // settings is not null here: a null pointer leaves warn empty, and that case has already
    // returned. "1" exits, "0" closes, and any other value, an empty one included, minimises.
    const QString choice = settings->strCloseMainWindow;
    if (choice == QLatin1String("1"))
        slot_exitWithoutNotice();
    else if (choice == QLatin1String("0"))
        close();
    else
        showMinimized();
}

void CMainWindowNew::slot_closeAll()
{
    closeMainWindow();
}

void CMainWindowNew::slot_exit()
{
    slot_exitWithoutNotice();
}

// One bad side replaces both. At a scale of 1, a 1200 x 1 window counts as collapsed and becomes
// 890 x 620, while 1200 x 3 takes both sides from m_normalRect.
QSize CMainWindowNew::windowSizeToRemember() const
{
    int height = this->height();
    int width = this->width();
    const int collapsed = CommonFun::scaleByDpi(1);
    if (height == collapsed || width == collapsed) {
        height = 620;
        width = 890;
    }
    const int tiny = CommonFun::scaleByDpi(5);
    if (height < tiny || width < tiny) {
        height = m_normalRect.height();
        width = m_normalRect.width();
    }
    return QSize(CommonFun::unscaleByDpi(width), CommonFun::unscaleByDpi(height));
}

// Not const because, when maximised, it also overwrites m_nLeftWidth with the width it fetches.
int CMainWindowNew::leftWidthToRemember()
{
    if (m_bMaximized)
        m_nLeftWidth = MainEventProcess::getChatLeftWidth();
    return m_nLeftWidth;
}

void CMainWindowNew::slot_exitWithoutNotice()
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::slot_exitWithoutNotice()";
    MainEventProcess::sendEvent4299(true);

    const QSize remembered = windowSizeToRemember();
    if (UserSettingData *settings = CommonFun::getUserSettings()) {
        // Through the configuration writer, behind the writes it still holds
        // for the same file, and done when this returns.
        const QVariantMap rect { { QStringLiteral("/RectNew/height"), remembered.height() },
                                 { QStringLiteral("/RectNew/width"), remembered.width() },
                                 { QStringLiteral("/RectNew/leftwidth"), leftWidthToRemember() } };
        CommonFun::setConfigValuesSync(settings->strNewConfigIni, rect, 1);
    }

    killProcessByName(QStringLiteral("mplayer.exe"));
    MainEventProcess::sendEvent4867();
    SystemTrayManager::instance()->setIsUserQuit(true);
    MainEventProcess::sendEvent4576();
    MainEventProcess::broadcastEvent4597();
    CMonitorLoggerAccess::instance()->setExitTime(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")));
    // The databases close before the logout report is built, so a new exit step that reads or
    // writes them belongs above this line.
    DB::closeAllDatabases();
    submitLogoutLog(true, true);
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::slot_exitWithoutNotice()";
}

// Event 4327 and the VkWrapper exit happen even when send is false. In that case no client is
// made, so quitAfterwards has no effect.
void CMainWindowNew::submitLogoutLog(bool send, bool quitAfterwards)
{
    MainEventProcess::sendEvent4327();
    VkWrapper::getInstance()->Exit();
    if (!send)
        return;

    auto *client = new CHttpSubmitLog;
    if (quitAfterwards) {
        // Connected before the submit, so that an early finish signal is not missed.
        connect(client, &CHttpSubmitLog::signal_logoutSubmitFinish, this,
                &CMainWindowNew::slot_logoutTimeout);
    }
    client->submitLogAnonymous(2, CHttpSubmitLog::logoutContent());
}

// The exit is marked in the statistics before quit(), which only tells the event loop to end.
void CMainWindowNew::slot_logoutTimeout()
{
    MAINWINDOW_LOG(3) << "fun CMainWindowNew::slot_logoutTimeout()";
    StatisticsLogAccess::instance()->markAppExit();
    QCoreApplication::quit();
}

// The media player is the one process the exit must end. Only a player this
// program started is ended: other programs' players are none of its business.
bool CMainWindowNew::killProcessByName(const QString &name)
{
    // Any other name is refused, so this cannot serve as a general way to end processes.
    if (name != QLatin1String("mplayer.exe"))
        return false;
    return CMediaPlayer::endRunningPlayer();
}
