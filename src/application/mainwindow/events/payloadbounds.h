#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// A plug-in's event may carry any int: the widths, sizes and points the main
// window reads from one are brought within what a screen holds before any
// arithmetic on them.
class PayloadBounds
{
public:
    // A length within 0 .. `longest` (0 when `longest` is negative).
    static int length(int value, int longest);
    // Each side within 0 .. the side of `largest`.
    static QSize size(int width, int height, const QSize &largest);
    // A point on `area`: each coordinate brought to the nearest edge; the
    // area's top-left when it is empty.
    static QPoint point(const QPoint &value, const QRect &area);
};
