#pragma once

#include <QWidget>

class QTimer;

namespace Ui {
class NoticeWidget;
}

// A grey rounded pill with one line of text, as wide as the text, that
// closes and deletes itself when its time is up. Always a top-level window;
// the caller moves and shows it.
class NoticeWidget : public QWidget
{
    Q_OBJECT
public:
    // The parent is not used.
    explicit NoticeWidget(QWidget *parent = nullptr);
    ~NoticeWidget() override;

    NoticeWidget *setNotice(const QString &text, int seconds);
    void createTimer();
    void applyStyleSheet();

public slots:
    void slot_showTimeout();

private:
    Ui::NoticeWidget *ui;
    QTimer *m_hideTimer = nullptr;
};
