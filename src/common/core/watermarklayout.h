#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Where the chat watermark's texts go. The texts are drawn on a canvas
// rotated by -16 degrees, row after row, the product text and the name text
// side by side (their order swapped on every other row); the picture is then
// cut out of the canvas. A pure function of the available screen area and the
// texts' metrics, so the geometry can be checked without painting.
struct WatermarkLayout
{
    struct Item
    {
        bool productText = false; // else the name text
        QPoint baseline; // in the rotated painter's coordinates
    };

    QSize canvasSize;
    QRect cut; // limited to the canvas
    QVector<Item> items;

    static WatermarkLayout compute(const QSize &available, int productWidth, int nameWidth,
                                   int lineHeight);
};
