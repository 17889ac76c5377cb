#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where and how large the main window shows first: from the size remembered
// in the settings and the offline position remembered while it ran.
class RememberedPlacement
{
public:
    struct Offline
    {
        QPoint position;      // (0, 0): none
        int fixedWidth = 0;   // 0: none
        int fixedHeight = 0;
        bool recentre = false;
    };

    struct Result
    {
        QPoint position;
        bool fixSize = false;    // fix the window at the offline size
        bool noCentreX = false;  // the centre's x was 0 ("pointx is null")
    };

    // The remembered size when it fits the available area, else 890 x 620
    // (design pixels, not scaled); `smallest` is the least usable side.
    static QSize size(const QSize &remembered, const QRect &available, int smallest);
    // `margin` is the scaled 10 pixels used when a corner would leave the screen.
    static Result place(const QSize &window, const QRect &available, const Offline &offline,
                        int margin);
};
