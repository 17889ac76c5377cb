#pragma once

#include "account/accountrecords.h"
#include "monitor/monitorrecord.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/multiplevcard.h"
#include "records/contacts/presencedata.h"
#include "records/feed/capplicationdatanew.h"
#include "records/messages/messagedata.h"
#include "tray/mainwindowaccess.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ActivityWidget;
class AddEmoSelectWidget;
class CImageSelect;
class CDBCheckThread;
class CWaitLoading;
class UpgradeDialog;
class upGrade;
class BaseDialogEx;
class EmojiPacketDetail;
class CServiceNumData;
class CloudEmotionData;
class ContactBtn;
class IPlugin;
class QVBoxLayout;
class WorkBenchRoleData;
struct DynamicResponseData;
struct MucData;
struct ReminderData;
class CMenuEx;
class InnerBrowserWithNoBtn;
class MyRubberBand;
class QAction;
class QLabel;
class QTimer;
class SysMessage;
class SysUIData;
class TipLabel;
class ProgrammersDay;

namespace Ui {
class CMainWindowNew;
}

// The one frameless window the user works in after login: the navigation bar
// with the own card and the navigation buttons on the left, the stacked area
// for the plug-ins' panels on the right. Reached only through instance(); it
// is never destroyed while the program runs, and closing it only hides it.
// GUI thread only.
class CMainWindowNew : public QMainWindow, public MainWindowAccess
{
    Q_OBJECT

public:
    static CMainWindowNew *instance();
    ~CMainWindowNew() override;

    void connectSignalSlot();
    void initControls();
    void retranslateTexts();
    void showPresenceMenu();
    // The presence dot's picture: the offline dot while not connected, round
    // at any scale but 1.
    QPixmap loadStatusPixmap(const QString &path);

    // Geometry.
    void maxMainWindow();
    void setRememberedSize();
    void shakeWindow();
    // The place and size kept while the client is offline, used by the next
    // setRememberedSize.
    void rememberOfflineGeometry(const QPoint &position, int fixedWidth, int fixedHeight,
                                 bool recentre);

    // Skin.
    void applySavedSkin();

    // Login completion and connection state.
    void loginSuccess(const PresenceData::ePcShowType &showType);
    void showRedStarTips();
    // The pack id -> emoji ids map of the packs the user added; a later pack
    // with the same id replaces the earlier one.
    static QMap<QString, QStringList> emojiGroupMap(const QList<EmojiPacketDetail> &packets);

    // Presence as the plug-ins read it: the status in force while the socket
    // is lost is the one kept in the login record.
    int getReportedStatus() const;
    int selectedStatus() const { return m_selectedStatus; }
    bool isNotLoggedIn() const { return m_bNotLoggedIn; }
    void sendLoginStatus();

    // Relogin, account switch and forced logout: a new copy of the program
    // logs in, this one exits. Modes 0 relogin, 1 changeUser, 2 forcelogout.
    void restartLoginWidget(int mode, const QString &platform);
    void onHttpLoginFailed(const QString &strErrorCode, const QString &text2 = QString(),
                           const QString &text3 = QString(), const QString &text4 = QString());

    // Exit, logout and close.
    void closeMainWindow();
    void submitLogoutLog(bool send, bool quitAfterwards);
    bool killProcessByName(const QString &name);

    // Own profile and head image.
    void setMyLocalHeadImage();
    void updateMultiInfo();
    void submitLoginTypeLog(int loginType);

    // Enterprise registration and the login record.
    void setLoginConfig(LoginConfigData record);

    // Face threshold and face look-up at login.
    void getARFaceThreshold();
    void findPersonFace(const QString &userId);
    // Operations the plug-ins reach over the event bus.
    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override;
    bool isLoginFinished() const override { return m_bAfterLoginStarted; }
    // Votes: a card shared to the colleague circle.
    void shareVoteToCircle(const DynamicVoteCard &card) override;
    bool isAfterLoginStarted() const { return m_bAfterLoginStarted; }
    void setPendingText(const QString &text) { m_strPendingText = text; }
    void notifyMessage(const QString &jid, const MessageData &message);
    void openRemoteAssistance(const QString &requestId, const QString &text2,
                              const QString &text3, const QString &text4, bool flag);
    void openChatByKey(const QString &chatKey, bool flag);
    void openGroupChat(const MucData &record);
    void forwardToChat(const QString &text1, const QString &text2, const QStringList &items);
    // 1 checks for an update, 2 restarts into the login window, 3 exits
    // without asking; other values do nothing.
    void runCommand(int command);
    void openContactCard(const QString &contactId);
    void openContactCardEx(const QString &contactId, bool flag);
    void startAfterLogin();
    void showDynamicPanelWithData(const QByteArray &payload, int kind);
    void showDynamicTopic(const QString &topic);
    void clearDynamicPageKind() { m_nPendingFeedKind = 0; }
    void openChatWithText(const QString &text);
    void showEmoticonPicker(const QString &owner, const QPoint &at, int mode, bool partsShown,
                            bool keepOnScreen);
    void showAddEmoticonDialog(const QStringList &pictures);
    bool isEmoticonPickerVisible() const;
    void setLeftWidth(int resizeWindow, int width);
    void showContactTab();
    void openInnerBrowserUrl(int width, int height, const QString &url);
    QRect getGlobalRect() const;
    void addCloudEmoticons(const QStringList &emoticons);
    void queueCloudEmoticon(int kind, const QList<CloudEmotionData> &emoticons,
                            const QString &text);
    void showWorkBenchTab();
    void showMessageTab();
    void clearSessionSyncTip();
    void openLaterMessages() override;
    void showCustomerServiceDot();

    // Navigation and panels.
    void showDynamicPanel(const QString &argument);
    void ensureContactPanel();
    void ensureWorkBenchPanel();
    void openFileManager(const QString &tab, const QString &argument);
    void showHotKeyConflict(int conflictKind);
    void updateFeatureButtons();

    // Counters.
    void setDynamicNoticeCount(int count, const QString &noticeImgId, int third = 0);
    int dynamicNoticeCount() const { return m_nNoticeCount; }
    QString dynamicNoticeImageId() const { return m_strNoticeImgId; }
    void setAgentUnreadMessageCount(int nCount, bool flash);
    void flashTaskbar();

    // Mail container.
    void openMailContainer(int kind, const QString &url);

    // Prompts: the system notice the window holds, the mobile-app window.
    SysMessage *sysMessage() const { return m_pSysMessage.get(); }
    void showMobileDownload();
    // Database check and repair.
    void checkDB();
    // Favorites panel (cmainwindownew_favorites.cpp).
    bool isMaxWindow() const { return m_bMaximized; }
    void showFavoritePanel();

signals:
    void signal_showSysMsg(const MessageData &message);
    void signal_notifyWindowsSize();

public slots:
    // In the order of the window's meta-object.
    void slot_login();
    void slot_logout();
    void slot_reopen();
    void slot_loggerChanged(QString text);
    void slot_showReceiveMessage();
    void slot_showScreenshot();
    void slot_changeUser(QString user);
    void slot_nohide();
    void slot_skinChange(const SysUIData &skindata);
    void slot_receiveNewVersion();
    void slot_notifyRegisterState(int state);
    void slot_showMainWindow();
    void slot_showRemindPage();
    void slot_forceLogoutByMobile(QString platform);
    void slot_accountHasLocked();
    void slot_skinChangeWidgetShow();
    void slot_openEnterpriseRegisterWidget();
    void slot_reloginAfterEnterpriseRegister(QString password);
    void slot_reloginAfterChangeMultiCompany(QString companyCode, QString account,
                                             QString password);
    void slot_openEnterpriseJoinWidget();
    void slot_queryUserJoinApplyFinish(bool ok, int code, QueryUserJoinApplyResult result);
    void slot_checkDiskFreeSpace();
    void slot_subServiceNum(const CServiceNumData &record);
    void slot_picNotexist();
    void slot_updateFriendNamePY(int nType, QMap<QString, QString> mapData);
    void slot_appStatusFinish(bool bNeedUpdated);
    void slot_checkVersion();
    void slot_CheckVersionResult(bool bSuccess, QString versionNo, bool bUpdate, QString changeLog,
                                 QString downloadUrl, QString imName, QString url,
                                 qlonglong postponeTime, qlonglong type, qlonglong versionSize);
    void slot_checkGrayVersion();
    void slot_updateNewestGrayVersion();
    void slot_noMoreRemindCurtGrayUpdate();
    void slot_showFestivalIcon(QString strTitle, QString strFestivalUrl, const QString &strIcon);
    void slot_openProgramers(QString title, QString url);
    void slot_closeProgrammersDayWebPage();
    void slot_aRFaceThresholdFinish(bool bSuccess, int nCode, qlonglong nVersion, QString strMsg,
                                    QString strClarityScore, QString strAngleScore,
                                    QString strBrightScore, QString strConfidence);
    void slot_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg, QString strRequestId);
    void slot_showMax();
    void slot_showMini();
    void slot_closeAll();
    void slot_GetMailThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void slot_screenCountChanged(int newCount);
    void slot_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                              const QString &strIconId,
                                              const QString &strFileName);
    void slot_cookieAdded(QNetworkCookie cookie);
    void slot_closeTovaneMailContainer(int nType);
    void slot_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strJids,
                                             QString &strVersion);
    void slot_getVcardByMobileFinish(bool ok, int code, QList<MULTIPLEVCARD> vcards, QString msg);
    void slot_exitWithoutNotice();
    void slot_setToolTip(QString tip);
    void slot_showSysSettingDig();
    void slot_showSysMenu();
    void slot_exit();
    void slot_setMyProfileData();
    void slot_pActOnline();
    void slot_pActAway();
    void slot_pActBusy();
    void slot_pActOffline();
    void slot_disconnectnet(bool b);
    void slot_timeUpDate();
    void slot_IsConnected(bool connectedNow);
    void slot_changeSocketError();
    void slot_showMessageCount(int nCount);
    void slot_LoginTip(QString text);
    void slot_hideByBtnClose();
    void slot_autoUpdate();
    void slot_ReconnectOutMsgTip();
    void slot_checkDiskTimeOut();
    void slot_OpenHotKeySetUi();
    void slot_openClearFileUI();
    void slot_SkinBGChange(QString name);
    void slot_UserOverdue();
    void slot_backToLoginWindow();
    void slot_closeLoginNoticeDlg();
    void slot_checkUpdate();
    void slot_getFileTransferMaxSize(bool ok, qlonglong size);
    void slot_signShow();
    void slot_buttonClicked(int btnType);
    void slot_changePresenceStatus();
    void slot_getNoticeCountDone(bool bSucced, int count, int nSendReqType,
                                 const QString &noticeImgId);
    void slot_shakeTimeout();
    void slot_handleMenu(QAction *pAction);
    void slot_dbCheckResult(int nResult);
    void slot_cancelCheck();
    void slot_getLatestStatusId();
    void slot_getLatestStatusIdDone(bool bSucced, int nSendReqType,
                                    const DynamicResponseData &data);
    void slot_getReminderListFinished(bool ok, const QList<ReminderData> &reminders);
    void slot_refreshLoginData(const QString &text1, const QString &text2);
    void slot_updateFrdHead(QString jid, QString path);
    void slot_UpdateFrdLabelHead(QString jid, QString path);
    void slot_refreshOrgWidget();
    void slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void slot_noFreeSpace();
    void slot_openInnerBrowser();
    void slot_closeInnerBrowser();
    void slot_getAppTaskList();
    void slot_getAppTaskListFinish(bool bSuccess, const QMap<QString, QString> &mapAppTasklIst);
    void slot_getEventInfo();
    void slot_getEventInfoFinish(bool bSuccess, const CApplicationDataNew &eventData);
    void slot_notifyDownloadAppIconResult(QString strAppCode, QString strIconPath);
    void slot_checkNetworkLimitedDone(bool bSuccess, bool bLimited);
    void slot_getWorkBenchRoleListFinish(const QList<WorkBenchRoleData> &roles);
    void slot_logoutTimeout();
    // Declared for the updater's download; the updater program downloads.
    void slot_readyRead();
    void slot_downlaodFinished();
    void slot_downloadError(QNetworkReply::NetworkError code);
    void replyFinished(QNetworkReply *reply);
    void getAllConcernedPeople();
    void slot_checkLocalDataBase();
    void slot_freeRes();
    // Enterprise registration form.
    void slot_openEnterpriseRegisterForm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit CMainWindowNew(QWidget *parent = nullptr);

    // Geometry helpers.
    QRect availableArea() const;
    void applyMaximisedGeometry(int screenNumber);
    bool pressedOnNavigation(const QPoint &pos) const;
    void placeTips();
    void moveFestivalWindow(const QPoint &cursor);
    // Skin helpers.
    void setLeftAreaStyles(const SysUIData &skin);
    void createTips();
    // Login and presence helpers.
    void setStatusPicture(const QString &pictureTemplate);
    void applyPresence(int showType, int windowStatus, const QString &pictureTemplate);
    // The size and left width kept for the next start, in design pixels.
    QSize windowSizeToRemember() const;
    int leftWidthToRemember();
    void setOwnName(const QString &name);
    void setCrashParams();
    void resumeMeeting();
    void startNextCopy(const QStringList &arguments, const QString &passwordFile,
                       const QString &replacedUserId = QString());
    void reportNextCopyFailed();
    QLabel *makeRedDot(QWidget *button);
    // Navigation helpers.
    enum class Panel { Chat, Contacts, Circle, Favorites, WorkBench, Meetings };
    // Puts plug-in `pluginId`'s panel into `layout`; false, with the plug-in's
    // error line logged, when the plug-in has no interface.
    bool embedPanel(Panel panel, const char *pluginId, QVBoxLayout *layout,
                    const std::function<void()> &afterCreate = {});
    void placeEmbedded(QWidget *panel, QVBoxLayout *layout);
    void selectButton(ContactBtn *button);
    void restyleButtons();
    void switchToTab(int btnType) { slot_buttonClicked(btnType); }
    void openWorkBench();
    // False, after the disconnected notice, when the client is offline.
    bool openPartnerLink(int kind);
    // The outside analytics library's start and login reports.
    void startAnalytics();
    void submitUsageLog(int type);
    void loadOnDemand(const char *pluginId);
    // Prompt helpers.
    void initPrompts();
    // Menu helpers.
    void buildMainMenu();
    void refreshMainMenu();
    // Counter helpers.
    QLabel *makeBadge(QWidget *button, const QSize &size, int radius);
    void applyBadgeNumber(QLabel *badge, int count, bool yaheiFont);
    // Emoticon helpers (cmainwindownew_emoticon.cpp).
    CImageSelect *emoticonPicker();
    void startEmoticonLoader();
    void storeAddedEmojiPacks();

    static CMainWindowNew *s_instance;
    Ui::CMainWindowNew *ui;

    // Geometry state.
    bool m_bPressed = false;
    bool m_bResizing = false;
    int m_nHitRegion = 0;
    MyRubberBand *m_pRubberBand = nullptr;
    QRect m_rubberTarget;
    QRect m_normalRect;
    QPoint m_dragOffset;
    QPoint m_festivalOffset;
    bool m_bMaximized = false;
    int m_nMaxScreen = -1;
    QPoint m_rememberedPos;
    int m_nRememberedWidth = 0;
    int m_nRememberedHeight = 0;
    bool m_bRecentre = false;
    QPoint m_shakeBase;
    int m_nShakeCount = 0;
    QTimer *m_pShakeTimer = nullptr;
    int m_nLeftWidth = 0;

    // Presence menu.
    CMenuEx *m_pPresenceMenu = nullptr;
    QAction *m_pActOnline = nullptr;
    QAction *m_pActAway = nullptr;
    QAction *m_pActBusy = nullptr;
    QAction *m_pActOffline = nullptr;

    // Timers.
    QTimer *m_pTimer = nullptr;
    QTimer *m_pUpdateTimer = nullptr;
    QTimer *m_pDelayedUpdateTimer = nullptr;

    QString m_badgeStyleTemplate;
    QString m_presencePictureSkin;
    QString m_strOfflineIcon;
    QString m_strStatusIcon;
    bool m_bFirstLogin = true;

    // Login, connection and presence state.
    LoginConfigData m_loginUser;
    bool m_bConnected = false;
    bool m_isloggerChange = false;
    bool isSocketError = false;
    bool m_bNotLoggedIn = true;
    bool m_bNotifyOffline = true;
    bool m_bOffline = false;
    int m_displayStatus = 1;
    int m_statusNow = 1;
    int m_selectedStatus = 0;
    int m_reportStatus = 0;
    bool m_bAutoAway = false;
    bool m_bAutoBusy = false;
    // Set by the after-login start-up (startAfterLogin).
    bool m_bStartupDone = false;
    bool m_bEmotionThreadStarted = false;
    QTimer *m_pReconnectTipTimer = nullptr;
    QString m_concernVersion = QStringLiteral("-1");
    QList<QNetworkCookie> m_cookies;
    QLabel *m_pOnlineDocRedDot = nullptr;
    QLabel *m_pSettingRedDot = nullptr;
    QLabel *m_pCustomerServiceRedDot = nullptr;
    // Relogin, exit and profile.
    QPointer<BaseDialogEx> m_pLoginNoticeDlg;
    QString m_strOwnFullName;

    // Skin tips, the activity entry and the windows that travel with this one.
    bool m_bSkinWidgetOpened = true;
    QLabel *m_pSkinTipDot = nullptr;
    TipLabel *m_pSkinTipLabel = nullptr;
    TipLabel *m_pActivityTipLabel = nullptr;
    ActivityWidget *m_pActivityWidget = nullptr;
    QPointer<InnerBrowserWithNoBtn> m_pInnerBrowser;
    ProgrammersDay *m_pFestivalWindow = nullptr;
    QTimer *m_pSignTimer = nullptr;
    QPoint m_signCursorPos;

    // Operations reached over the bus.
    bool m_bLoggedIn = false;
    bool m_bAfterLoginStarted = false;
    QString m_strPendingText;
    QWidget *m_pSessionSyncTip = nullptr;

    // Panels of the navigation tabs; each embedded once and kept.
    QMap<Panel, QPointer<QWidget>> m_panels;
    QMap<Panel, bool> m_embedded;
    int m_nCircleKind = 0;
    QByteArray m_pendingFeedRequest;
    int m_nPendingFeedKind = 0;
    bool m_bAnalyticsStarted = false;
    bool m_bOnlineDocOpened = false;
    QLabel *m_pOnlineDocDot = nullptr;

    // Main menu.
    CMenuEx *m_pMainMenu = nullptr;
    QAction *m_pActFileManager = nullptr;
    QAction *m_pActMsgManager = nullptr;
    QAction *m_pActSetting = nullptr;
    QAction *m_pActDbRepair = nullptr;
    QAction *m_pActUploadLog = nullptr;
    QAction *m_pActCheckVersion = nullptr;
    QAction *m_pActMobile = nullptr;
    QAction *m_pActEnterpriseManage = nullptr;
    QAction *m_pActSwitchEnterprise = nullptr;
    int m_nMenuItemCount = 0;

    // Counters.
    QLabel *m_pMessageBadge = nullptr;
    QLabel *m_pNoticeBadge = nullptr;
    QLabel *m_pCustomerServiceDot = nullptr;
    int m_nNoticeCount = 0;
    QString m_strNoticeImgId;

    // Workbench.
    // Event entries waiting for their icon, by application code.
    QMap<QString, CApplicationDataNew> m_pendingEvents;
    QLabel *m_pWorkBenchDot = nullptr;

    // Mail containers by kind; a window that went leaves a null entry.
    QMap<int, QPointer<QWidget>> m_mailContainers;

    // Refreshes.
    bool m_bPromotionEnabled = false;
    QString m_strPromotionIconId;
    bool m_bStatusIdConnected = false;

    // Emoticons: the picker once made, the add-to-group dialog.
    QPointer<CImageSelect> m_pImageSelect;
    QPointer<AddEmoSelectWidget> m_pAddEmoSelect;
    // Prompts.
    std::unique_ptr<SysMessage> m_pSysMessage;
    // Version check, database check and cache trimming.
    void offerUpdate(int mode, const QString &version, qint64 size, const QString &changeLog,
                     const std::function<void(int choice)> &afterChoice);
    void handOverToUpdater(const QString &downloadUrl, const QString &url, const QString &imName);
    void onLocalDataBaseChecked(bool ok);
    QString agentChannelFolder();
    void handOverToRepair(const QString &dataPath, const QString &agentPath, int code);
    upGrade *m_pUpGrade = nullptr;
    UpgradeDialog *m_pUpgradeDialog = nullptr;
    bool m_bCheckDB = false;
    CWaitLoading *m_pWaitLoading = nullptr;
    QPointer<CDBCheckThread> m_pDBCheckThread;
    bool m_bLocalDBPrompted = false;
    MonitorRecord m_dbCheckMonitor;
};
