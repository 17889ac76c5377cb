/*
 * Turns pointer positions and rectangles into new window rectangles by plain arithmetic, touching
 * no widget. The constructor fixes the scale and the scaled minimum size, and the other
 * calculations build on these without changing them. A drag first picks an edge mask, then passes
 * that mask to resizeTarget for each cursor position.
 */
#include "frameless/framelessgeometry.h"

#include <QtGlobal>


// A factor of zero or less becomes 1.0. m_factor must stay declared before the two minimums,
// because scaled() reads it while they are initialised.
FramelessGeometry::FramelessGeometry(int minimumWidth, int minimumHeight, double scaleFactor)
    : m_factor(scaleFactor > 0 ? scaleFactor : 1.0)
    , m_minimumWidth(scaled(minimumWidth))
    , m_minimumHeight(scaled(minimumHeight))
{ }

int FramelessGeometry::scaled(int value) const
{
    // The cast drops the fraction: at a factor of 1.25, 5 becomes 6, not 6.25.
    return m_factor == 1.0 ? value : int(value * m_factor);
}

int FramelessGeometry::edgeMask(const QPoint &pos, const QRect &windowRect, bool resizingOff) const
{
    // The band is open at s(5): a point s(5) away is outside it.
    return resizingOff ? 0 : FrameHitTest::region(pos, windowRect, scaled(5) - 1);
}

QRect FramelessGeometry::resizeTarget(int edgeMask, const QPoint &cursor, const QRect &geometry,
                                      const QRect &available) const
{
    const int x = geometry.x();
    const int y = geometry.y();
    const int w = geometry.width();
    const int h = geometry.height();
    const int gx = cursor.x();
    const int gy = cursor.y();
    const int minW = m_minimumWidth;
    const int minH = m_minimumHeight;
    QRect target = geometry;

    switch (edgeMask) {
    // The right edge stays put. With x 100, w 800, minW 600 and the cursor at 500, the raw width
    // is 400, so the left edge is held at 300; the clamp below then raises the width to 600 and
    // the right edge is back at 900.
    case FrameHitTest::Left: {
        const int width = x + w - gx;
        target = QRect(QPoint(width < minW ? x + w - minW : gx, y), QSize(width, h));
        if (width > available.width())
            target = QRect(QPoint(x + w - available.width(), y), QSize(available.width(), h));
        break;
    }
    case FrameHitTest::Top: {
        const int height = y + h - gy;
        // Only the position is corrected here; the height is still too small and is raised by the
        // clamp at the end.
        if (height < minH)
            target = QRect(QPoint(x, y + h - minH), QSize(w, height));
        else if (height < available.height())
            target = QRect(QPoint(x, gy), QSize(w, height));
        else
            target = QRect(QPoint(x, y + h - available.height()), QSize(w, available.height()));
        break;
    }
    // qMin stops the dragged corner where the minimum size is reached, so the opposite corner does
    // not move when the drag goes too far inward.
    case FrameHitTest::Left | FrameHitTest::Top: {
        const int left = qMin(gx, x + w - minW);
        const int top = qMin(gy, y + h - minH);
        target = QRect(QPoint(left, top), QSize(x + w - left, y + h - top));
        break;
    }
    case FrameHitTest::Right:
        target = QRect(QPoint(x, y), QSize(gx - x, h));
        break;
    case FrameHitTest::Top | FrameHitTest::Right: {
        const int top = qMin(gy, y + h - minH);
        target = QRect(QPoint(x, top), QSize(gx - x, y + h - top));
        break;
    }
    case FrameHitTest::Bottom:
        target = QRect(QPoint(x, y), QSize(w, gy - y));
        break;
    case FrameHitTest::Left | FrameHitTest::Bottom: {
        const int left = qMin(gx, x + w - minW);
        target = QRect(QPoint(left, y), QSize(x + w - left, gy - y));
        break;
    }
    case FrameHitTest::Right | FrameHitTest::Bottom:
        // Both corner points belong to the rectangle.
        target = QRect(QPoint(x, y), QPoint(gx, gy));
        break;
    // Any mask that is not a single edge or a corner, 0 included, returns the geometry without
    // clamping.
    default:
        return geometry;
    }

    // Widths change to the right of the left edge, heights below the top edge.
    if (target.width() < minW)
        target.setWidth(minW);
    if (target.height() < minH)
        target.setHeight(minH);
    else if (target.height() > available.height())
        target.setHeight(available.height());
    if (target.width() < minW)
        target.setWidth(minW);
    else if (target.width() > available.width())
        target.setWidth(available.width());
    return target.normalized();
}

QPoint FramelessGeometry::moveTarget(const QPoint &cursor, const QPoint &dragOffset,
                                     const QRect &available) const
{
    QPoint target = cursor - dragOffset;
    // Only the downward move is limited, and by the work area's height: at a height of 1040 and a
    // factor of 1.0, the top edge stops at 1030.
    const int lowest = available.height() - scaled(10);
    if (target.y() > lowest)
        target.setY(lowest);
    return target;
}

QRect FramelessGeometry::maximised(const QRect &available) const
{
    // At a factor of 1.0 a work area of 1920 by 1040 at (0, 0) becomes 1928 by 1048 at (-4, -4).
    const int overhang = scaled(4);
    return available.adjusted(-overhang, -overhang, overhang, overhang);
}

bool FramelessGeometry::inDoubleClickBand(const QPoint &pos, Qt::MouseButtons buttons,
                                          int windowWidth, int titleHeight)
{
    // The comparison is exact, so a second button held down fails it. The band covers y from 0 to
    // titleHeight - 1.
    return buttons == Qt::LeftButton && QRect(0, 0, windowWidth, titleHeight).contains(pos);
}
