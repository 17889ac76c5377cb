#pragma once

#include "records/account/traynoticedata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"

#include <QMap>
#include <QWidget>

namespace Ui {
class VNCMsgBox;
}
class QTimer;
struct FriendData;

// The corner popup of a remote-assistance request: who asks to control this
// computer, accept and refuse. While a request is pending the tray flashes,
// and a hover on its icon brings the popup back after it hid. A second mode
// shows an urgent message as the urgent-message box does. One window for the
// whole run, hidden when closed. GUI thread only.
class VNCMsgBox : public QWidget
{
    Q_OBJECT

public:
    static VNCMsgBox *instance();
    ~VNCMsgBox() override;

    // Kind 1 shows a request; any other kind withdraws the shown one.
    void setTrayNotice(const TrayNoticeData &notice);
    // In the corner: shown for 5 s, or, activated, for 1 s.
    void popupAtCorner();
    void popupActivated();
    // The request ended: hides it when it is the shown one; the tray's
    // pending request ends either way.
    void closeRequest(const QString &id);
    void dismiss();

    // The urgent-message mode.
    void setDingMsgData(const DingMsgData &msg);
    void setDingReplyMsg(const DingReplyData &reply);

    QString requestId() const { return m_strRequestId; }

signals:
    void signal_enterEvent();
    void signal_leaveEvent();

public slots:
    void slot_close();
    void slot_accept();
    void slot_refuse();
    void slot_lookup();
    void slot_showTimeout();
    void slot_updatevcard(const QMap<QString, FriendData> &mapData);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum Mode { RemoteRequest = -1, DingMessage = 0, ReplyMention = 1 };

    VNCMsgBox();
    void retranslateForm();
    void showUrgent(const QString &senderLine, const QString &text);
    void watchContacts();
    void endRequest();

    Ui::VNCMsgBox *ui;
    QString m_strRequestId;
    TrayNoticeData m_notice;
    DingMsgData m_dingMsg;
    DingReplyData m_dingReply;
    QTimer *m_pShowTimer = nullptr;
    int m_nMode = RemoteRequest;
    bool m_watchingContacts = false;
};
