#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the video player window goes for a video of a given size: the video
// (turned by odd quarter turns) at its own size when it fits the work area
// less the margins, else shrunk keeping its aspect ratio; the control bar
// below it; the window centred on the work area.
class VideoFit
{
public:
    struct Result
    {
        QSize window;
        QSize videoArea;
        QPoint position;
    };

    // titleBar: the style's title-bar height; scaleFactor: the DPI factor
    // the margins are scaled by.
    static Result fit(const QSize &video, int quarterTurns, const QRect &available, int titleBar,
                      double scaleFactor);
};
