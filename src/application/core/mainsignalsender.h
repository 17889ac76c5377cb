/*
 * Declares the hub in two halves: public emit methods for code that has news, and the signals that
 * windows connect to. Data flows one way, from an emit call through a signal to the connected
 * slots, and the class declares no data members, so a window that connects late gets no replay of
 * earlier events. A new event needs both an emit method and a signal.
 */
#pragma once

#include "records/account/sysuidata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/requestdata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

// The signal hub: the inbound handler re-emits events that concern many
// windows as signals of this one object, and windows connect to them by name.
// Created on first use, never destroyed; GUI thread.
class MainSignalSender : public QObject
{
    Q_OBJECT

public:
    // The way to reach the hub, both for emitting and for connecting, since the constructor is
    // private.
    static MainSignalSender *instance();

    void emitAppInfoChange(const QString &text, int value);
    void emitUpdateRootTip();
    void emitIsConnected(bool connected);
    // true: signal_login; false: signal_logout.
    void emitLoginState(bool in);
    void emitNotifyMissingCallCount(int count);
    void emitPasswordError();
    void emitApplicationReopen();
    void emitNoHide();
    void emitMyProfileReceived();
    void emitSetPhoto(const QPixmap &pix);
    void emitOpenDlgOfJid(const QString &jid);
    void emitInitMsg();
    void emitLoggerChanged(const QString &strDeviceId);
    // signal_disConnectNet(value), then signal_disConnectNetForSys.
    void emitDisconnect(bool value);
    void emitChangeSocketError();
    void emitLoginTip(const QString &tip);
    void emitDelFriend(const QString &id);
    // The map and list arguments are taken by const reference here but by value in the signals;
    // Qt's implicit sharing keeps that copy cheap.
    void emitFriendInfo(const QMap<QString, FriendData> &mapData);
    void emitReqList(const QList<RequestData> &reqlist);
    void emitDisHandleReqList(const QList<RequestData> &reqlist);
    void emitStrToBlock(const QString &jid);
    // signal_UpdateFrdLabelHead when the path ends with "/HeadLabelImg/" and its
    // own file name, otherwise signal_UpdateFrdHead.
    void emitFriendHead(const QString &id, const QString &path);
    void emitClearMsgBox();
    void emitSkinChange(const SysUIData &skindata);
    void emitReceiveNewVersion();
    void emitNotifyRegisterState(int nState);
    void emitNotifyRegisterUserIDAvailable(bool bIsAvailable);
    void emitNotifyDownloadServiceIconResult(const QString &strAppCode, const QString &strIconPath);
    void emitFavoriteFileDownloadFinished(const QString &strId, bool bSuccess,
                                          const QString &strErrorCode);
    void emitFavoriteFileDownloadProgress(const QString &id, qint64 done, qint64 total);
    void emitForceLogoutByMobile(const QString &strPlatForm);
    void emitNotifyDownloadAppIconResult(const QString &first, const QString &second);
    void emitAccountHasLocked();
    void emitShowFestivalIcon(const QString &strTitle, const QString &strFestivalUrl,
                              const QString &strIcon);
    void emitDefineEmoLoadedFinish();

signals:
    // With string-based connections, a changed name or parameter type is noticed only at run time,
    // when the connect fails. Parameter names are not part of the signature and may change freely.
    void signal_appInfoChange(QString, int);
    void signal_updateRootTip();
    void signal_isConnected(bool);
    // Login and logout are separate signals without arguments, so a window that follows the state
    // has to connect to both.
    void signal_login();
    void signal_logout();
    void signal_notifyMissingCallCount(int);
    void signal_password_error();
    void signal_application_reopen();
    void signal_noHide();
    void signal_myProfileReceived();
    void signal_setphoto(QPixmap pix);
    void signal_opendlgofjid(QString);
    void signal_initmsg();
    void signal_loggerChanged(QString strDeviceId);
    // Carries the flag given to emitDisconnect; the signal after it announces the same call
    // without the flag.
    void signal_disConnectNet(bool);
    void signal_disConnectNetForSys();
    void signal_changeSocketError();
    void signal_LoginTip(QString);
    void signal_delFriend(QString);
    void signal_friendInfo(QMap<QString, FriendData> mapData);
    // This and signal_disHandleReqlist carry the same type, so only the signal's name tells a
    // receiver which list it got.
    void signal_reqlist(QList<RequestData> reqlist);
    void signal_disHandleReqlist(QList<RequestData>);
    void signal_StrToBlock(QString jid);
    // One emitFriendHead call raises either this or signal_UpdateFrdLabelHead, with the id first
    // and the path second in both. A window that shows both kinds of picture must connect to both.
    void signal_UpdateFrdHead(QString frdjid, QString filepath);
    void signal_UpdateFrdLabelHead(QString, QString);
    void signal_clearMsgBox();
    void signal_skinChange(SysUIData skindata);
    void signal_receiveNewVersion();
    void signal_notifyRegisterState(int nState);
    void signal_notifyRegisterUserIDAvailable(bool bIsAvailable);
    void signal_notifyDownloadServiceIconResult(QString strAppCode, QString strIconPath);
    void signal_favoriteFileDownloadFinished(QString strId, bool bSuccess, QString strErrorCode);
    // Both numbers are 64-bit, so a slot taking int would cut off values for files beyond 2 GB.
    void signal_favoriteFileDownloadProgress(QString, qint64 done, qint64 total);
    void signal_forceLogoutByMobile(QString strPlatForm);
    void signal_notifyDownloadAppIconResult(QString, QString);
    void signal_accountHasLocked();
    void signal_showFestivalIcon(QString strTitle, QString strFestivalUrl, QString strIcon);
    void signal_defineEmoLoadedFinish();

private:
    // Private, so code outside the class cannot create a second hub whose signals nobody has
    // connected to.
    MainSignalSender();
};
