/*
 * Chooses the first size and position of the main window, preferring remembered values and
 * otherwise centring it with corrections for a window too large for the screen.
 */
#include "rememberedplacement.h"

QSize RememberedPlacement::size(const QSize &remembered, const QRect &available, int smallest)
{
    // Each side is judged alone, and one equal to the available side already takes the default.
    int width = remembered.width() < available.width() ? remembered.width() : 890;
    int height = remembered.height() < available.height() ? remembered.height() : 620;
    if (width < smallest || height < smallest) {
        width = 890;
        height = 620;
    }
    return QSize(width, height);
}

RememberedPlacement::Result RememberedPlacement::place(const QSize &window, const QRect &available,
                                                       const Offline &offline, int margin)
{
    // Halves of the free room, counted from 0 rather than from the area's origin.
    const int cx = (available.width() - window.width()) / 2;
    const int cy = (available.height() - window.height()) / 2;
    const int lowestTop = available.bottom() - window.height();
    const int rightmostLeft = available.right() - window.width();

    Result result;
    if (!offline.position.isNull() && !offline.recentre) {
        result.position = offline.position;
        result.fixSize = offline.fixedWidth != 0;
    } else if (cx == 0) {
        // Integer division gives 0 for a free width of 1 or -1 as well.
        result.noCentreX = true;
        result.position = QPoint(rightmostLeft, 11);
    } else if (lowestTop < cy) {
        // Area 1920 x 1040 at the origin, window 1880 x 1100: cy is -30 and lowestTop -61, so the
        // top goes to the margin.
        result.position = QPoint(cx, lowestTop < 0 ? margin : lowestTop);
    } else if (rightmostLeft < cx) {
        result.position = QPoint(rightmostLeft < 0 ? margin : rightmostLeft, cy);
    } else {
        result.position = QPoint(cx, cy);
    }
    return result;
}
