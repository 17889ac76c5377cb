#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

// Which edges of a frameless window the mouse is on, and the cursor that says
// so. Bits: 1 left, 2 top, 4 right, 8 bottom; 0 for the inside.
class FrameHitTest
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // `pos` in the window's coordinates, `rect` the window's rectangle,
    // `margin` the width of the edge band.
    static int region(const QPoint &pos, const QRect &rect, int margin);
    static Qt::CursorShape cursorFor(int region);
};
