#include "windowplacementcheck.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace TestSupport {

namespace {

QString rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

QString placementFault(const QWidget *window, const QWidget *mainWindow)
{
    if (!window)
        return QStringLiteral("no window");
    const bool onMain = mainWindow && mainWindow->isVisible();
    const QScreen *screen = onMain ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QStringLiteral("no screen");
    const QRect area = screen->availableGeometry();
    const QRect placed = window->frameGeometry();
    if (!area.contains(placed))
        return QStringLiteral("%1 leaves the screen's area %2")
            .arg(rectText(placed), rectText(area));
    QPoint anchor = onMain ? mainWindow->frameGeometry().center() : area.center();
    // A window larger than the room around the anchor is pushed inside: its
    // centre may then move, but only as far as the area's edge requires.
    const auto expected = [](int anchorAt, int length, int low, int high) {
        return qBound(low, anchorAt - length / 2, qMax(low, high + 1 - length)) + length / 2;
    };
    anchor = QPoint(expected(anchor.x(), placed.width(), area.left(), area.right()),
                    expected(anchor.y(), placed.height(), area.top(), area.bottom()));
    // A few pixels of slack: rounding, and a window whose layout settles a
    // little after it was placed.
    if ((placed.topLeft() + QPoint(placed.width() / 2, placed.height() / 2) - anchor)
            .manhattanLength()
        > 6)
        return QStringLiteral("%1 is not centred on %2 (%3)")
            .arg(rectText(placed), onMain ? QStringLiteral("the main window")
                                          : QStringLiteral("the screen"),
                 rectText(onMain ? mainWindow->frameGeometry() : area));
    return QString();
}

} // namespace TestSupport
