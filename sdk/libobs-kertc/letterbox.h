#pragma once

#include <cstdint>

// Where a picture of textureWidth x textureHeight is drawn to fit the display
// rectangle whole, centred along the axis it does not fill.
struct LetterboxPlacement
{
    bool fitted = false; // false: draw unscaled at the origin
    float scale = 1.0f;
    int x = 0;
    int y = 0;
};

LetterboxPlacement letterboxPlacement(uint32_t textureWidth, uint32_t textureHeight, int displayX,
                                      int displayY, int displayWidth, int displayHeight);
