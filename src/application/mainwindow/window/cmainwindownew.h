#pragma once

#include "records/feed/capplicationdatanew.h"
#include "records/messages/messagedata.h"
#include "tray/mainwindowaccess.h"

#include <QByteArray>
#include <QMainWindow>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class ActivityWidget;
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
class SysUIData;
class TipLabel;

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

    // Operations the plug-ins reach over the event bus.
    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override;
    bool isLoginFinished() const override { return m_bAfterLoginStarted; }
    bool isAfterLoginStarted() const { return m_bAfterLoginStarted; }
    void setPendingText(const QString &text) { m_strPendingText = text; }
    void notifyMessage(const QString &jid, const MessageData &message);
    void openRemoteAssistance(const QString &requestId, const QString &text2,
                              const QString &text3, const QString &text4, bool flag);
    void openChatByKey(const QString &chatKey, bool flag);
    void openGroupChat(const MucData &record);
    void forwardToChat(const QString &text1, const QString &text2, const QStringList &items);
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
    void openLaterMessages();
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

signals:
    void signal_showSysMsg(const MessageData &message);
    void signal_notifyWindowsSize();

public slots:
    void slot_login();
    void slot_logout();
    void slot_showReceiveMessage();
    void slot_showScreenshot();
    void slot_nohide();
    void slot_skinChange(const SysUIData &skindata);
    void slot_receiveNewVersion();
    void slot_showMainWindow();
    void slot_showRemindPage();
    void slot_skinChangeWidgetShow();
    void slot_subServiceNum(const CServiceNumData &record);
    void slot_picNotexist();
    void slot_updateFriendNamePY(int nType, QMap<QString, QString> mapData);
    void slot_appStatusFinish(bool bNeedUpdated);
    void slot_showFestivalIcon(QString strTitle, QString strFestivalUrl, const QString &strIcon);
    void slot_showMax();
    void slot_showMini();
    void slot_GetMailThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void slot_screenCountChanged(int newCount);
    void slot_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                              const QString &strIconId,
                                              const QString &strFileName);
    void slot_closeTovaneMailContainer(int nType);
    void slot_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strJids,
                                             QString &strVersion);
    void slot_setToolTip(QString tip);
    void slot_showSysSettingDig();
    void slot_showSysMenu();
    void slot_showMessageCount(int nCount);
    void slot_hideByBtnClose();
    void slot_OpenHotKeySetUi();
    void slot_openClearFileUI();
    void slot_SkinBGChange(QString name);
    void slot_getFileTransferMaxSize(bool ok, qlonglong size);
    void slot_signShow();
    void slot_buttonClicked(int btnType);
    void slot_getNoticeCountDone(bool bSucced, int count, int nSendReqType,
                                 const QString &noticeImgId);
    void slot_shakeTimeout();
    void slot_handleMenu(QAction *pAction);
    void slot_getLatestStatusId();
    void slot_getLatestStatusIdDone(bool bSucced, int nSendReqType,
                                    const DynamicResponseData &data);
    void slot_getReminderListFinished(bool ok, const QList<ReminderData> &reminders);
    void slot_refreshLoginData(const QString &text1, const QString &text2);
    void slot_refreshOrgWidget();
    void slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString strRealLink);
    void slot_openInnerBrowser();
    void slot_closeInnerBrowser();
    void slot_getAppTaskList();
    void slot_getAppTaskListFinish(bool bSuccess, const QMap<QString, QString> &mapAppTasklIst);
    void slot_getEventInfo();
    void slot_getEventInfoFinish(bool bSuccess, const CApplicationDataNew &eventData);
    void slot_notifyDownloadAppIconResult(QString strAppCode, QString strIconPath);
    void slot_getWorkBenchRoleListFinish(const QList<WorkBenchRoleData> &roles);
    void getAllConcernedPeople();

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
    // Menu helpers.
    void buildMainMenu();
    void refreshMainMenu();
    // Counter helpers.
    QLabel *makeBadge(QWidget *button, const QSize &size, int radius);
    void applyBadgeNumber(QLabel *badge, int count, bool yaheiFont);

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

    // Skin tips, the activity entry and the windows that travel with this one.
    bool m_bSkinWidgetOpened = true;
    QLabel *m_pSkinTipDot = nullptr;
    TipLabel *m_pSkinTipLabel = nullptr;
    TipLabel *m_pActivityTipLabel = nullptr;
    ActivityWidget *m_pActivityWidget = nullptr;
    QPointer<InnerBrowserWithNoBtn> m_pInnerBrowser;
    QWidget *m_pFestivalWindow = nullptr;
    bool m_bFestivalReported = false;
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
    QString m_strConcernVersion = QStringLiteral("-1");
    bool m_bPromotionEnabled = false;
    QString m_strPromotionIconId;
    bool m_bStatusIdConnected = false;
};
