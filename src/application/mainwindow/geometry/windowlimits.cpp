/*
 * Derives the window's widths and rectangles from design sizes scaled to the screen's DPI.
 */
#include "windowlimits.h"

#include "core/commonfun.h"

#include <QtGlobal>

int WindowLimits::leftWidth(int setting)
{
    const int least = CommonFun::scaleByDpi(247);
    // A setting above the range falls back to the least width, not the greatest: unscaled, 400
    // gives 247.
    if (setting < least || setting > CommonFun::scaleByDpi(320))
        return least;
    return setting;
}

int WindowLimits::minimumWidth(int leftWidth)
{
    // The part beside the list keeps its 643 design pixels: unscaled, a list of 300 needs 943.
    return leftWidth + CommonFun::scaleByDpi(890) - CommonFun::scaleByDpi(247);
}

QRect WindowLimits::maximised(const QRect &available, const QRect &screen, bool *fullScreenArea)
{
    const int edge = CommonFun::scaleByDpi(CommonFun::scaleByDpi(1));
    const bool covers = available.contains(screen);
    if (fullScreenArea)
        *fullScreenArea = covers;
    if (covers) {
        return QRect(available.x() - edge, available.y() - edge, screen.width(),
                     screen.height() - CommonFun::scaleByDpi(40));
    }
    return QRect(available.x() - edge, available.y() - edge, available.width() + 2 * edge,
                 available.height() + 2 * edge);
}

QRect WindowLimits::restored(const QRect &normal, const QRect &available)
{
    QRect rect = normal;
    // The minimum is applied last and wins over a small screen: unscaled, an 800-wide area still
    // gives 890.
    rect.setWidth(qMax(qMin(rect.width(), available.width()), CommonFun::scaleByDpi(890)));
    rect.setHeight(qMax(qMin(rect.height(), available.height()), CommonFun::scaleByDpi(620)));
    if (rect.x() > available.right())
        rect.moveLeft(available.x());
    return rect;
}
