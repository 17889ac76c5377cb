// The frameless main window's own frame: dragging, edge resizing through a
// rubber band, maximising and restoring, the first placement, showing,
// shaking and the festival window that travels with it.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "core/commonfun.h"
#include "framehittest.h"
#include "geometry/rememberedplacement.h"
#include "geometry/resizerectangle.h"
#include "geometry/shakesteps.h"
#include "geometry/windowlimits.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "programmersday.h"
#include "core/myrubberband.h"
#include "settings/userconfig.h"
#include "tiplabel.h"
#include "tray/systemtraymanager.h"
#include "widgets/activitywidget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

// Gives the window the moving, sizing and maximising that a native frame would provide. Hovering
// sets m_nHitRegion and the cursor, a press records the offsets, and each move then either shifts
// the window or computes a new rectangle that the release applies. m_normalRect keeps the geometry
// that leaving the maximised state returns to, and m_bMaximized blocks dragging and resizing.
// Start-up placement, showing, shaking and the festival window build on the same position and
// size.
QRect CMainWindowNew::availableArea() const
{
    QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : QRect();
}

// The positions are mapped to this window's coordinates because pos comes from its own mouse
// events. The photo counts as navigation too, but with its own size.
bool CMainWindowNew::pressedOnNavigation(const QPoint &pos) const
{
    // Each button's place in the navigation bar, with the size of btnSetting.
    const QSize buttonSize = ui->btnSetting->size();
    for (const QWidget *button : { static_cast<QWidget *>(ui->btnMessage),
                                   static_cast<QWidget *>(ui->btnContact),
                                   static_cast<QWidget *>(ui->btnApplication),
                                   static_cast<QWidget *>(ui->btnDynamic),
                                   static_cast<QWidget *>(ui->btnCollect),
                                   static_cast<QWidget *>(ui->btnSetting) }) {
        const QPoint topLeft = button->mapTo(const_cast<CMainWindowNew *>(this), QPoint(0, 0));
        if (QRect(topLeft, buttonSize).contains(pos))
            return true;
    }
    const QPoint photo = ui->lblPhoto->mapTo(const_cast<CMainWindowNew *>(this), QPoint(0, 0));
    return QRect(photo, ui->lblPhoto->size()).contains(pos);
}

void CMainWindowNew::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
    // Clearing m_bPressed makes the moves that follow count as hovering, so a maximised window
    // cannot be dragged.
    if (event->button() != Qt::LeftButton || m_bMaximized) {
        m_bPressed = false;
        return;
    }
    // Dropping the region keeps a press on a button near the edge from starting a resize. The
    // press can still drag the window.
    if (pressedOnNavigation(event->pos()))
        m_nHitRegion = 0;
    m_bPressed = true;
    // The distance from the window's corner to the cursor, kept for the whole drag. With the
    // corner at (400, 250) and the cursor at (500, 300) it is (100, 50), so a move to (520, 300)
    // puts the corner at (420, 250).
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    if (m_pFestivalWindow)
        m_festivalOffset = m_pFestivalWindow->frameGeometry().topLeft() - frameGeometry().topLeft();
    m_bResizing = false;
    if (m_nHitRegion != 0 && cursor().shape() != Qt::ArrowCursor) {
        // Parented to the desktop widget, so the band takes global coordinates and can reach
        // beyond this window. It is created once and reused.
        if (!m_pRubberBand)
            m_pRubberBand = new MyRubberBand(QRubberBand::Rectangle, QApplication::desktop());
        m_pRubberBand->setGeometry(frameGeometry());
        m_pRubberBand->show();
    }
}

void CMainWindowNew::mouseMoveEvent(QMouseEvent *event)
{
    QMainWindow::mouseMoveEvent(event);
    if (!m_bPressed) {
        if (m_bMaximized) {
            m_nHitRegion = 0;
            setCursor(Qt::ArrowCursor);
            return;
        }
        // The region is worked out only while m_bPressed is false. A press uses the value the last
        // hover left, and it stays fixed during the drag.
        m_nHitRegion = FrameHitTest::region(event->pos(), rect(), CommonFun::scaleByDpi(5));
        setCursor(FrameHitTest::cursorFor(m_nHitRegion));
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;

    const QRect area = availableArea();
    if (m_nHitRegion == 0 || cursor().shape() == Qt::ArrowCursor) {
        m_bResizing = false;
        // A double-click can lead here: Qt's default double-click handler calls mousePressEvent,
        // which sets m_bPressed, and then the window is maximised with the button still down.
        if (m_bMaximized)
            return;
        QPoint target = event->globalPos() - m_dragOffset;
        // Keeps a strip of the window reachable at the bottom. With an area height of 1040 at a
        // scale of 1, a drag to y 1100 stops at 1030.
        const int lowest = area.height() - CommonFun::scaleByDpi(10);
        if (target.y() > lowest)
            target.setY(lowest);
        move(target);
        moveFestivalWindow(event->globalPos());
    } else {
        m_bResizing = true;
        ResizeRectangle::Limits limits;
        limits.minWidth = minimumWidth();
        limits.minHeight = CommonFun::scaleByDpi(620);
        // The limit grows with the left part. At a scale of 1 and an area 1920 wide, a left width
        // of 247 allows 1920 and one of 300 allows 1973.
        limits.maxWidth = area.width() + m_nLeftWidth - CommonFun::scaleByDpi(247);
        limits.available = area;
        // The window keeps its size until the release, so geometry() is the same starting
        // rectangle on every move and rounding does not add up.
        m_rubberTarget
            = ResizeRectangle::target(m_nHitRegion, event->globalPos(), geometry(), limits);
        if (!m_pRubberBand)
            m_pRubberBand = new MyRubberBand(QRubberBand::Rectangle, QApplication::desktop());
        m_pRubberBand->setGeometry(m_rubberTarget.normalized());
    }
    MainEventProcess::broadcastEvent5069();
}

// Adds the distance recorded at the press to the window's dragged corner, so it is meaningful only
// during a drag that mousePressEvent began.
void CMainWindowNew::moveFestivalWindow(const QPoint &cursor)
{
    if (!m_pFestivalWindow)
        return;
    m_pFestivalWindow->move(cursor - m_dragOffset + m_festivalOffset);
    m_pFestivalWindow->updateParentOffset();
}

void CMainWindowNew::mouseReleaseEvent(QMouseEvent *event)
{
    QMainWindow::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_bPressed)
        return;
    if (m_pRubberBand)
        m_pRubberBand->hide();
    // A window dropped above the available area is pulled back to one scaled pixel over its top
    // edge.
    const int top = availableArea().top() - CommonFun::scaleByDpi(1);
    if (y() < top)
        move(x(), top);
    // Set only by a move, so clicking an edge without moving leaves the size alone. The new
    // rectangle also becomes the one to restore to.
    if (m_bResizing) {
        setGeometry(m_rubberTarget);
        m_normalRect = m_rubberTarget;
    }
    m_bPressed = false;
}

void CMainWindowNew::mouseDoubleClickEvent(QMouseEvent *event)
{
    QMainWindow::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    QWidget *hit = childAt(event->pos());
    // childAt() returns the innermost child, so a hit on something inside a button must count as
    // the button. With no child under the cursor this is false for each widget, and the
    // double-click maximises or restores.
    auto within = [hit](QWidget *widget) {
        return hit && (hit == widget || widget->isAncestorOf(hit));
    };
    if (within(ui->btnMessage)) {
        MainEventProcess::sendEvent4679();
        return;
    }
    for (QWidget *quiet : { static_cast<QWidget *>(ui->photoWidget),
                            static_cast<QWidget *>(ui->btnContact),
                            static_cast<QWidget *>(ui->btnApplication),
                            static_cast<QWidget *>(ui->btnDynamic),
                            static_cast<QWidget *>(ui->btnCollect),
                            static_cast<QWidget *>(ui->btnHistoyMessage),
                            static_cast<QWidget *>(ui->btnSetting) }) {
        if (within(quiet))
            return;
    }
    maxMainWindow();
    MainEventProcess::broadcastEvent4658();
}

void CMainWindowNew::leaveEvent(QEvent *event)
{
    QMainWindow::leaveEvent(event);
}

void CMainWindowNew::applyMaximisedGeometry(int screenNumber)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index with no screen behind it falls back to the primary screen, and with no screen at
    // all the geometry is left unchanged.
    QScreen *screen = screens.value(screenNumber, QGuiApplication::primaryScreen());
    if (!screen)
        return;
    bool fullScreenArea = false;
    const QRect area = screen->availableGeometry();
    const QRect whole = screen->geometry();
    const QRect target = WindowLimits::maximised(area, whole, &fullScreenArea);
    if (fullScreenArea) {
        MAINWINDOW_LOG(2) << "fun CMainWindowNew::maxMainWindow() showRect(H):" << area.height()
                          << "  screenRect(H):" << whole.height();
    }
    setGeometry(target);
}

// Toggles between the two states. Both branches end in the size signal, which embedded panels such
// as the favorites one listen to.
void CMainWindowNew::maxMainWindow()
{
    if (m_bMaximized) {
        m_bMaximized = false;
        m_nMaxScreen = -1;
        QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        // The saved rectangle is fitted to the screen the window is on now, which may differ from
        // the one it was saved on.
        m_normalRect = WindowLimits::restored(m_normalRect, screen->availableGeometry());
        setGeometry(m_normalRect);
    } else {
        m_bMaximized = true;
        // Must be saved before applyMaximisedGeometry replaces the geometry, or there would be
        // nothing to restore.
        m_normalRect = frameGeometry();
        QScreen *screen = QGuiApplication::screenAt(frameGeometry().center());
        // indexOf gives -1 for an unknown screen, which qMax turns into the first one.
        m_nMaxScreen = qMax(0, QGuiApplication::screens().indexOf(
                                   screen ? screen : QGuiApplication::primaryScreen()));
        applyMaximisedGeometry(m_nMaxScreen);
    }
    emit signal_notifyWindowsSize();
}

void CMainWindowNew::slot_showMax()
{
    maxMainWindow();
}

void CMainWindowNew::slot_showMini()
{
    showMinimized();
}

void CMainWindowNew::slot_hideByBtnClose()
{
    close();
}

void CMainWindowNew::slot_screenCountChanged(int newCount)
{
    if (!m_bMaximized)
        return;
    // m_nMaxScreen is not changed when the window falls back to screen 0. A window maximised on
    // screen 1 therefore moves to 0 when one screen is left and returns to 1 when the second comes
    // back.
    if (m_nMaxScreen == 1 && newCount == 2)
        applyMaximisedGeometry(1);
    if (m_bMaximized && newCount == 1)
        applyMaximisedGeometry(0);
}

// Only stores the values; setRememberedSize applies them. slot_IsConnected calls this with the
// current position and size when the connection drops.
void CMainWindowNew::rememberOfflineGeometry(const QPoint &position, int fixedWidth,
                                             int fixedHeight, bool recentre)
{
    m_rememberedPos = position;
    m_nRememberedWidth = fixedWidth;
    m_nRememberedHeight = fixedHeight;
    m_bRecentre = recentre;
}

void CMainWindowNew::setRememberedSize()
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::setRememberedSize()";
    const QRect area = availableArea();
    const QSize size = RememberedPlacement::size(UserConfig::getRectNewSize(), area,
                                                 CommonFun::scaleByDpi(5));
    m_normalRect = QRect(frameGeometry().topLeft(), size);
    // The size goes first because the placement below is computed from this->size().
    setGeometry(m_normalRect);

    RememberedPlacement::Offline offline;
    offline.position = m_rememberedPos;
    offline.fixedWidth = m_nRememberedWidth;
    offline.fixedHeight = m_nRememberedHeight;
    offline.recentre = m_bRecentre;
    const RememberedPlacement::Result placed
        = RememberedPlacement::place(this->size(), area, offline, CommonFun::scaleByDpi(10));
    if (placed.noCentreX)
        MAINWINDOW_LOG(4) << "pointx is null";
    move(placed.position);
    if (placed.fixSize)
        setFixedSize(m_nRememberedWidth, m_nRememberedHeight);
    placeTips();
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::setRememberedSize()";
}

// Positions are measured from the right edge of the central widget, so each resize must run this
// again. The null checks let it run while a tip does not exist.
void CMainWindowNew::placeTips()
{
    const int width = ui->centralWidget->width();
    if (m_pSkinTipDot && !m_bSkinWidgetOpened) {
        m_pSkinTipDot->move(width - CommonFun::scaleByDpi(100), CommonFun::scaleByDpi(10));
        m_pSkinTipDot->show();
    }
    if (m_pSkinTipLabel) {
        m_pSkinTipLabel->move(width - CommonFun::scaleByDpi(128), CommonFun::scaleByDpi(26));
        m_pSkinTipLabel->show();
    }
    // The activity tip points at the activity entry; without one it has
    // nothing to point at.
    if (m_pActivityTipLabel && m_pActivityWidget) {
        m_pActivityTipLabel->move(width - CommonFun::scaleByDpi(145),
                                  m_pActivityWidget->y() + m_pActivityWidget->height());
        m_pActivityTipLabel->show();
    }
}

void CMainWindowNew::resizeEvent(QResizeEvent *event)
{
    placeTips();
    if (m_pActivityWidget)
        m_pActivityWidget->reanchor(this);
    if (m_pFestivalWindow)
        m_pFestivalWindow->followParent(this);
    QMainWindow::resizeEvent(event);
}

void CMainWindowNew::slot_showMainWindow()
{
    const int top = -CommonFun::scaleByDpi(1);
    if (y() < top)
        move(x(), top);
    if (isHidden()) {
        if (y() < top)
            move(x(), top);
        show();
    }
    if (isMinimized() || windowState() == Qt::WindowMinimized) {
        SystemTrayManager::instance()->showUnreadBox();
        showNormal();
        // Checked again after showing, since restoring can bring back a position above the screen.
        if (y() < top)
            move(x(), top);
    }
    setMinimumHeight(620);
    // Depends on the current left width, so it is set anew each time the window is shown.
    setMinimumWidth(WindowLimits::minimumWidth(m_nLeftWidth));
    activateWindow();
}

void CMainWindowNew::shakeWindow()
{
    if (!isVisible())
        setVisible(true);
    m_nShakeCount = 0;
    m_shakeBase = pos();
    // One timer serves every shake, so its timeout is connected once; start() on a running timer
    // restarts it.
    if (!m_pShakeTimer) {
        m_pShakeTimer = new QTimer(this);
        connect(m_pShakeTimer, &QTimer::timeout, this, &CMainWindowNew::slot_shakeTimeout);
    }
    m_pShakeTimer->start(50);
}

void CMainWindowNew::slot_shakeTimeout()
{
    ++m_nShakeCount;
    // Each tick makes two moves: with the base at (100, 100), first to (104, 96), then to the
    // position ShakeSteps gives for this count.
    move(m_shakeBase + QPoint(4, -4));
    move(ShakeSteps::position(m_shakeBase, m_nShakeCount));
    if (m_nShakeCount >= ShakeSteps::kTicks)
        m_pShakeTimer->stop();
}

void CMainWindowNew::slot_showFestivalIcon(QString strTitle, QString strFestivalUrl,
                                           const QString &strIcon)
{
    // Only one festival window is made: later calls are ignored while m_pFestivalWindow is set.
    if (strFestivalUrl.isEmpty() || strIcon.isEmpty() || m_pFestivalWindow)
        return;
    m_pFestivalWindow = new ProgrammersDay(strTitle, strFestivalUrl, strIcon, this);
    m_pFestivalWindow->showWithParent();
    const int margin = CommonFun::scaleByDpi(50);
    // Places it inside the bottom right corner. For a 1000 x 700 window at (100, 100) and an 80 x
    // 80 icon at a scale of 1, that is (970, 670). The parent offset is updated after the move so
    // that it matches this place.
    m_pFestivalWindow->move(x() + width() - m_pFestivalWindow->width() - margin,
                            y() + height() - m_pFestivalWindow->height() - margin);
    m_pFestivalWindow->updateParentOffset();
    connect(m_pFestivalWindow, &ProgrammersDay::signal_clickActivityWidget, this,
            &CMainWindowNew::slot_openProgramers);
}
