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

// A lossy WebP whose bitstream declares width x height, behind an unknown
// chunk and an extended header declaring 1 x 1: the decoder reads an
// extended header only as the first chunk.
QByteArray webpWithLateExtendedHeaderBytes(int width, int height);

// A 1 x 1 GIF whose frame follows a comment of `subBlocks` sub-blocks of one
// byte each.
QByteArray gifWithCommentBytes(int subBlocks);

// A GIF whose graphic control extension begins with an empty sub-block,
// followed by 44 bytes and a frame of width x height (logical screen 0 x 0).
// A walk that ends the extension at the empty sub-block takes the 44 bytes
// for a 1 x 1 frame; Qt's decoder reads the byte after it as one more block
// size, skips the 44 bytes and decodes the large frame.
QByteArray gifHidingFrameBytes(quint16 width, quint16 height);

// A GIF of `frames` one-pixel frames on a screenWidth x screenHeight screen,
// each to be restored to what was before it once shown, `delayHundredths`
// hundredths of a second apart.
QByteArray animatedGifBytes(quint16 screenWidth, quint16 screenHeight, int frames,
                            quint16 delayHundredths = 10);

// A TIFF of one strip giving ImageWidth and ImageLength twice, first `first`
// and then `second`, of 8-bit grey or RGB samples.
QByteArray tiffGivingSizeTwice(quint32 first, quint32 second, bool rgb);

// An XBM declaring width x height, with one byte of pixels.
QByteArray xbmBytes(int width, int height);

// A 1 x 1 XPM with `colours` entries in its colour table, three characters a
// pixel.
QByteArray xpmBytes(int colours);

// An icon of `entries` directory entries, all naming the same 16 x 16 PNG.
QByteArray icoOfSharedEntriesBytes(int entries);

// A 1 x 1 PNG of about `fileBytes` bytes of text chunks of `type`, "zTXt" or
// "iTXt" (flagged compressed), each under its own keyword and inflating to
// `inflatedBytes` of one letter (a deflated chunk takes about a thousandth).
QByteArray pngWithCompressedTextBytes(const char *type, qint64 fileBytes,
                                      int inflatedBytes = 7900000);

// A 1 x 1 PNG with `chunks` empty chunks of a kind no decoder knows after its
// picture data.
QByteArray pngWithEmptyChunks(int chunks);

// The JPEG with `segments` segments of marker 0xFF `marker` (0xFE a comment,
// 0xE1 EXIF or XMP, 0xE2 a colour profile, 0xE3 one no decoder keeps) of
// `dataBytes` bytes each (at most 65,533; 0 an empty one) after its start.
QByteArray jpegWithSegments(const QByteArray &jpeg, quint8 marker, int segments,
                            int dataBytes = 65533);

// A still lossy WebP of width x height (as a writer makes it) in an extended
// file with `copies` chunks of `type` ("ICCP", "EXIF", "XMP " or another) of
// `dataBytes` bytes each.
QByteArray webpWithChunk(int width, int height, const char *type, int dataBytes,
                         int copies = 1);

// An endless animated WebP of `frames` frames of width x height, each shown
// for `durationMs`.
QByteArray animatedWebpBytes(int width, int height, int frames, int durationMs);

} // namespace PictureBomb
