#pragma once

#include <QString>

struct DingMsgData;
struct DingReplyData;
struct DuuMsgData;
struct MessageData;
struct TrayNoticeData;

// The corner popups the tray drives: the other-terminal notice, the file
// notice, the remote-assistance popup, the urgent-message boxes, the later box
// and the booking tip. The popups' module implements it and sets itself once
// on the tray manager; until then the manager logs each call as missing.
// When the single urgent-message box closes or its message is dealt with, the
// implementation calls SystemTrayManager::slot_closeBiuWidget with its session id.
class TrayPopupHost
{
public:
    virtual ~TrayPopupHost() = default;

    // The other-terminal notice in the corner: `isLogin` true when the other
    // terminal logged in, false when it went offline.
    virtual void showAndroidMsg(int clientType, bool isLogin) = 0;

    // The incoming-file notice for a new file message.
    virtual void showFileMsg(const QString &jid, const MessageData &message) = 0;

    // The remote-assistance popup: raised in the corner by a hover on the icon,
    // told of a notice, closed when the request is withdrawn (it clears the
    // manager's notice flag), closed after the tray sent the request on.
    virtual void activateRemotePopup() = 0;
    virtual void setRemoteNotice(TrayNoticeData &notice) = 0;
    virtual void dismissRemotePopup() = 0;
    virtual void closeRemotePopup() = 0;

    // The single urgent-message box: whether it exists yet, the time text of
    // the message it shows, show a message in it (creating it), hide it.
    virtual bool duuBoxExists() const = 0;
    virtual QString shownDuuTime() const = 0;
    virtual void showDuuMsg(const DuuMsgData &message) = 0;
    virtual void hideDuuBox() = 0;

    // A new popup for each urgent notice and for each reply that mentions the user.
    virtual void showDingMsg(const DingMsgData &message) = 0;
    virtual void showDingReplyMsg(DingReplyData &reply) = 0;

    // The later box: one message, or only how many are waiting.
    virtual void addLaterMsg(const QString &key, const QString &text, const QString &time) = 0;
    virtual void addLaterMsgCount(int count) = 0;

    // The booked live or meeting reminder.
    virtual void showLiveAppointTip(const QString &id, const QString &title, int type, int kind,
                                    int roomType)
        = 0;
};
