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

// An icon of one BMP entry whose directory names no size (0 x 0), so that
// the BMP header's width and height count.
QByteArray icoOfBmpBytes(qint32 width, qint32 height);
// A BMP of 32-bit pixels whose header declares width x height.
QByteArray bmpBytes(qint32 width, qint32 height);

// A tiled TIFF of 8-bit grey, width x height in tiles of tileWidth x
// tileHeight, uncompressed or deflated. Tiles of at most 64 KiB hold their
// pixels; larger ones a few bytes only.
QByteArray tiffBytes(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight,
                     bool deflated = false);

// A JPEG (as a writer makes it) with its last scan repeated `times` more times.
QByteArray jpegRepeatingLastScan(const QByteArray &jpeg, int times);
// The same JPEG with its frame declaring width x height.
QByteArray jpegDeclaring(const QByteArray &jpeg, quint16 width, quint16 height);

// A WebP whose bitstream header declares width x height, lossless (VP8L) or
// lossy (VP8), with no picture data behind it.
QByteArray webpBytes(int width, int height, bool lossless);

// A 1 x 1 GIF whose frame follows a comment of `subBlocks` sub-blocks of one
// byte each.
QByteArray gifWithCommentBytes(int subBlocks);

} // namespace PictureBomb
