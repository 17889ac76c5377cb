#pragma once

#include "account/accountrecords.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/multiplevcard.h"
#include "records/contacts/presencedata.h"
#include "records/messages/messagedata.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QNetworkCookie>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class ActivityWidget;
class BaseDialogEx;
class EmojiPacketDetail;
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
class CMainWindowNew : public QMainWindow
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

signals:
    void signal_showSysMsg(const MessageData &message);
    void signal_notifyWindowsSize();

public slots:
    // In the order of the window's meta-object.
    void slot_reopen();
    void slot_loggerChanged(QString text);
    void slot_changeUser(QString user);
    void slot_nohide();
    void slot_skinChange(const SysUIData &skindata);
    void slot_notifyRegisterState(int state);
    void slot_showMainWindow();
    void slot_forceLogoutByMobile(QString platform);
    void slot_accountHasLocked();
    void slot_skinChangeWidgetShow();
    void slot_openEnterpriseRegisterWidget();
    void slot_reloginAfterEnterpriseRegister(QString password);
    void slot_reloginAfterChangeMultiCompany(QString companyCode, QString account,
                                             QString password);
    void slot_openEnterpriseJoinWidget();
    void slot_queryUserJoinApplyFinish(bool ok, int code, QueryUserJoinApplyResult result);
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
    void slot_screenCountChanged(int newCount);
    void slot_cookieAdded(QNetworkCookie cookie);
    void slot_getVcardByMobileFinish(bool ok, int code, QList<MULTIPLEVCARD> vcards, QString msg);
    void slot_exitWithoutNotice();
    void slot_setToolTip(QString tip);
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
    void slot_hideByBtnClose();
    void slot_ReconnectOutMsgTip();
    void slot_SkinBGChange(QString name);
    void slot_UserOverdue();
    void slot_backToLoginWindow();
    void slot_closeLoginNoticeDlg();
    void slot_signShow();
    void slot_changePresenceStatus();
    void slot_shakeTimeout();
    void slot_updateFrdHead(QString jid, QString path);
    void slot_UpdateFrdLabelHead(QString jid, QString path);
    void slot_checkNetworkLimitedDone(bool bSuccess, bool bLimited);
    void slot_logoutTimeout();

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
    void startNextCopy(const QStringList &arguments, const QString &passwordFile);
    void reportNextCopyFailed();
    QLabel *makeRedDot(QWidget *button);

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
    QWidget *m_pFestivalWindow = nullptr;
    bool m_bFestivalReported = false;
    QTimer *m_pSignTimer = nullptr;
    QPoint m_signCursorPos;
};
