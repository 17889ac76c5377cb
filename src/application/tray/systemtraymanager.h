#pragma once

#include "records/account/traynoticedata.h"
#include "records/urgent/duumsgdata.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>

class CMenuEx;
class MainWindowAccess;
class QAction;
class QTimer;
class SmallMsgBox;
class TrayPopupHost;
struct DingMsgData;
struct DingReplyData;
struct LaterMsgData;
struct MessageData;

// The program's notification-area icon for the whole run: presence icon and
// tooltip, the connecting animation, the before- and after-login menus, the
// connection time-out notice and click routing; and the unread alerts: the
// flashing avatar of the newest conversation, the pending-conversation list
// behind the unread box, the remote-assistance notice and the queue of urgent
// messages shown one at a time. Created on first use, never destroyed; GUI
// thread only.
class SystemTrayManager : public QObject
{
    Q_OBJECT

public:
    static SystemTrayManager *instance();
    ~SystemTrayManager() override;

    // The main window and the popups, set once by their owners. Without a
    // main window the login counts as unfinished and opening a conversation
    // only logs; without popups each popup call only logs.
    void setMainWindow(MainWindowAccess *mainWindow);
    void setPopupHost(TrayPopupHost *popups);
    // The main window for the popups that open a conversation; a stand-in
    // that only logs until one is set. Never null.
    MainWindowAccess *mainWindow() const;

    // 0 offline, 1 online, 2 leave, 4 busy.
    int presence() const { return m_nPresence; }
    void setPresence(int presence) { m_nPresence = presence; }
    // The account was taken over elsewhere; the main window clears it on login.
    void clearLoggerChanged() { m_bLoggerChanged = false; }

    void loginFinished(int presence);
    void startLoginIconTimer();
    void initLoginMenu();
    void showTimeOutErrorMsg();
    void setIsUserQuit(bool quit);
    void hide();
    // As hide, without the log lines (the upgrade path).
    void hideIcon();
    void retranslate();
    void showAndroidMsg(int clientType, bool islogin);

    // Unread alerts.
    void showNewMessage(const QString &jid, const MessageData &message);
    void delfrdMsgById(const QString &jid, const QString &sequence);
    void clickTrayIcon();
    // Unread messages wait behind the tray icon.
    bool hasPendingMessages() const { return !m_pendingJids.isEmpty(); }
    // Shows the unread box with its rows (an empty box stays hidden).
    void showUnreadBox();
    void abortAllShake();
    void abortShakeWithBox();
    bool isShaking() const;
    void clearRemoteNotice();
    // A remote-assistance request waits for an answer.
    bool hasRemoteNotice() const { return m_bRemoteNotice; }
    // Closes the remote-assistance popup when it shows; it clears the notice.
    void dismissRemotePopup();
    void showTrayNotice(TrayNoticeData &notice);
    void showDuuMsg(const DuuMsgData &message);
    void showDingMsg(const DingMsgData &message);
    void showDingReplyMsg(DingReplyData &reply);
    void showLaterMsg(const QString &key, const QString &text, const QString &time);
    void showLaterMsgList(const QList<LaterMsgData> &messages);
    void showLiveAppointTip(const QString &id, const QString &title, int type, int kind,
                            int roomType);
    void updateMucName(const QString &id, const QString &name);
    void updateServiceName(const QString &first, const QString &second, const QString &third);
    // Conversations with unread messages, the newest first.
    QStringList pendingJids() const { return m_pendingJids; }

    // The icon's picture: the file at its own size without DPI scaling, else
    // a circle of the scaled 16 pixels.
    static QPixmap loadTrayPixmap(const QString &path);

signals:
    void signal_showMainWindow();
    void signal_changeuser(QString user);
    void signal_closeMainWindow();
    void signal_pAct1();
    void signal_pAct2();
    void signal_pAct3();
    void signal_pAct5();

public slots:
    void slot_offlineToolInit();
    void slot_flagchange(QString deviceId);
    void slot_setSystemToolTip();
    void slot_showMainwindow();
    void slot_trayActivated(QSystemTrayIcon::ActivationReason reason);
    void slot_showLoginNew();
    void slot_changeUser();
    void slot_quit();
    void slot_pAct1();
    void slot_pAct2();
    void slot_pAct3();
    void slot_pAct5();
    void slot_trayMenuChange();
    void slot_disconnectnet();
    void slot_IsConnected(bool connected);
    void slot_QuitLoginUi();
    void slot_changeLoginIcon();
    void slot_removeActJid(QString jid);
    void slot_closeBiuWidget(QString &sessionId);
    void slot_timeOutShakeHead();
    void slot_checkMousePos();

private:
    SystemTrayManager();
    QString toolTipFor(const QString &statusWord) const;
    TrayPopupHost *popups() const;
    void openChatWindow(const QString &jid, bool isService);
    bool isLoginFinished() const;
    void restoreToolTipIfEmpty();
    QPixmap flashPicture() const;
    SmallMsgBox *unreadBox();

    int m_nPresence = 0;
    bool m_bLoggerChanged = false;
    QSystemTrayIcon *m_pTrayIcon = nullptr;
    CMenuEx *m_pTrayMenu = nullptr;
    QAction *m_pActOnline = nullptr;
    QAction *m_pActLeave = nullptr;
    QAction *m_pActBusy = nullptr;
    QAction *m_pActOffline = nullptr;
    QAction *m_pActOpenMainPanel = nullptr;
    QAction *m_pActChangeUser = nullptr;
    QAction *m_pActExit = nullptr;
    QAction *m_pActOpenLogin = nullptr;
    QAction *m_pActExitLogin = nullptr;
    QStringList m_pendingJids;
    bool m_bRemoteNotice = false;
    TrayNoticeData m_remoteNotice;
    QTimer *m_pLoginIconTimer = nullptr;
    QTimer *m_pShakeTimer = nullptr;
    QTimer *m_pMousePosTimer = nullptr;
    int m_nLoginIconIndex = 1;
    bool m_bShakeFull = true;
    QStringList m_serviceJids;
    QList<DuuMsgData> m_duuQueue;
    bool m_bReconnected = false;
    bool m_bIsUserQuit = false;
    bool m_bBeforeLogin = true;
    MainWindowAccess *m_mainWindow = nullptr;
    TrayPopupHost *m_popups = nullptr;
    bool m_boxConnected = false;
};
