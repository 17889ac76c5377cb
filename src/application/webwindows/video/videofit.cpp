/*
 * Shrinks a video to the work area by whichever side overflows more, then derives window size and
 * position from the result.
 */
#include "video/videofit.h"

#include <utility>

namespace {

int scaledBy(double factor, int value)
{
    return factor == 1.0 ? value : int(value * factor);
}

} // namespace

VideoFit::Result VideoFit::fit(const QSize &video, int quarterTurns, const QRect &available,
                               int titleBar, double scaleFactor)
{
    const double availW = available.width() - scaledBy(scaleFactor, 20);
    const double availH = available.height() - titleBar - scaledBy(scaleFactor, 60);
    double w = video.width();
    double h = video.height();
    if (quarterTurns % 2 != 0)
        std::swap(w, h);
    if (w > 0 && h > 0 && availW > 0 && availH > 0 && (w / availW > 1.0 || h / availH > 1.0)) {
        // A 1920x1080 video, factor 1, work area 1000x800 and title bar 30 leave 980x710. Width
        // overflows more (1.96 against 1.52), so the area becomes 980x551, the window 980x601 and
        // the position (10, 79).
        if (w / availW > h / availH) {
            h = availW * h / w;
            w = availW;
        } else {
            w = w * availH / h;
            h = availH;
        }
    }

    Result result;
    result.videoArea = QSize(int(w), int(h));
    result.window = QSize(int(w), int(scaledBy(scaleFactor, 50) + h));
    result.position = QPoint((available.width() - result.window.width()) / 2,
                             (available.height() - titleBar - result.window.height()
                              - scaledBy(scaleFactor, 10))
                                 / 2);
    return result;
}
