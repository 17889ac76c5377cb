/*
 * Computes the canvas size, the cut-out rectangle and the text positions of a slanted watermark.
 * The canvas is made larger than the requested area to leave room for the rotation, then rows of
 * text pairs are laid out in rotated coordinates.
 */
#include "core/watermarklayout.h"

#include <QtMath>

namespace {

// 16 degrees with pi taken as 3.14, as the stored watermarks were drawn.
constexpr double kWatermarkAngle = 16 * 3.14 / 180;

} // namespace

WatermarkLayout WatermarkLayout::compute(const QSize &available, int productWidth, int nameWidth,
                                         int lineHeight)
{
    const double tanA = std::tan(kWatermarkAngle);
    const double sinA = std::sin(kWatermarkAngle);
    const int width = available.width();
    const int height = available.height();

    WatermarkLayout layout;
    const int canvasWidth = int(width / std::cos(kWatermarkAngle));
    const int canvasHeight = int(width * tanA + height);
    layout.canvasSize = QSize(canvasWidth, canvasHeight);
    // The offset plus a full canvas size would pass the right and bottom edges, hence the
    // intersection.
    layout.cut = QRect(int(canvasHeight * tanA * sinA) - 3, int(canvasWidth * sinA), canvasWidth,
                       canvasHeight)
                     .intersected(QRect(QPoint(0, 0), layout.canvasSize));
    if (canvasWidth <= 0 || canvasHeight <= 0)
        return layout;

    const int rowStep = qMax(1, lineHeight + 50);
    const int columnStep = productWidth + nameWidth + 200;
    // Dividing by less than columnStep gives extra pairs: for text widths 100 and 60, a 1080-wide
    // canvas gets 1080 / 270 = 4, not 1080 / 360 = 3.
    const int columnsPerRow = canvasWidth / qMax(1, productWidth + nameWidth + 110);
    const int rows = canvasHeight / rowStep;
    for (int row = 0; row < rows; ++row) {
        const int rowY = row * rowStep;
        const int y = int(canvasHeight * tanA + rowY);
        // In the rotated system, going down by rowY also moves right by rowY * sinA. Stepping back
        // rowY * tanA along the row cancels that, so rows start at the same canvas x.
        const double shift = rowY * tanA;
        double x = 0;
        for (int column = 0; column < columnsPerRow; ++column) {
            if (row % 2 == 1) {
                layout.items.append({ true, QPoint(int(x + 60 - shift), y) });
                layout.items.append({ false, QPoint(int(x + 60 + productWidth + 100 - shift), y) });
            } else {
                layout.items.append({ false, QPoint(int(x - shift), y) });
                layout.items.append({ true, QPoint(int(x + nameWidth + 100 - shift), y) });
            }
            x += columnStep;
        }
    }
    return layout;
}
