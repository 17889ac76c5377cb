#pragma once

#include <QWidget>

namespace Ui {
class GrayUpdateMsgBox;
}

// The corner offer of a staged ("gray") release: its change log and two
// choices, taken now or never reminded. It only reports the choice through
// its signals; closing hides it and the one instance lives on. GUI thread
// only.
class GrayUpdateMsgBox : public QWidget
{
    Q_OBJECT

public:
    // The live box, made hidden with no parent when there is none.
    static GrayUpdateMsgBox *instance();
    // True when a box exists and is visible; makes none.
    static bool isShowing();
    ~GrayUpdateMsgBox() override;

    // Bottom-right corner of the primary screen's available area, shown.
    void showAtCorner();
    // The change log the version check stored (empty when none).
    void setChangeLog();

signals:
    void signal_updateNewestGrayVersion();
    void signal_noMoreRemind();

public slots:
    void slot_close();
    void slot_accept();
    void slot_refuse();

protected:
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    GrayUpdateMsgBox();
    void retranslate();
    void stopTimer();

    Ui::GrayUpdateMsgBox *ui;
    // A timer of this id closes the box; nothing starts one.
    int m_timerId = 0;
};
