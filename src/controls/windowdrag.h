#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moving a frameless window with the mouse: a left-button press notes where
// the pointer holds the window, and moves follow the pointer until the left
// button is released.
class WindowDrag
{
public:
    void press(const QWidget *window, const QMouseEvent *event);
    void move(QWidget *window, const QMouseEvent *event) const;
    void release(const QMouseEvent *event);

private:
    QPoint m_offset;
};
