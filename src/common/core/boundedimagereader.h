#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QImageReader;

// The one way a picture from outside (a pack entry, a download, a peer's head
// picture) is decoded. A few kilobytes of PNG or GIF can declare a picture of
// billions of pixels, which a whole decode would allocate. The size is read
// from the header first and a picture beyond the bounds is never decoded:
// each side at most kMaxSide pixels, at most kMaxPixels pixels (256 MiB once
// shown at 32 bits per pixel), and at most kMaxBytes for the decoded picture,
// its depth counted (a 16-bit PNG takes 8 bytes a pixel). (Qt 5.15 has no
// QImageReader::setAllocationLimit.)
//
// The size that counts is the one the decoder allocates, which a container's
// own header does not always tell: an ICO or CUR directory names a size while
// its entry holds a PNG of any size, and a GIF's decoder allocates its logical
// screen whatever size its first frame is said to have. Those headers are read
// here, every entry of an icon included. Formats whose decoded size cannot be
// known from a header (SVG, MNG, ICNS and any other plug-in) are not decoded,
// and neither is a picture whose header gives no size.
//
// The decoder's own work is bounded too, before it starts: what it holds
// besides the picture (a progressive JPEG's coefficients, a WebP's planes, a
// TIFF's tile or strip buffer) counts in the decoded bytes; a JPEG of more
// than kMaxJpegScans scans and a TIFF whose tiles are larger than the picture
// are refused. Headers are read through a window of bytes, so that a GIF's
// blocks are walked once in a few reads.
class BoundedImageReader
{
public:
    BoundedImageReader() = delete;

    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(8192) * 8192;
    static constexpr qint64 kMaxBytes = qint64(256) * 1024 * 1024;
    // Encoders write about ten scans for a progressive picture; each scan is
    // one more pass of the decoder over the whole picture.
    static constexpr int kMaxJpegScans = 64;

    // The bytes a picture of this size and format takes once decoded; -1 for
    // an empty size or an unknown format. (The path form below counts what the
    // decoder holds besides as well.)
    static qint64 decodedBytes(const QSize &size, QImage::Format format);
    static bool fitsBounds(const QSize &size, QImage::Format format = QImage::Format_ARGB32);
    // Whether the reader's picture declares a size within the bounds; the
    // reader is left able to read the picture.
    static bool fitsBounds(QImageReader *reader);
    // The same for a file, its format found from its content.
    static bool fitsBounds(const QString &path);

    // The bytes decoding the file's picture allocates, the picture and what
    // the decoder holds besides, read with `format`
    // (an empty one is found from the content): -1 when it is no picture, its
    // size cannot be known, or it lies beyond the bounds.
    static qint64 decodedBytes(const QString &path, const QByteArray &format = QByteArray());

    // True only for a picture whose header declares a size beyond the bounds:
    // a file that is no picture, or whose size is unknown, is not "oversized".
    static bool isOversized(const QString &path);

    // The decoded picture, or a null one when it cannot be read or declares a
    // size beyond the bounds. An empty format is found from the content.
    static QImage read(QImageReader *reader);
    static QImage read(const QString &path, const QByteArray &format = QByteArray());
    static QPixmap readPixmap(const QString &path);
};
