#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace Ui {
class ProgrammersDay;
}

// The festival button: a small picture the main window shows near its
// bottom-right corner while a campaign runs. A click (press and release
// without the pointer ending elsewhere) asks for the campaign page; the user
// may drag it anywhere within the main window, and it keeps its distance to
// the nearer edges when the main window changes size. A top-level tool
// window owned by the main window: its positions are screen positions. It
// shows only with the main window: it hides when the main window hides (to
// the tray, or minimised) and comes back with it.
class ProgrammersDay : public QWidget
{
    Q_OBJECT

public:
    ProgrammersDay(QString title, QString url, QString icon, QWidget *parent);
    ~ProgrammersDay() override;

    // Takes the offset from the parent again from the two frame positions.
    void updateParentOffset();
    // Moves the widget after the parent changed its size.
    void followParent(QWidget *parent);
    // Shows the button now when its parent is shown, else once it shows.
    void showWithParent();

signals:
    void signal_clickActivityWidget(QString strTitle, QString strUrl);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::ProgrammersDay *ui;
    // The pointer's offset from the frame's top-left at the last left press.
    QPoint m_dragOffset;
    // A left press inside the widget has not been released yet. Kept apart
    // from the offset, so that a press on the top-left pixel drags too.
    bool m_dragging = false;
    QRect m_parentRect;
    bool m_moved = false;
    QString m_url;
    QString m_icon;
    QPoint m_pressPosition;
    QPoint m_parentOffset;
    QString m_title;
    // Hidden because the parent is: shown again when the parent shows.
    bool m_waitsForParent = false;
};
