#pragma once

#include <QPoint>
#include <QRect>

// The rectangle a frameless window takes when one of its edges or corners is
// dragged to the cursor, within its limits.
class ResizeRectangle
{
public:
    struct Limits
    {
        int minWidth = 0;
        int minHeight = 0;
        int maxWidth = 0;
        QRect available; // its height is the tallest the window gets
    };

    // `region` as FrameHitTest gives it, `cursor` in global coordinates,
    // `geometry` the window's current geometry.
    static QRect target(int region, const QPoint &cursor, const QRect &geometry,
                        const Limits &limits);
};
