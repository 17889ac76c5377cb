/*
 * Scales a picture by one factor so that it fills the display rectangle along one axis and is
 * centred along the other.
 */
#include "letterbox.h"

#include <cstdlib>

LetterboxPlacement letterboxPlacement(uint32_t textureWidth, uint32_t textureHeight, int displayX,
                                      int displayY, int displayWidth, int displayHeight)
{
    LetterboxPlacement placement;
    // An unset rectangle or an empty picture keeps the unfitted default, which also avoids
    // dividing by zero below.
    if (displayWidth <= 0 || displayHeight <= 0 || textureWidth == 0 || textureHeight == 0)
        return placement;
    placement.fitted = true;
    // displayWidth / displayHeight <= textureWidth / textureHeight, without rounding.
    const bool wider
        = int64_t(displayWidth) * textureHeight <= int64_t(textureWidth) * displayHeight;
    // A 1280x720 picture in 640x480 at 0,0: 460800 <= 614400, so scale is 0.5, the height 360 and
    // y 60.
    if (wider) {
        placement.scale = float(displayWidth) / float(textureWidth);
        placement.x = displayX;
        placement.y
            = displayY + std::abs(int(float(textureHeight) * placement.scale) - displayHeight) / 2;
    } else {
        placement.scale = float(displayHeight) / float(textureHeight);
        placement.y = displayY;
        placement.x
            = displayX + std::abs(int(float(textureWidth) * placement.scale) - displayWidth) / 2;
    }
    return placement;
}
