/*
 * Forwards calls to Qt signals on one shared object, so code that has news needs no knowledge of
 * who listens. Nearly all methods pass their arguments straight to one signal, without checking,
 * storing or filtering them. Three do more: emitLoginState and emitFriendHead choose between two
 * signals, and emitDisconnect raises two in a row. Slots on direct connections run before the emit
 * method returns, and a signal without connections does nothing.
 */
#include "mainsignalsender.h"

#include <QFileInfo>

// The object belongs to the thread that makes the first call, so that call has to come from the
// GUI thread. The pointer is never deleted, which leaves no destructor to run during static
// teardown at exit.
MainSignalSender *MainSignalSender::instance()
{
    static MainSignalSender *sender = new MainSignalSender;
    return sender;
}

MainSignalSender::MainSignalSender() = default;

void MainSignalSender::emitAppInfoChange(const QString &text, int value)
{
    emit signal_appInfoChange(text, value);
}

void MainSignalSender::emitUpdateRootTip()
{
    emit signal_updateRootTip();
}

void MainSignalSender::emitIsConnected(bool connected)
{
    emit signal_isConnected(connected);
}

void MainSignalSender::emitNotifyMissingCallCount(int count)
{
    emit signal_notifyMissingCallCount(count);
}

void MainSignalSender::emitPasswordError()
{
    emit signal_password_error();
}

void MainSignalSender::emitApplicationReopen()
{
    emit signal_application_reopen();
}

void MainSignalSender::emitNoHide()
{
    emit signal_noHide();
}

void MainSignalSender::emitMyProfileReceived()
{
    emit signal_myProfileReceived();
}

void MainSignalSender::emitSetPhoto(const QPixmap &pix)
{
    emit signal_setphoto(pix);
}

void MainSignalSender::emitOpenDlgOfJid(const QString &jid)
{
    emit signal_opendlgofjid(jid);
}

void MainSignalSender::emitInitMsg()
{
    emit signal_initmsg();
}

void MainSignalSender::emitLoggerChanged(const QString &strDeviceId)
{
    emit signal_loggerChanged(strDeviceId);
}

void MainSignalSender::emitChangeSocketError()
{
    emit signal_changeSocketError();
}

void MainSignalSender::emitLoginTip(const QString &tip)
{
    emit signal_LoginTip(tip);
}

void MainSignalSender::emitDelFriend(const QString &id)
{
    emit signal_delFriend(id);
}

// Copying the map into the signal only shares its data; a receiver that modifies its copy detaches
// from the others.
void MainSignalSender::emitFriendInfo(const QMap<QString, FriendData> &mapData)
{
    emit signal_friendInfo(mapData);
}

void MainSignalSender::emitReqList(const QList<RequestData> &reqlist)
{
    emit signal_reqlist(reqlist);
}

void MainSignalSender::emitDisHandleReqList(const QList<RequestData> &reqlist)
{
    emit signal_disHandleReqlist(reqlist);
}

void MainSignalSender::emitStrToBlock(const QString &jid)
{
    emit signal_StrToBlock(jid);
}

void MainSignalSender::emitClearMsgBox()
{
    emit signal_clearMsgBox();
}

void MainSignalSender::emitSkinChange(const SysUIData &skindata)
{
    emit signal_skinChange(skindata);
}

void MainSignalSender::emitReceiveNewVersion()
{
    emit signal_receiveNewVersion();
}

void MainSignalSender::emitNotifyRegisterState(int nState)
{
    emit signal_notifyRegisterState(nState);
}

void MainSignalSender::emitNotifyRegisterUserIDAvailable(bool bIsAvailable)
{
    emit signal_notifyRegisterUserIDAvailable(bIsAvailable);
}

void MainSignalSender::emitNotifyDownloadServiceIconResult(const QString &strAppCode,
                                                           const QString &strIconPath)
{
    emit signal_notifyDownloadServiceIconResult(strAppCode, strIconPath);
}

// The error code is forwarded on success as well, so receivers should decide by bSuccess.
void MainSignalSender::emitFavoriteFileDownloadFinished(const QString &strId, bool bSuccess,
                                                        const QString &strErrorCode)
{
    emit signal_favoriteFileDownloadFinished(strId, bSuccess, strErrorCode);
}

// Both numbers pass through unscaled, and a total of 0 is not filtered out, so a receiver must
// test it before dividing.
void MainSignalSender::emitFavoriteFileDownloadProgress(const QString &id, qint64 done,
                                                        qint64 total)
{
    emit signal_favoriteFileDownloadProgress(id, done, total);
}

void MainSignalSender::emitForceLogoutByMobile(const QString &strPlatForm)
{
    emit signal_forceLogoutByMobile(strPlatForm);
}

void MainSignalSender::emitNotifyDownloadAppIconResult(const QString &first, const QString &second)
{
    emit signal_notifyDownloadAppIconResult(first, second);
}

void MainSignalSender::emitAccountHasLocked()
{
    emit signal_accountHasLocked();
}

void MainSignalSender::emitShowFestivalIcon(const QString &strTitle, const QString &strFestivalUrl,
                                            const QString &strIcon)
{
    emit signal_showFestivalIcon(strTitle, strFestivalUrl, strIcon);
}

void MainSignalSender::emitDefineEmoLoadedFinish()
{
    emit signal_defineEmoLoadedFinish();
}

// No earlier state is remembered: two calls with true emit signal_login twice.
void MainSignalSender::emitLoginState(bool in)
{
    if (in)
        emit signal_login();
    else
        emit signal_logout();
}

// Direct slots of the first signal finish before the second goes out. The second is raised for
// false as well as true and carries no value to tell them apart.
void MainSignalSender::emitDisconnect(bool value)
{
    emit signal_disConnectNet(value);
    emit signal_disConnectNetForSys();
}

void MainSignalSender::emitFriendHead(const QString &id, const QString &path)
{
    // For "data/HeadLabelImg/7.png" the tail is "/HeadLabelImg/7.png" and matches.
    // "data/HeadLabelImg/old/7.png" does not, because the folder must directly contain the file.
    // An empty path goes to signal_UpdateFrdHead.
    const QString labelTail = QStringLiteral("/HeadLabelImg/") + QFileInfo(path).fileName();
    if (path.endsWith(labelTail))
        emit signal_UpdateFrdLabelHead(id, path);
    else
        emit signal_UpdateFrdHead(id, path);
}
