/*
 * Turns a cursor position and the dragged edge or corner into a new window rectangle. The switch
 * builds the rectangle with the opposite edge held, then the common checks at the end apply the
 * limits.
 */
#include "resizerectangle.h"

#include "framehittest.h"

#include <QtGlobal>

QRect ResizeRectangle::target(int region, const QPoint &cursor, const QRect &geometry,
                              const Limits &limits)
{
    const int x = geometry.x();
    const int y = geometry.y();
    const int w = geometry.width();
    const int h = geometry.height();
    // One past the last pixel, unlike QRect::right(), so differences between edges are widths
    // without a correction.
    const int right = x + w;
    const int bottom = y + h;
    int gx = cursor.x();
    int gy = cursor.y();
    QRect rect = geometry;

    switch (region) {
    case FrameHitTest::Left: {
        int left = gx;
        // Limits are applied to the left edge so the right one stays: with right = 1000, a least
        // width of 890 and the cursor at 300, the width of 700 is too small and left becomes 110.
        const int width = right - left;
        if (width < limits.minWidth)
            left = right - limits.minWidth;
        else if (width > limits.maxWidth)
            left = right - limits.maxWidth;
        rect = QRect(left, y, right - left, h);
        break;
    }
    case FrameHitTest::Top: {
        // The bottom edge stays; the height stays within its limits.
        const int height = qBound(limits.minHeight, bottom - gy, limits.available.height());
        rect = QRect(x, bottom - height, w, height);
        break;
    }
    case FrameHitTest::Right:
        rect = QRect(x, y, gx - x, h);
        break;
    case FrameHitTest::Bottom:
        rect = QRect(x, y, w, gy - y);
        break;
    case FrameHitTest::Left | FrameHitTest::Top:
        // The cursor is held back before the rectangle is built. Leaving the minimum to the checks
        // below would keep the left and top edges and push the opposite corner away.
        gx = qMin(gx, right - limits.minWidth);
        gy = qMin(gy, bottom - limits.minHeight);
        rect = QRect(gx, gy, right - gx, bottom - gy);
        break;
    case FrameHitTest::Top | FrameHitTest::Right:
        gy = qMin(gy, bottom - limits.minHeight);
        rect = QRect(x, gy, gx - x, bottom - gy);
        break;
    case FrameHitTest::Left | FrameHitTest::Bottom:
        gx = qMin(gx, right - limits.minWidth);
        rect = QRect(gx, y, right - gx, gy - y);
        break;
    case FrameHitTest::Right | FrameHitTest::Bottom:
        rect = QRect(x, y, gx - x, gy - y);
        break;
    default:
        // Any other region leaves the window as it is, without applying the limits.
        return geometry;
    }

    // Width and height changes keep the left and top edges.
    if (rect.width() < limits.minWidth)
        rect.setWidth(limits.minWidth);
    if (rect.height() < limits.minHeight)
        rect.setHeight(limits.minHeight);
    else if (rect.height() > limits.available.height())
        rect.setHeight(limits.available.height());
    if (rect.width() > limits.maxWidth)
        rect.setWidth(limits.maxWidth);
    return rect;
}
