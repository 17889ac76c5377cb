/*
 * Keeps the distance from the window frame's corner to the pointer, and subtracts it from each new
 * pointer position to place the window.
 */
#include "windowdrag.h"

#include <QMouseEvent>
#include <QRect>
#include <QWidget>

void WindowDrag::press(const QWidget *window, const QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_offset = event->globalPos() - window->frameGeometry().topLeft();
}

void WindowDrag::press(const QWidget *window, const QMouseEvent *event, const QRect &area)
{
    if (area.contains(event->pos()))
        press(window, event);
}

void WindowDrag::move(QWidget *window, const QMouseEvent *event) const
{
    // A null offset means no drag is under way; release puts it back to null.
    if (m_offset.isNull())
        return;
    // Held at (30, 10) with the pointer now at (530, 210), the window goes to (500, 200).
    const QPoint target = event->globalPos() - m_offset;
    if (m_target == Target::NotOrigin && target.isNull())
        return;
    if (target != window->pos())
        window->move(target);
}

void WindowDrag::release(const QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_offset = QPoint();
}
