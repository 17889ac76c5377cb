/*
 * Sets the picker's bottom on the point: a 300-high picker at y = 500 opens at 200, at y = 100 it
 * opens downwards from 100.
 */
#include "pickerplacement.h"

QPoint PickerPlacement::place(const QPoint &at, const QSize &picker, const QRect &available,
                              bool keepOnScreen)
{
    int x = at.x();
    const int rightEdge = available.x() + available.width();
    if (keepOnScreen && x + picker.width() > rightEdge)
        x = rightEdge - picker.width();
    int y = at.y() - picker.height();
    if (y < 0)
        y = at.y();
    return QPoint(x, y);
}
