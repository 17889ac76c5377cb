#pragma once

#include "traypopuphost.h"

// The popups the tray uses until the real ones are set: every call logs a
// warning naming the popup and shows nothing; the urgent-message box never
// exists.
class AbsentTrayPopups : public TrayPopupHost
{
public:
    void showAndroidMsg(int clientType, bool isLogin) override;
    void showFileMsg(const QString &jid, const MessageData &message) override;
    void activateRemotePopup() override;
    void setRemoteNotice(TrayNoticeData &notice) override;
    void dismissRemotePopup() override;
    void closeRemotePopup() override;
    bool duuBoxExists() const override;
    QString shownDuuTime() const override;
    void showDuuMsg(const DuuMsgData &message) override;
    void hideDuuBox() override;
    void showDingMsg(const DingMsgData &message) override;
    void showDingReplyMsg(DingReplyData &reply) override;
    void addLaterMsg(const QString &key, const QString &text, const QString &time) override;
    void addLaterMsgCount(int count) override;
    void showLiveAppointTip(const QString &id, const QString &title, int type, int kind,
                            int roomType) override;
};
