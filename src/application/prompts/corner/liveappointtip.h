#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class LiveAppointTip;
}

// The reminder in the bottom-right corner that a booked live broadcast
// (type 2) or meeting (0 voice, 1 video) is due. Accepting checks the
// connection and the feature switches and hands the booking to AvCore;
// refusing or 60 s without an answer closes it. One reminder at a time: a
// booking that arrives while it shows refills it; closing deletes it, so the
// next booking builds a fresh one. GUI thread only.
class LiveAppointTip : public QWidget
{
    Q_OBJECT

public:
    static LiveAppointTip *instance();
    ~LiveAppointTip() override;

    // `kind`: 0 an ordinary, 2 an important meeting; `roomType` 1 a large room.
    void setAppoint(const QString &id, const QString &title, int type, int kind, int roomType);

public slots:
    void slot_close();
    void slot_accept();
    void popupBox();

protected:
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    LiveAppointTip();
    void retranslate();
    void stopTimer();
    // The first feature switch the booking needs that is off, or 0.
    int missingFeature() const;
    void showNotice(const QString &text);

    Ui::LiveAppointTip *ui;
    int m_timerId = 0;
    QString m_id;
    int m_type = 0;
    int m_kind = 0;
    int m_roomType = 0;
};
