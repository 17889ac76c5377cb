/*
 * Turns a mouse position into a set of edge bits, and such a set into the matching resize cursor.
 */
#include "framehittest.h"

#include <cstdlib>

int FrameHitTest::region(const QPoint &pos, const QRect &rect, int margin)
{
    // Left and top are measured from 0, so rect must start at the origin. With margin 4, the point
    // (2, 3) sets Left and Top, giving 3.
    int edges = 0;
    if (std::abs(pos.x()) <= margin)
        edges |= Left;
    if (std::abs(pos.y()) <= margin)
        edges |= Top;
    if (std::abs(rect.right() - pos.x()) <= margin)
        edges |= Right;
    if (std::abs(rect.bottom() - pos.y()) <= margin)
        edges |= Bottom;
    return edges;
}

Qt::CursorShape FrameHitTest::cursorFor(int region)
{
    switch (region) {
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case Left | Top:
    case Right | Bottom:
        return Qt::SizeFDiagCursor;
    case Top | Right:
    case Left | Bottom:
        return Qt::SizeBDiagCursor;
    // Takes 0 as well as sets such as Left | Right, which a window narrower than two bands can
    // give.
    default:
        return Qt::ArrowCursor;
    }
}
