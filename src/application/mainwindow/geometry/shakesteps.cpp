/*
 * Cycles through 8 pixels up, 4 up and left, then the base itself.
 */
#include "shakesteps.h"

QPoint ShakeSteps::position(const QPoint &base, int count)
{
    if (count >= kTicks)
        return base;
    switch (count % 3) {
    case 1:
        return QPoint(base.x(), base.y() - 8);
    case 2:
        return QPoint(base.x() - 4, base.y() - 4);
    default:
        return base;
    }
}
