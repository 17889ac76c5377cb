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
// each side at most kMaxSide pixels, and at most kMaxPixels pixels in all
// (256 MiB at 32 bits per pixel). A picture whose header gives no size is
// refused as well. (Qt 5.15 has no QImageReader::setAllocationLimit.)
class BoundedImageReader
{
public:
    BoundedImageReader() = delete;

    static constexpr int kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(8192) * 8192;

    static bool fitsBounds(const QSize &size);
    // Whether the reader's picture declares a size within the bounds; the
    // reader is left able to read the picture.
    static bool fitsBounds(QImageReader *reader);
    // The same for a file, its format found from its content.
    static bool fitsBounds(const QString &path);

    // True only for a picture whose header declares a size beyond the bounds:
    // a file that is no picture, or whose size is unknown, is not "oversized".
    static bool isOversized(const QString &path);

    // The decoded picture, or a null one when it cannot be read or declares a
    // size beyond the bounds. An empty format is found from the content.
    static QImage read(QImageReader *reader);
    static QImage read(const QString &path, const QByteArray &format = QByteArray());
    static QPixmap readPixmap(const QString &path);
};
