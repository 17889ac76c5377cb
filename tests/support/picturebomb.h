#pragma once

#include <QByteArray>
#include <QList>

// A PNG of a few hundred bytes whose header declares width x height pixels
// (8-bit grey): the size a whole decode would allocate, with the pixel data of
// its first row only. Readers that look at the header before decoding refuse
// it; one that decodes it whole allocates width x height bytes.
namespace PictureBomb {

QByteArray pngBytes(quint32 width, quint32 height);
// The same with `bitDepth` bits a sample and PNG colour type `colourType`
// (0 grey, 2 RGB, 4 grey and alpha, 6 RGBA).
QByteArray pngBytes(quint32 width, quint32 height, int bitDepth, int colourType);

// An icon (ICO) with one entry per picture, each entry's directory size
// claiming 16 x 16 whatever the picture holds.
QByteArray icoBytes(const QList<QByteArray> &entries);

// A GIF whose logical screen is screenWidth x screenHeight and whose one
// frame of frameWidth x frameHeight pixels holds a single colour.
QByteArray gifBytes(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth,
                    quint16 frameHeight);

} // namespace PictureBomb
