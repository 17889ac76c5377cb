/*
 * Treats each axis alone, following the right or bottom edge when that is nearer, but scales both
 * axes when either gap is too large.
 */
#include "activityreanchor.h"

QPoint ActivityReanchor::position(const QRect &widget, const QSize &stored, const QSize &current)
{
    if (stored.width() <= 0 || stored.height() <= 0)
        return widget.topLeft();
    const int l = widget.x();
    const int t = widget.y();
    const int r = widget.x() + widget.width();
    const int b = widget.y() + widget.height();

    int x = l;
    int gapX = l;
    if (stored.width() - r < l) {
        // Keeps the right gap: x 900, width 50 in a parent of 1000 leaves 50; at 1200 x becomes
        // 950 + 1200 - 50 - 1000 = 1100.
        x = r + current.width() - widget.width() - stored.width();
        gapX = stored.width() - r;
    }
    int y = t;
    int gapY = t;
    if (stored.height() - b < t) {
        y = b + current.height() - widget.height() - stored.height();
        gapY = stored.height() - b;
    }
    if (gapX > current.width() / 2 || gapY > current.height() / 2) {
        x = int(float(l) * float(current.width()) / float(stored.width()));
        y = int(float(t) * float(current.height()) / float(stored.height()));
    }
    return QPoint(x, y);
}
