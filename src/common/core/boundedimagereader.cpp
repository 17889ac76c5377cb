#include "core/boundedimagereader.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <climits>

namespace {

// What the headers tell of the picture a decode allocates.
struct DeclaredPicture
{
    enum Kind { NoPicture, UnknownSize, KnownSize };
    Kind kind = NoPicture;
    // The largest extent the decoder allocates, and the format it decodes to.
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
};

DeclaredPicture declaredUnknown()
{
    DeclaredPicture picture;
    picture.kind = DeclaredPicture::UnknownSize;
    return picture;
}

DeclaredPicture declaredKnown(const QSize &size, QImage::Format format)
{
    DeclaredPicture picture;
    picture.kind = size.isValid() && !size.isEmpty() ? DeclaredPicture::KnownSize
                                                     : DeclaredPicture::UnknownSize;
    picture.size = size;
    picture.format = format;
    return picture;
}

// Formats whose handler reports the size of the very picture it decodes
// (PNG too, whose depth is read apart).
bool sizeComesFromDecodedPicture(const QByteArray &format)
{
    static const QByteArray kFormats[] = { "jpeg", "jpg", "bmp", "dib",  "pbm", "pgm",  "ppm",
                                           "xbm",  "xpm", "tga", "wbmp", "tif", "tiff", "webp" };
    return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

// The deepest format the handler decodes to. Handlers are not asked: some
// answer with garbage for a picture they cannot read. PNG is read apart.
QImage::Format deepestDecodedFormat(const QByteArray &format)
{
    if (format == "tif" || format == "tiff")
        return QImage::Format_RGBA64;
    return QImage::Format_ARGB32;
}

// Reads from the picture's start. A device that can seek is put back where
// it was whatever is read, so that the reader's handler goes on as if
// nothing had been read; on one that cannot, only the first bytes are seen
// (peeked, not read).
class PictureBytes
{
public:
    explicit PictureBytes(QIODevice *device)
        : m_device(device)
        , m_start(device ? device->pos() : 0)
    { }
    ~PictureBytes()
    {
        if (usable() && !m_device->isSequential())
            m_device->seek(m_start);
    }
    PictureBytes(const PictureBytes &) = delete;
    PictureBytes &operator=(const PictureBytes &) = delete;

    bool usable() const { return m_device && m_device->isOpen() && m_device->isReadable(); }
    // Exactly `count` bytes at `offset` from the start, or false.
    bool readAt(qint64 offset, int count, QByteArray *bytes)
    {
        if (offset < 0)
            return false;
        if (m_device->isSequential()) {
            if (offset + count > kMaxPeekedBytes)
                return false;
            *bytes = m_device->peek(offset + count).mid(int(offset));
            return bytes->size() == count;
        }
        if (!m_device->seek(m_start + offset))
            return false;
        *bytes = m_device->read(count);
        return bytes->size() == count;
    }

private:
    static constexpr qint64 kMaxPeekedBytes = 64 * 1024;
    QIODevice *m_device;
    qint64 m_start;
};

quint16 littleEndian16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// A PNG's IHDR, at `offset`: its size, and 8 bytes a pixel for 16-bit
// samples (RGBA64 or Grayscale16 at most), else 4 (ARGB32 at most).
bool readPngHeader(PictureBytes &bytes, qint64 offset, QSize *size, QImage::Format *format)
{
    QByteArray header;
    if (!bytes.readAt(offset, 26, &header) || !header.startsWith("\x89PNG\r\n\x1a\n")
        || header.mid(12, 4) != "IHDR")
        return false;
    const quint32 width = qFromBigEndian<quint32>(header.constData() + 16);
    const quint32 height = qFromBigEndian<quint32>(header.constData() + 20);
    if (width > quint32(INT_MAX) || height > quint32(INT_MAX))
        return false;
    *size = QSize(int(width), int(height));
    *format = quint8(header.at(24)) == 16 ? QImage::Format_RGBA64 : QImage::Format_ARGB32;
    return true;
}

QSize largerOf(const QSize &a, const QSize &b)
{
    return QSize(qMax(a.width(), b.width()), qMax(a.height(), b.height()));
}

// ICO and CUR: the directory's sizes are only names. Each entry holds a PNG,
// decoded at whatever size its IHDR says, or a BMP, whose size the decoder
// takes from the directory or (for 0) from the BMP header. Every entry is
// looked at, so that the picture chosen to be read does not matter.
DeclaredPicture declaredIcon(QIODevice *device)
{
    // Qt's icon handler seeks to its entries: a stream is not read.
    PictureBytes bytes(device);
    QByteArray header;
    if (!bytes.usable() || device->isSequential() || !bytes.readAt(0, 6, &header))
        return declaredUnknown();
    const int count = littleEndian16(header, 4);
    QByteArray directory;
    if (count == 0 || !bytes.readAt(6, 16 * count, &directory))
        return declaredUnknown();
    QSize largest;
    QImage::Format format = QImage::Format_ARGB32;
    for (int i = 0; i < count; ++i) {
        const char *entry = directory.constData() + 16 * i;
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        QByteArray magic;
        if (!bytes.readAt(offset, 8, &magic))
            return declaredUnknown();
        QSize size;
        if (magic.startsWith("\x89PNG")) {
            QImage::Format pngFormat = QImage::Format_Invalid;
            if (!readPngHeader(bytes, offset, &size, &pngFormat))
                return declaredUnknown();
            if (pngFormat == QImage::Format_RGBA64)
                format = pngFormat;
        } else {
            QByteArray info;
            if (!bytes.readAt(offset, 12, &info))
                return declaredUnknown();
            const int width = quint8(entry[0])
                ? quint8(entry[0])
                : qAbs(qFromLittleEndian<qint32>(info.constData() + 4));
            const int height = quint8(entry[1])
                ? quint8(entry[1])
                : qAbs(qFromLittleEndian<qint32>(info.constData() + 8)) / 2;
            size = QSize(width, height);
        }
        largest = largerOf(largest, size);
    }
    return declaredKnown(largest, format);
}

// GIF: the decoder allocates the logical screen, or the first frame's extent
// where the screen is smaller or disbelieved; the larger of the two counts.
// The blocks before the first frame are walked to find it.
DeclaredPicture declaredGif(QIODevice *device)
{
    PictureBytes bytes(device);
    QByteArray header;
    if (!bytes.usable() || !bytes.readAt(0, 13, &header))
        return declaredUnknown();
    QSize extent(littleEndian16(header, 6), littleEndian16(header, 8));
    const quint8 flags = quint8(header.at(10));
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    QByteArray block;
    while (bytes.readAt(at, 1, &block)) {
        if (block.at(0) == ',') {
            QByteArray frame;
            if (!bytes.readAt(at + 1, 8, &frame))
                break;
            const QSize frameExtent(littleEndian16(frame, 0) + littleEndian16(frame, 4),
                                    littleEndian16(frame, 2) + littleEndian16(frame, 6));
            extent = largerOf(extent, frameExtent);
            break;
        }
        if (block.at(0) != '!')
            break;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        QByteArray length;
        while (bytes.readAt(at, 1, &length) && length.at(0) != 0)
            at += 1 + quint8(length.at(0));
        at += 1;
    }
    return declaredKnown(extent, QImage::Format_ARGB32);
}

// The format of the picture the reader decodes. A format given to a reader
// that may still detect another one only names a first guess: the content
// decides then.
QByteArray decodedFormatName(QImageReader *reader)
{
    QByteArray format = reader->format();
    // Detecting reads on a stream: there the reader's own answer stands.
    if (reader->autoDetectImageFormat() && reader->device()
        && !reader->device()->isSequential()) {
        const QByteArray detected = QImageReader::imageFormat(reader->device());
        if (!detected.isEmpty())
            format = detected;
    }
    return format.toLower();
}

DeclaredPicture declaredPicture(QImageReader *reader)
{
    if (!reader->canRead())
        return DeclaredPicture();
    const QByteArray format = decodedFormatName(reader);
    if (format == "ico" || format == "cur") {
        DeclaredPicture icon = declaredIcon(reader->device());
        // The directory's size as the handler reads it, in case it is larger.
        if (icon.kind == DeclaredPicture::KnownSize)
            icon.size = largerOf(icon.size, reader->size());
        return icon;
    }
    if (format == "gif") {
        DeclaredPicture gif = declaredGif(reader->device());
        if (gif.kind == DeclaredPicture::KnownSize)
            gif.size = largerOf(gif.size, reader->size());
        return gif;
    }
    if (format == "png") {
        QSize size;
        QImage::Format decoded = QImage::Format_Invalid;
        {
            PictureBytes bytes(reader->device());
            if (!bytes.usable() || !readPngHeader(bytes, 0, &size, &decoded))
                return declaredUnknown();
        }
        return declaredKnown(largerOf(size, reader->size()), decoded);
    }
    if (!sizeComesFromDecodedPicture(format))
        return declaredUnknown();
    return declaredKnown(reader->size(), deepestDecodedFormat(format));
}

bool declaredFits(const DeclaredPicture &picture)
{
    return picture.kind == DeclaredPicture::KnownSize
        && BoundedImageReader::fitsBounds(picture.size, picture.format);
}

} // namespace

qint64 BoundedImageReader::decodedBytes(const QSize &size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty() || format == QImage::Format_Invalid)
        return -1;
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    // Lines are padded to 32 bits, as QImage lays them out.
    const qint64 bytesPerLine = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

bool BoundedImageReader::fitsBounds(const QSize &size, QImage::Format format)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    if (size.width() > kMaxSide || size.height() > kMaxSide
        || qint64(size.width()) * size.height() > kMaxPixels)
        return false;
    const qint64 bytes = decodedBytes(size, format);
    return bytes >= 0 && bytes <= kMaxBytes;
}

bool BoundedImageReader::fitsBounds(QImageReader *reader)
{
    return declaredFits(declaredPicture(reader));
}

bool BoundedImageReader::fitsBounds(const QString &path)
{
    QImageReader reader(path);
    return fitsBounds(&reader);
}

qint64 BoundedImageReader::decodedBytes(const QString &path, const QByteArray &format)
{
    QImageReader reader(path, format);
    if (!format.isEmpty())
        reader.setAutoDetectImageFormat(false);
    const DeclaredPicture picture = declaredPicture(&reader);
    return declaredFits(picture) ? decodedBytes(picture.size, picture.format) : -1;
}

bool BoundedImageReader::isOversized(const QString &path)
{
    QImageReader reader(path);
    const DeclaredPicture picture = declaredPicture(&reader);
    return picture.kind == DeclaredPicture::KnownSize && !declaredFits(picture);
}

QImage BoundedImageReader::read(QImageReader *reader)
{
    if (!fitsBounds(reader))
        return QImage();
    return reader->read();
}

QImage BoundedImageReader::read(const QString &path, const QByteArray &format)
{
    QImageReader reader(path, format);
    if (!format.isEmpty())
        reader.setAutoDetectImageFormat(false);
    return read(&reader);
}

QPixmap BoundedImageReader::readPixmap(const QString &path)
{
    return QPixmap::fromImage(read(path));
}
