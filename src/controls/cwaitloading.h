#pragma once

#include <QWidget>

class QMovie;

namespace Ui {
class CWaitLoading;
}

// A small always-on-top window with a busy animation, one line of text and a
// Cancel button, shown (not run modally) while work runs elsewhere. Cancel,
// the close glyph and Escape stop the animation, hide the window and emit
// signal_cancel(); a later show keeps the animation stopped.
class CWaitLoading : public QWidget
{
    Q_OBJECT
public:
    explicit CWaitLoading(QWidget *parent = nullptr);
    ~CWaitLoading() override;

    void setText(const QString &text);
    void setTitle(const QString &title);
    void setWindowTitleText(const QString &title);
    void setCloseEnabled(bool enabled);

signals:
    void signal_cancel();

public slots:
    void slot_close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::CWaitLoading *ui;
    QMovie *m_movie = nullptr;
    QPoint m_dragOffset;
};
