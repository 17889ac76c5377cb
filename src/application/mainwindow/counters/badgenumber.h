#pragma once

#include <QSize>
#include <QString>

// What an unread badge on the navigation bar shows for a count: the digits
// up to 99, the "many" glyph from 100 on, nothing for 0 or less.
class BadgeNumber
{
public:
    // The icon font's "many" glyph and its pixel size.
    static constexpr char16_t kManyGlyph = 0xE729;
    static constexpr int kManyGlyphPixels = 20;

    struct Look
    {
        bool shown = false;
        QString text; // the digits, or the glyph
        bool glyph = false;
        QSize size;   // in design pixels
    };

    static Look forCount(int count);
};
