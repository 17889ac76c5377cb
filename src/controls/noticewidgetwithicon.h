#pragma once

#include <QWidget>

class QTimer;

namespace Ui {
class NoticeWidgetWithIcon;
}

// A light panel with a coloured glyph and a wrapping text, shown under a
// field that is wrong. It hides on time-out and when another window becomes
// active, unless shown with noActivate; it is kept for reuse.
class NoticeWidgetWithIcon : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeWidgetWithIcon(QWidget *parent = nullptr);
    ~NoticeWidgetWithIcon() override;

    NoticeWidgetWithIcon *setNoticeInfo(const QString &icon, const QString &text, int seconds,
                                        bool noActivate);
    void setFontSize(int iconPx, int textPx);
    void setNoticeSize(int width, int height);
    void showNotice();
    void hideNotice();
    bool hasText() const;
    bool isShowingText(const QString &text) const;
    void createTimer();
    void applyStyleSheet();

public slots:
    void slot_showTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::NoticeWidgetWithIcon *ui;
    QTimer *m_hideTimer = nullptr;
    bool m_noActivate = false;
};
