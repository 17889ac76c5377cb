#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the emoticon picker opens for a point a plug-in names: above the
// point unless that leaves the screen's top, and, when asked, pulled back
// left of the available area's right edge.
class PickerPlacement
{
public:
    static QPoint place(const QPoint &at, const QSize &picker, const QRect &available,
                        bool keepOnScreen);
};
