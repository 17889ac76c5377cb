/*
 * Clamps plug-in numbers so that a negative or empty limit still gives a defined result.
 */
#include "payloadbounds.h"

#include <QtGlobal>

int PayloadBounds::length(int value, int longest)
{
    // qBound needs its lower limit not above the upper, hence a negative `longest` becomes 0
    // first.
    return qBound(0, value, qMax(0, longest));
}

QSize PayloadBounds::size(int width, int height, const QSize &largest)
{
    return QSize(length(width, largest.width()), length(height, largest.height()));
}

QPoint PayloadBounds::point(const QPoint &value, const QRect &area)
{
    if (area.isEmpty())
        return area.topLeft();
    return QPoint(qBound(area.left(), value.x(), area.right()),
                  qBound(area.top(), value.y(), area.bottom()));
}
