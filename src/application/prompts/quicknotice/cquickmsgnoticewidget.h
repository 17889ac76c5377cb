#pragma once

#include "records/messages/messagedata.h"

#include <QRect>
#include <QTimer>
#include <QWidget>

namespace Ui {
class QuickMsgNoticeWidget;
}
class QPropertyAnimation;

// A small new-message notice that slides in at the right edge of the screen:
// the sender, an avatar, one line of the message and a reply button that
// opens the conversation. It hides itself 5 s after it slid in; hidden, it
// waits right of the desktop. Nothing raises it yet: a feature that wants it
// calls setData and slot_showWindow. GUI thread only.
class CQuickMsgNoticeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CQuickMsgNoticeWidget(QWidget *parent = nullptr);
    ~CQuickMsgNoticeWidget() override;

    void setData(const QString &jid, const MessageData &message);
    void animateGeometry(int duration, const QRect &from, const QRect &to);
    void retranslateReply();
    bool isShown() const { return m_bShown; }
    // Where the notice slides to.
    QRect shownGeometry() const { return m_rectIn; }

public slots:
    void slot_showWindow();
    void slot_replay();
    void slot_hideWindow();

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::QuickMsgNoticeWidget *ui;
    QString m_strJid;
    QRect m_rectOut;
    QRect m_rectIn;
    QTimer m_pAutoHideTimer;
    bool m_bShown = false;
    MessageData m_msg;
    QPropertyAnimation *m_pAnimation = nullptr;
};
