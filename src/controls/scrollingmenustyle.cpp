/*
 * Answers a few menu queries with fixed values and hands all others to the base style.
 */
#include "scrollingmenustyle.h"

#include <QCommonStyle>

ScrollingMenuStyle::ScrollingMenuStyle()
    : QProxyStyle(new QCommonStyle)
{
}

int ScrollingMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                    const QWidget *widget) const
{
    if (metric == PM_MenuScrollerHeight)
        return 15;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ScrollingMenuStyle::styleHint(StyleHint hint, const QStyleOption *option,
                                  const QWidget *widget, QStyleHintReturn *returnData) const
{
    // A hint of 1 means yes for both.
    if (hint == SH_Menu_Scrollable || hint == SH_Menu_MouseTracking)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
