/*
 * Joins the title bar's buttons and the window's mouse events to m_frame, which holds the drag and
 * maximise state. The buttons and the double-click end in the same slots, so both ways of
 * maximising update the button faces too. A close takes two passes: closeEvent turns the first one
 * down and signals, and slot_close lets the second through. setUpTitleBar has to run before the
 * title bar is used, since m_titleBar holds null pointers until then.
 */
#include "frameless/framelesspagewindow.h"

#include "cbaseformex.h"
#include "ciconbuttonex.h"
#include "cmacminmaxbutton.h"
#include "frameless/pagewindowtitlebar.h"

#include <QCloseEvent>
#include <QMouseEvent>

using namespace PageWindowTitleBar;

FramelessPageWindow::FramelessPageWindow(QWidget *parent)
    : QWidget(parent)
    , m_frame(this, kMinimumWidth, kMinimumHeight)
{ }

void FramelessPageWindow::setUpTitleBar(const TitleBar &titleBar)
{
    m_titleBar = titleBar;
    applyWindowKind(this);
    titleBar.background->setTitleHeight(kTitleBandHeight);

    titleBar.closeButton->setIconText(closeGlyph(), 12, 3);
    titleBar.closeButton->setToolTip(QObject::tr("close"));
    titleBar.minButton->setIconText(minGlyph(), 12, 2);
    titleBar.minButton->setToolTip(QObject::tr("min"));
    titleBar.maxButton->setCheckable(true);
    setMaxButtonFace(false);
    titleBar.macButtons->hide();
    // The size is fixed, so the window changes size only where the frame sets a new fixed size,
    // after an edge drag or on maximise and restore.
    setFixedHeight(kMinimumHeight);
    setFixedWidth(kMinimumWidth);

    connect(titleBar.minButton, &CIconButtonEx::clicked, this, &FramelessPageWindow::slot_min);
    connect(titleBar.maxButton, &CIconButtonEx::clicked, this, &FramelessPageWindow::slot_max);
    connect(titleBar.closeButton, &CIconButtonEx::clicked, this, &FramelessPageWindow::slot_close);
    // Queued, so slot_close runs from the event loop after closeEvent has returned, not from
    // inside it.
    connect(this, &FramelessPageWindow::signal_closeWidget, this, &FramelessPageWindow::slot_close,
            Qt::QueuedConnection);
    connect(titleBar.macButtons, &CMacMinMaxButton::closeClicked, this,
            &FramelessPageWindow::slot_close);
    connect(titleBar.macButtons, &CMacMinMaxButton::minClicked, this,
            &FramelessPageWindow::slot_min);
    connect(titleBar.macButtons, &CMacMinMaxButton::maxClicked, this,
            &FramelessPageWindow::slot_max);
}

// Updates the ordinary maximise button and the Mac-style set together, so both show the same state
// whichever is visible.
void FramelessPageWindow::setMaxButtonFace(bool maximised)
{
    const QString glyph = maximised ? restoreGlyph() : maxGlyph();
    m_titleBar.maxButton->setIconText(glyph, 12, 2);
    m_titleBar.maxButton->setToolTip(maximised ? QObject::tr("restore") : QObject::tr("max"));
    m_titleBar.macButtons->showButton(glyph, maximised ? 4 : 3);
}

int FramelessPageWindow::hitTestEdges(int x, int y) const
{
    return m_frame.hitTestEdges(x, y);
}

void FramelessPageWindow::setEdgeCursor(int mask)
{
    m_frame.setEdgeCursor(mask);
}

void FramelessPageWindow::slot_close()
{
    // Must be cleared before close(): with the guard still up, closeEvent would ignore the event
    // and queue this slot again, and the window would never close.
    m_closeGuard = false;
    close();
}

void FramelessPageWindow::slot_min()
{
    showMinimized();
}

void FramelessPageWindow::slot_max()
{
    // The face follows the state toggleMaximised returns, so no second copy of it is kept here.
    setMaxButtonFace(m_frame.toggleMaximised());
}

void FramelessPageWindow::slot_titleChanged(QString strTitle)
{
    setWindowTitle(strTitle.isEmpty() ? QObject::tr("embedBrowser") : strTitle);
}

void FramelessPageWindow::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_frame.press(event);
}

void FramelessPageWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    m_frame.release(event);
}

void FramelessPageWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (m_frame.isTitleDoubleClick(event, m_titleBar.titleWidget->height()))
        slot_max();
}

void FramelessPageWindow::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    // While maximised, the second argument turns edge detection off, so no resize cursor appears
    // at the window's border.
    m_frame.move(event, m_frame.isMaximised());
}

void FramelessPageWindow::closeEvent(QCloseEvent *event)
{
    // A close that did not come through slot_close is ignored here and completed by the queued
    // signal.
    if (m_closeGuard) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    QWidget::closeEvent(event);
}
