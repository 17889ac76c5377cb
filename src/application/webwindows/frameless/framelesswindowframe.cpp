/*
 * Runs a drag as a small state machine over press, move and release. Moves without a press keep
 * m_edgeMask and the cursor up to date; a press freezes them, and they decide whether the drag
 * moves the window or resizes it. A move drag shifts the window at once, while a resize drag
 * changes only the rubber band and m_targetGeometry until release applies it. Maximising is
 * separate state that blocks new drags.
 */
#include "frameless/framelesswindowframe.h"

#include "core/commonfun.h"
#include "core/myrubberband.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

FramelessWindowFrame::FramelessWindowFrame(QWidget *window, int minimumWidth, int minimumHeight)
    : m_window(window)
    , m_geometry(minimumWidth, minimumHeight, CommonFun::getDpiScale())
{ }

FramelessWindowFrame::~FramelessWindowFrame()
{
    // The band is a window of the desktop's, not a child of ours.
    if (m_rubberBand)
        m_rubberBand->deleteLater();
}

QRect FramelessWindowFrame::primaryAvailable()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the result is an empty rectangle.
    return screen ? screen->availableGeometry() : QRect();
}

int FramelessWindowFrame::hitTestEdges(int x, int y) const
{
    return m_geometry.edgeMask(QPoint(x, y), m_window->rect());
}

void FramelessWindowFrame::setEdgeCursor(int mask)
{
    m_window->setCursor(FramelessGeometry::cursorFor(mask));
}

void FramelessWindowFrame::showRubberBand(const QRect &frame)
{
    // Created at the first resize and then reused. The QPointer turns null if the band is
    // destroyed elsewhere, and a new one is made.
    if (!m_rubberBand)
        m_rubberBand = new MyRubberBand(QRubberBand::Rectangle, QApplication::desktop());
    m_rubberBand->setGeometry(frame);
    m_rubberBand->show();
}

void FramelessWindowFrame::press(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_maximised) {
        m_pressed = false;
        return;
    }
    m_pressed = true;
    // The cursor's distance from the window's corner, kept for the whole drag: a press at (500,
    // 300) on a window at (420, 280) gives (80, 20).
    m_dragOffset = event->globalPos() - m_window->frameGeometry().topLeft();
    m_resizing = false;
    // The same test as in move(), so the band appears at the press only for a drag that will
    // resize.
    if (m_edgeMask != 0 && m_window->cursor().shape() != Qt::ArrowCursor)
        showRubberBand(m_window->frameGeometry());
}

void FramelessWindowFrame::move(QMouseEvent *event, bool resizingOff)
{
    // The mask is refreshed only while no drag runs; otherwise the dragged edge would change or be
    // lost as the pointer moves.
    if (!m_pressed) {
        m_edgeMask = m_geometry.edgeMask(event->pos(), m_window->rect(), resizingOff);
        setEdgeCursor(m_edgeMask);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;

    const QRect available = primaryAvailable();
    if (m_edgeMask == 0 || m_window->cursor().shape() == Qt::ArrowCursor) {
        m_resizing = false;
        if (!m_maximised)
            m_window->move(m_geometry.moveTarget(event->globalPos(), m_dragOffset, available));
        return;
    }

    m_resizing = true;
    // The window keeps its geometry during the drag, so each step is worked out from the same
    // starting rectangle.
    m_targetGeometry = m_geometry.resizeTarget(m_edgeMask, event->globalPos(),
                                               m_window->geometry(), available);
    showRubberBand(m_targetGeometry);
}

void FramelessWindowFrame::release(QMouseEvent *event)
{
    m_pressed = false;
    if (event->button() != Qt::LeftButton)
        return;
    m_dragOffset = QPoint();
    if (m_rubberBand)
        m_rubberBand->hide();
    m_edgeMask = 0;
    // Set only by a move, so a click on an edge without dragging leaves the size alone.
    if (m_resizing) {
        // The fixed size comes first because setGeometry is held within the minimum and maximum
        // size, which still have the old values.
        m_window->setFixedHeight(m_targetGeometry.height());
        m_window->setFixedWidth(m_targetGeometry.width());
        m_window->setGeometry(m_targetGeometry);
    }
}

bool FramelessWindowFrame::isTitleDoubleClick(QMouseEvent *event, int titleHeight) const
{
    return FramelessGeometry::inDoubleClickBand(event->pos(), event->buttons(), m_window->width(),
                                                titleHeight);
}

bool FramelessWindowFrame::toggleMaximised()
{
    if (!m_maximised) {
        m_maximised = true;
        // Saved before the size changes, as restoring depends on it.
        m_normalGeometry = m_window->frameGeometry();
        QScreen *screen = m_window->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect frame = m_geometry.maximised(screen ? screen->availableGeometry() : QRect());
        m_window->setFixedHeight(frame.height());
        m_window->setFixedWidth(frame.width());
        m_window->setGeometry(frame);
    } else {
        m_maximised = false;
        // The maximised size is still fixed, so it has to be replaced before setGeometry can
        // shrink the window.
        m_window->setFixedHeight(m_normalGeometry.height());
        m_window->setFixedWidth(m_normalGeometry.width());
        m_window->setGeometry(m_normalGeometry);
    }
    return m_maximised;
}
