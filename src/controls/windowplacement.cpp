/*
 * Takes the main window and its screen, or else the primary screen, works out a centred position
 * and clamps it to that screen's available area before moving the window.
 */
#include "windowplacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

namespace {

QWidget *shownMainWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(kMainWindowName) && top->isVisible()
            && !top->isMinimized())
            return top;
    }
    return nullptr;
}

} // namespace

void centreOnMainWindow(QWidget *window)
{
    if (!window || window->isVisible())
        return;
    const QWidget *main = shownMainWindow();
    QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A window never sized yet takes its size hint when shown; centre that size.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    const QPoint centre = main ? main->frameGeometry().center() : area.center();
    QPoint at(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
    // The upper limit is the last x at which the window still fits: an area from 0 to 1919 and a
    // width of 800 give 1919 + 1 - 800 = 1120. qMax keeps that limit from falling below the left
    // edge, so a window wider than the area starts there.
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - size.width())));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - size.height())));
    window->move(at);
}

} // namespace WindowPlacement
