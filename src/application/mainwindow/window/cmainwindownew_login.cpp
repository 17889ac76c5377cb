// Login completion and connection state of the main window.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "basicinfo/contacts/dbconcernjidlist.h"
#include "checks/helperprogram.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "facade/httpmgr.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "presencepictures.h"
#include "settings/httpclientsetting.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "statistics/statisticslogaccess.h"
#include "tray/systemtraymanager.h"
#include "zocrashhandler.h"

#include <QDir>
#include <QLabel>
#include <QTimer>

namespace {

// Brings the window into its logged-in state and switches it between connected and offline.
// loginSuccess settles the status, shows the window and starts the follow-up requests;
// slot_IsConnected turns m_statusNow into picture, tray state and timers. isSocketError links the
// two: slot_disconnectnet raises it, and the next loginSuccess then calls slot_IsConnected itself.
constexpr int kUpdateInterval = 14400000; // four hours

// The window status of a show type; a type above 4 keeps `current`.
int windowStatusOf(int showType, int current)
{
    // Show types and window statuses are different scales: types 2 and 3 both give status 2, and
    // type 4 gives status 3. Convert between them rather than passing one for the other.
    switch (showType) {
    case 0:
        return 5;
    case 1:
        return 1;
    case 2:
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return current;
    }
}


} // namespace

void CMainWindowNew::loginSuccess(const PresenceData::ePcShowType &showType)
{
    // After a socket error the status comes from m_loginUser, otherwise from the last reported
    // one.
    const int beforeStatus = isSocketError ? m_loginUser.status : m_reportStatus;
    MAINWINDOW_LOG(3) << "entry loginSuccess,ePcShowType:" << int(showType) << " nBeforeStatus"
                      << beforeStatus;

    int chosen = showType;
    // An earlier status wins over showType. Status 3 gives type 4 and so status 3 again, while 5
    // gives type 1 and so status 1: a user who was offline comes back online. With any other
    // earlier status showType stands.
    if (beforeStatus == 1 || beforeStatus == 5)
        chosen = 1;
    else if (beforeStatus == 2)
        chosen = 2;
    else if (beforeStatus == 3 || beforeStatus == 4)
        chosen = 4;
    const int status = windowStatusOf(chosen, 1);

    m_bNotLoggedIn = false;
    MainEventProcess::sendEvent4401(chosen);
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->clearLoggerChanged();
    tray->loginFinished(chosen);

    m_displayStatus = status;
    // Must be set before the slot_IsConnected call below, which picks the picture and tray state
    // from m_statusNow.
    m_statusNow = status;
    m_selectedStatus = status;
    m_reportStatus = status;
    CommonFun::setPresenceStatus(status);

    setMyLocalHeadImage();
    if (!isVisible()) {
        showNormal();
        activateWindow();
        // The remembered geometry is applied only on the first login, so a later one does not move
        // a window the user has placed.
        if (m_bFirstLogin)
            setRememberedSize();
    }
    // The flag is cleared and the connected state applied here, so the reconnect also restarts the
    // timers and restores the status picture.
    if (isSocketError) {
        isSocketError = false;
        slot_IsConnected(true);
    }
    // slot_disconnectnet clears m_bFirstLogin, so these checks belong to logins after a connection
    // change.
    if (!m_bFirstLogin) {
        slot_autoUpdate();
        auto *setting = new HttpClientSetting;
        connect(setting, &HttpClientSetting::signal_checkNetworkLimitedDone, this,
                &CMainWindowNew::slot_checkNetworkLimitedDone);
        setting->checkNetworkLimit();
    }
    MainEventProcess::sendEvent4598();

    startEmoticonLoader();
    HttpMgr::instance()->getCloudPromotionEnable();
    getARFaceThreshold();
    if (CommonFun::isFeatureEnabled(15) && m_bFirstLogin)
        findPersonFace(CommonFun::getCurrentUserId());
    StatisticsLogAccess::instance()->initLocalLogs();
    showRedStarTips();
    if (CommonFun::getMultipleVcardList().isEmpty())
        updateMultiInfo();
    MAINWINDOW_LOG(3) << "exit fun loginSuccess ";
}

void CMainWindowNew::slot_IsConnected(bool connectedNow)
{
    MAINWINDOW_LOG(3) << "entry slot_IsConnected(bool connectednow),connectednow:" << connectedNow
                      << " m_statusNow" << m_statusNow;
    m_bConnected = connectedNow;
    // Must come before setStatusPicture: loadStatusPixmap asks CommonFun::isConnected() and would
    // still load the offline picture.
    CommonFun::setConnected(connectedNow);
    SystemTrayManager *tray = SystemTrayManager::instance();

    if (connectedNow) {
        if (m_pReconnectTipTimer && m_pReconnectTipTimer->isActive())
            m_pReconnectTipTimer->stop();
        // start() on a running timer begins the interval again, so it counts from the latest
        // connection.
        m_pUpdateTimer->start(kUpdateInterval);
        if (AppContext *context = CommonFun::getAppContext()) {
            const qint64 delay = context->getPendingDelay();
            if (delay != 0) {
                // QTimer takes an int, so the delay is clamped: 3000000000 becomes 2147483647, and
                // a negative value becomes 0 and fires at once. Resetting it afterwards makes it
                // apply once.
                m_pDelayedUpdateTimer->start(int(qBound<qint64>(0, delay, INT_MAX)));
                context->setPendingDelay(0);
            }
        }
        m_isloggerChange = false;
        isSocketError = false;
        m_bNotLoggedIn = false;
        m_bOffline = false;
        m_bNotifyOffline = true;

        ui->lblStatus->clear();
        // These defaults serve each status without a case of its own, which is shown as offline
        // even though the connection is up.
        int trayKind = 0;
        QString picture = PresencePictures::offline();
        switch (m_statusNow) {
        case 1:
            m_displayStatus = 1;
            picture = PresencePictures::online();
            trayKind = 1;
            break;
        case 2:
            m_displayStatus = 2;
            picture = PresencePictures::away();
            trayKind = 2;
            break;
        case 3:
            m_displayStatus = 3;
            picture = PresencePictures::busy();
            // The tray uses the show type scale, where window status 3 is type 4.
            trayKind = 4;
            break;
        default:
            m_displayStatus = 5;
            break;
        }
        setStatusPicture(picture);
        tray->setPresence(trayKind);
        tray->loginFinished(trayKind);

        resumeMeeting();

        // "-1" means no version has been read yet. Once loaded from the database it stays in the
        // member, and later reconnects skip the read unless the result was "-1" again.
        if (m_concernVersion == QLatin1String("-1"))
            m_concernVersion = DBConcernJidList::getVersion(CommonFun::getCurrentUserId());
        HttpMgr::instance()->queryConcernPeopleList(m_concernVersion);

        storeAddedEmojiPacks();
        MAINWINDOW_LOG(3) << "exit slot_IsConnected(bool connectednow  if)";
    } else {
        m_displayStatus = 5;
        m_bOffline = true;
        m_bNotLoggedIn = true;
        setStatusPicture(PresencePictures::offline());
        tray->setPresence(0);
        slot_showMessageCount(0);
        if (m_pUpdateTimer->isActive())
            m_pUpdateTimer->stop();
        // Sends the offline events once per lost connection, even if this slot is called with
        // false repeatedly. The connected branch arms it again.
        if (m_bNotifyOffline) {
            m_bNotifyOffline = false;
            MainEventProcess::broadcastEvent4356();
            MainEventProcess::sendEvent4299(false);
        }
        rememberOfflineGeometry(pos(), width(), height(), false);
        MAINWINDOW_LOG(3) << "exit slot_IsConnected(bool connectednow  else)";
    }
    setCrashParams();
}

void CMainWindowNew::resumeMeeting()
{
    const QString userId = CommonFun::getCurrentUserId();
    UserSettingData *settings = CommonFun::getUserSettings();
    // The user id names a folder: anything but a plain name reads no meeting.
    if (!settings || userId.isEmpty() || !isPlainFileName(userId))
        return;
    const QString ini = QDir(settings->strAppDataDir).absolutePath() + QLatin1Char('/') + userId
                        + QStringLiteral("/newConfig.ini");
    const QString meetingId
        = CommonFun::readConfigValue(ini, QStringLiteral("/Meeting/meetid"), QString()).toString();
    if (meetingId.isEmpty())
        return;
    // The plugin is requested before event 5040 is sent, and only if it is not loaded yet.
    if (!PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)))
        MainEventProcess::requestPluginLoad(QLatin1String(PLUGIN_ID_AVCORE));
    MainEventProcess::sendEvent5040(meetingId);
}

void CMainWindowNew::setCrashParams()
{
    // Only what names the user and the environment: the passport's session
    // secrets never go into a crash report.
    const QString userId = CommonFun::getCurrentUserId();
    // The byte arrays live until the function returns, which keeps the constData() pointers valid
    // during each call.
    const QByteArray pairs[][2] = {
        { "UserID", (QStringLiteral("userId:") + userId).toLocal8Bit() },
        { "UserJID", (QStringLiteral("userJid:") + userId).toLocal8Bit() },
        { "Environment", (QStringLiteral("environment:")
                          + HelperProgram::environmentName(CommonFun::getEnvironmentType()))
                             .toLocal8Bit() },
    };
    for (const auto &pair : pairs)
        CrashHandler_SetCrashParams(pair[0].constData(), pair[1].constData());
}

// False raises the socket error and true clears it; either way the first login is over.
void CMainWindowNew::slot_disconnectnet(bool b)
{
    m_bFirstLogin = false;
    isSocketError = !b;
}

void CMainWindowNew::slot_changeSocketError()
{
    isSocketError = false;
}

void CMainWindowNew::slot_ReconnectOutMsgTip()
{
    if (m_pReconnectTipTimer && m_pReconnectTipTimer->isActive())
        m_pReconnectTipTimer->stop();
    SystemTrayManager::instance()->showTimeOutErrorMsg();
}

void CMainWindowNew::slot_reopen()
{
    activateWindow();
    showNormal();
    SystemTrayManager::instance()->clickTrayIcon();
}

void CMainWindowNew::slot_cookieAdded(QNetworkCookie cookie)
{
    m_cookies.append(cookie);
}

QPixmap CMainWindowNew::loadStatusPixmap(const QString &path)
{
    QString file = path;
    // While disconnected the requested path is ignored, and m_strStatusIcon is overwritten with
    // the offline template, whatever setStatusPicture had just stored.
    if (!CommonFun::isConnected()) {
        m_strStatusIcon = m_strOfflineIcon;
        file = m_strStatusIcon.arg(m_presencePictureSkin);
    }
    if (CommonFun::getDpiScale() == 1.0)
        return QPixmap(file);
    return CommonFun::roundPixmapFromFile(file, CommonFun::scaleByDpi(12));
}

// pictureTemplate needs a place marker for the skin, which arg() fills in. The template itself is
// stored, not the finished path.
void CMainWindowNew::setStatusPicture(const QString &pictureTemplate)
{
    m_strStatusIcon = pictureTemplate;
    ui->lblStatus->setPixmap(loadStatusPixmap(m_strStatusIcon.arg(m_presencePictureSkin)));
}

QLabel *CMainWindowNew::makeRedDot(QWidget *button)
{
    auto *dot = new QLabel(button);
    dot->setObjectName(QStringLiteral("redStarTip"));
    const int size = CommonFun::scaleByDpi(8);
    dot->setFixedSize(size, size);
    dot->setStyleSheet(
        CommonFun::scaleStyleSheetByDpi(m_badgeStyleTemplate.arg(QString::number(4))));
    dot->setAlignment(Qt::AlignCenter);
    // Lets clicks on the dot reach the button beneath it.
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot->move(ui->btnWorkBench->x() + CommonFun::scaleByDpi(48), CommonFun::scaleByDpi(6));
    dot->show();
    return dot;
}

// Runs at every login; the pointer checks keep a second dot from being laid over the first.
void CMainWindowNew::showRedStarTips()
{
    if (!UserConfig::getRedStarTipOnlineWdWidgetOpen() && !m_pOnlineDocRedDot)
        m_pOnlineDocRedDot = makeRedDot(ui->btnOnlineDoc);
    if (!UserConfig::getRedStarTipSyncLastSessionIsOpened() && !m_pSettingRedDot)
        m_pSettingRedDot = makeRedDot(ui->btnSetting);
}
