#pragma once

#include "tray/traypopuphost.h"

#include <QPointer>

class BiuMsgBox;

// The corner popups behind the tray: the other-terminal notice, the file
// notice, the remote-assistance popup, the urgent-message boxes (one box
// for the duu queue, a box per ding message and reply), the later box and the
// booking tip.
class CornerPopups : public TrayPopupHost
{
public:
    CornerPopups();
    ~CornerPopups() override;

    // The program's one host, set on the tray, and the popups' inbound rows
    // on the bus; before the plug-ins load. False when the bus refused a row.
    static bool install();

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

    // The duu box, null until the first duu message.
    BiuMsgBox *duuBox() const;

private:
    QPointer<BiuMsgBox> m_duuBox;
};
