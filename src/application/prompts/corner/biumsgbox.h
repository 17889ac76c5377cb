#pragma once

#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"

#include <QMap>
#include <QWidget>

namespace Ui {
class BiuMsgBox;
}
class QTimer;
struct FriendData;

// The corner popup of an urgent message. A ding message or a reply that
// mentions the user gets a box of its own: it shows the sender and the
// content, offers a view button, closes 5 s after it shows (1 s after the
// pointer leaves it) and deletes itself when closed. A duu message is shown
// in the one box the tray keeps for its queue: it offers quick read and tag
// as read and stays until the tray moves on. GUI thread only.
class BiuMsgBox : public QWidget
{
    Q_OBJECT

public:
    explicit BiuMsgBox(QWidget *parent = nullptr);
    ~BiuMsgBox() override;

    void setDingMsgData(const DingMsgData &msg);
    void setDingReplyMsg(const DingReplyData &reply);
    // Switches the box to duu mode for good.
    void setDuuMsgData(const DuuMsgData &msg);
    // In the corner, shown, closing in 5 s.
    void showAtCorner();

    // The time text of the duu message shown, which orders the tray's queue.
    QString shownDuuTime() const { return m_duuMsg.time; }
    bool isDingMode() const { return m_bDingMode; }

signals:
    // Duu mode: the shown message is done; its session id.
    void signal_close(QString &sessionId);

public slots:
    void slot_close();
    void slot_lookup();
    void slot_showTimeout();
    void slot_updatevcard(const QMap<QString, FriendData> &mapData);
    void slot_tagAsRead();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setSenderLine(const QString &line);
    void watchContacts();
    void retranslate();
    void emitClose();

    Ui::BiuMsgBox *ui;
    QTimer *m_pShowTimer = nullptr;
    int m_nShowKind = 0; // 0 a ding message, 1 a reply
    DingMsgData m_dingMsg;
    DingReplyData m_dingReply;
    DuuMsgData m_duuMsg;
    bool m_bDingMode = true;
    bool m_watchingContacts = false;
};
