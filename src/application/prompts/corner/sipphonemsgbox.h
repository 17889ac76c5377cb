#pragma once

#include "records/messages/messagedata.h"

#include <QWidget>

namespace Ui {
class SipPhoneMsgBox;
}
class QTimer;

// The corner popup of an incoming internet-phone call: the caller and the
// request, answer, refuse and look up. Nothing raises it yet and its answers
// go to senders that send nothing: a feature that carries such calls wires
// it. One window for the whole run, hidden when closed; it hides 5 s after it
// shows or 1 s after the pointer leaves it. GUI thread only.
class SipPhoneMsgBox : public QWidget
{
    Q_OBJECT

public:
    static SipPhoneMsgBox *instance();
    ~SipPhoneMsgBox() override;

    void setCallData(const MessageData &message);
    void popupAtCorner();
    void popupActivated();
    // Hides the shown call of `id`.
    void closeByCaller(const QString &id);

signals:
    void signal_enterEvent();
    void signal_leaveEvent();

public slots:
    void slot_close();
    void slot_lookup();
    void slot_accept();
    void slot_refuse();
    void slot_showTimeout();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    SipPhoneMsgBox();
    void retranslateForm();

    Ui::SipPhoneMsgBox *ui;
    QString m_strCallerId;
    MessageData m_msg;
    QTimer *m_pShowTimer = nullptr;
};
