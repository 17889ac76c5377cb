#pragma once

#include "core/myrubberband.h"
#include "frameless/framelessgeometry.h"

#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;

// The frame of a frameless page window: moving by a drag, resizing by a drag
// on an edge (a rubber band shows the new frame until the button is
// released), and the window's own maximise and restore. The window calls it
// from its mouse handlers, after the base handlers. GUI thread only.
class FramelessWindowFrame
{
public:
    // The window's smallest size at 96 DPI.
    FramelessWindowFrame(QWidget *window, int minimumWidth, int minimumHeight);
    ~FramelessWindowFrame();

    FramelessWindowFrame(const FramelessWindowFrame &) = delete;
    FramelessWindowFrame &operator=(const FramelessWindowFrame &) = delete;

    void press(QMouseEvent *event);
    // resizingOff: the window takes no edge drags now (maximised, or a kind
    // that never resizes).
    void move(QMouseEvent *event, bool resizingOff);
    void release(QMouseEvent *event);
    // True when the double-click lies in the title band of that height.
    bool isTitleDoubleClick(QMouseEvent *event, int titleHeight) const;
    // Maximises to the work area of the window's screen, or restores the
    // frame saved then. Returns whether the window is now maximised.
    bool toggleMaximised();

    bool isMaximised() const { return m_maximised; }
    bool isPressed() const { return m_pressed; }
    bool isResizing() const { return m_resizing; }
    int edgeMask() const { return m_edgeMask; }
    const FramelessGeometry &geometry() const { return m_geometry; }
    MyRubberBand *rubberBand() const { return m_rubberBand; }

    // The edges near the point, in window coordinates.
    int hitTestEdges(int x, int y) const;
    // The window's cursor for the mask.
    void setEdgeCursor(int mask);

    // The work area of the primary screen.
    static QRect primaryAvailable();

private:
    void showRubberBand(const QRect &frame);

    QWidget *m_window;
    FramelessGeometry m_geometry;
    QPoint m_dragOffset;
    bool m_maximised = false;
    QRect m_normalGeometry;
    bool m_pressed = false;
    bool m_resizing = false;
    QPointer<MyRubberBand> m_rubberBand;
    int m_edgeMask = 0;
    QRect m_targetGeometry;
};
