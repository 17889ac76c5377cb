#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

#include "framehittest.h"

// The rules of a frameless page window's own frame, without widgets: which
// edges the pointer is near and the cursor that says so, the rectangle an
// edge drag ends in, how far down a move may go, the maximised rectangle and
// the title band a double-click toggles in. Sizes are given at 96 DPI and
// scaled by the factor the window runs at.
class FramelessGeometry
{
public:
    // The smallest the window gets by a drag, at 96 DPI.
    FramelessGeometry(int minimumWidth, int minimumHeight, double scaleFactor);

    // The value at the window's scale, truncated as CommonFun::scaleByDpi does.
    int scaled(int value) const;
    int minimumWidth() const { return m_minimumWidth; }
    int minimumHeight() const { return m_minimumHeight; }

    // The edges (FrameHitTest's bits) within s(5) of the point (window
    // coordinates); windowRect is the window's own rectangle. 0 while
    // resizing is off.
    int edgeMask(const QPoint &pos, const QRect &windowRect, bool resizingOff = false) const;
    static Qt::CursorShape cursorFor(int edgeMask) { return FrameHitTest::cursorFor(edgeMask); }

    // Where the window goes when the edges of the mask are dragged to the
    // global cursor position; geometry is the window's current one,
    // available the work area of the primary screen. Clamped to the minimum
    // size and the work area's size; normalised.
    QRect resizeTarget(int edgeMask, const QPoint &cursor, const QRect &geometry,
                       const QRect &available) const;
    // The window's new top-left for a move: the cursor less the drag offset,
    // never lower than s(10) above the work area's height.
    QPoint moveTarget(const QPoint &cursor, const QPoint &dragOffset, const QRect &available) const;
    // The maximised frame: the work area with s(4) more on every side.
    QRect maximised(const QRect &available) const;
    // A double-click toggles the maximised state with the left button alone,
    // inside the band as wide as the window and as high as its title bar.
    static bool inDoubleClickBand(const QPoint &pos, Qt::MouseButtons buttons, int windowWidth,
                                  int titleHeight);

private:
    double m_factor;
    int m_minimumWidth;
    int m_minimumHeight;
};
