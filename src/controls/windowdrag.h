#pragma once

#include <QPoint>

class QMouseEvent;
class QRect;
class QWidget;

// Moving a frameless window with the mouse: a left-button press notes where
// the pointer holds the window, and moves follow the pointer until the left
// button is released.
class WindowDrag
{
public:
    // NotOrigin: a move whose target is exactly (0, 0) is skipped, as the
    // account dialogs want.
    enum class Target { Any, NotOrigin };

    explicit WindowDrag(Target target = Target::Any)
        : m_target(target)
    {
    }

    void press(const QWidget *window, const QMouseEvent *event);
    // A press counts only inside `area`, in window coordinates.
    void press(const QWidget *window, const QMouseEvent *event, const QRect &area);
    void move(QWidget *window, const QMouseEvent *event) const;
    void release(const QMouseEvent *event);

private:
    QPoint m_offset;
    Target m_target;
};
