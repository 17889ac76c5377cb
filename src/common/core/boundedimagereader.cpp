#include "core/boundedimagereader.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// What the headers tell of the picture a decode allocates, and of the work
// its decoder does on the way.
struct DeclaredPicture
{
    enum Kind { NoPicture, UnknownSize, KnownSize };
    Kind kind = NoPicture;
    // The largest extent the decoder allocates, and the format it decodes to.
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    // What the decoder holds besides the picture it returns (a progressive
    // JPEG's coefficients, a WebP's own planes, a TIFF's tile buffer).
    qint64 workingBytes = 0;
    // The decoder's work itself is out of bounds: more JPEG scans than an
    // encoder writes, TIFF tiles larger than the picture.
    bool tooMuchWork = false;
};

DeclaredPicture declaredUnknown()
{
    DeclaredPicture picture;
    picture.kind = DeclaredPicture::UnknownSize;
    return picture;
}

DeclaredPicture declaredKnown(const QSize &size, QImage::Format format, qint64 workingBytes = 0)
{
    DeclaredPicture picture;
    picture.kind = size.isValid() && !size.isEmpty() ? DeclaredPicture::KnownSize
                                                     : DeclaredPicture::UnknownSize;
    picture.size = size;
    picture.format = format;
    picture.workingBytes = workingBytes;
    return picture;
}

DeclaredPicture declaredTooMuchWork(const QSize &size)
{
    DeclaredPicture picture = declaredKnown(size, QImage::Format_ARGB32);
    picture.kind = DeclaredPicture::KnownSize;
    picture.tooMuchWork = true;
    return picture;
}

// Formats whose handler reports the size of the very picture it decodes and
// needs little besides it.
bool sizeComesFromDecodedPicture(const QByteArray &format)
{
    static const QByteArray kFormats[] = { "pbm", "pgm", "ppm", "xbm", "xpm", "tga", "wbmp" };
    return std::find(std::begin(kFormats), std::end(kFormats), format) != std::end(kFormats);
}

// Reads from the picture's start through a window of bytes, so that walking
// many small blocks costs one read per window rather than one per block. A
// device that can seek is put back where it was whatever is read, so that the
// reader's handler goes on as if nothing had been read; on one that cannot,
// only the first bytes are seen (peeked, not read).
class PictureBytes
{
public:
    explicit PictureBytes(QIODevice *device)
        : m_device(device)
        , m_start(device ? device->pos() : 0)
    {
        // The first bytes are peeked, which leaves them in the device's
        // buffer for the decoder; only a walk past them seeks.
        if (usable())
            m_window = m_device->peek(isSequential() ? kMaxPeekedBytes : kFirstWindowBytes);
    }
    ~PictureBytes()
    {
        if (m_moved)
            m_device->seek(m_start);
    }
    PictureBytes(const PictureBytes &) = delete;
    PictureBytes &operator=(const PictureBytes &) = delete;

    bool usable() const { return m_device && m_device->isOpen() && m_device->isReadable(); }
    bool isSequential() const { return m_device->isSequential(); }
    // The bytes after the picture's start, -1 when a stream does not tell.
    qint64 size() const { return isSequential() ? -1 : m_device->size() - m_start; }

    // Exactly `count` bytes at `offset` from the start, or null when the
    // picture ends first. Valid until the next call.
    const uchar *at(qint64 offset, qint64 count)
    {
        if (offset < 0 || count < 0)
            return nullptr;
        const qint64 windowEnd = m_windowStart + m_window.size();
        if (offset < m_windowStart || offset + count > windowEnd) {
            if (isSequential() || !load(offset, count))
                return nullptr;
        }
        return reinterpret_cast<const uchar *>(m_window.constData()) + (offset - m_windowStart);
    }
    // The bytes from `offset` that one read brings in (at least one), or null
    // at the end.
    const uchar *run(qint64 offset, qint64 *length)
    {
        const uchar *first = at(offset, 1);
        if (first)
            *length = m_windowStart + m_window.size() - offset;
        return first;
    }

private:
    static constexpr qint64 kMaxPeekedBytes = 64 * 1024;
    static constexpr qint64 kFirstWindowBytes = 4 * 1024;
    static constexpr qint64 kWindowBytes = 64 * 1024;

    bool load(qint64 offset, qint64 count)
    {
        m_moved = true;
        if (!m_device->seek(m_start + offset))
            return false;
        m_window = m_device->read(qMax(count, kWindowBytes));
        m_windowStart = offset;
        return m_window.size() >= count;
    }

    QIODevice *m_device;
    qint64 m_start;
    QByteArray m_window;
    qint64 m_windowStart = 0;
    bool m_moved = false;
};

quint16 littleEndian16(const uchar *bytes)
{
    return qFromLittleEndian<quint16>(bytes);
}

quint32 littleEndian32(const uchar *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

quint16 bigEndian16(const uchar *bytes)
{
    return qFromBigEndian<quint16>(bytes);
}

// A signed 32-bit header value as a size: its magnitude, or -1 for one that
// no picture has (zero, or beyond what a side can be).
int sideOf(qint32 value)
{
    const qint64 magnitude = qAbs(qint64(value));
    return magnitude > 0 && magnitude <= INT_MAX ? int(magnitude) : -1;
}

qint64 roundedUp(qint64 value, qint64 multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// A PNG's IHDR, at `offset`: its size, and 8 bytes a pixel for 16-bit
// samples (RGBA64 or Grayscale16 at most), else 4 (ARGB32 at most).
bool readPngHeader(PictureBytes &bytes, qint64 offset, QSize *size, QImage::Format *format)
{
    const uchar *header = bytes.at(offset, 26);
    if (!header || std::memcmp(header, "\x89PNG\r\n\x1a\n", 8) != 0
        || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    const quint32 width = qFromBigEndian<quint32>(header + 16);
    const quint32 height = qFromBigEndian<quint32>(header + 20);
    if (width > quint32(INT_MAX) || height > quint32(INT_MAX))
        return false;
    *size = QSize(int(width), int(height));
    *format = header[24] == 16 ? QImage::Format_RGBA64 : QImage::Format_ARGB32;
    return true;
}

QSize largerOf(const QSize &a, const QSize &b)
{
    return QSize(qMax(a.width(), b.width()), qMax(a.height(), b.height()));
}

DeclaredPicture declaredPng(QIODevice *device)
{
    PictureBytes bytes(device);
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    if (!bytes.usable() || !readPngHeader(bytes, 0, &size, &format))
        return declaredUnknown();
    return declaredKnown(size, format);
}

// ICO and CUR: the directory's sizes are only names. Each entry holds a PNG,
// decoded at whatever size its IHDR says, or a BMP, whose size the decoder
// takes from the directory or (for 0) from the BMP header. Every entry is
// looked at, so that the picture chosen to be read does not matter.
DeclaredPicture declaredIcon(QIODevice *device)
{
    // Qt's icon handler seeks to its entries: a stream is not read.
    PictureBytes bytes(device);
    if (!bytes.usable() || bytes.isSequential())
        return declaredUnknown();
    const uchar *header = bytes.at(0, 6);
    if (!header)
        return declaredUnknown();
    const int count = littleEndian16(header + 4);
    if (count == 0 || !bytes.at(6, 16 * count))
        return declaredUnknown();
    QSize largest;
    QImage::Format format = QImage::Format_ARGB32;
    for (int i = 0; i < count; ++i) {
        // The directory is read again for each entry: the entry's own bytes
        // may have moved the window.
        const uchar *listed = bytes.at(6 + 16 * i, 16);
        if (!listed)
            return declaredUnknown();
        uchar entry[16];
        std::memcpy(entry, listed, 16);
        const qint64 offset = littleEndian32(entry + 12);
        const uchar *magic = bytes.at(offset, 8);
        if (!magic)
            return declaredUnknown();
        QSize size;
        if (std::memcmp(magic, "\x89PNG", 4) == 0) {
            QImage::Format pngFormat = QImage::Format_Invalid;
            if (!readPngHeader(bytes, offset, &size, &pngFormat))
                return declaredUnknown();
            if (pngFormat == QImage::Format_RGBA64)
                format = pngFormat;
        } else {
            const uchar *info = bytes.at(offset, 12);
            if (!info)
                return declaredUnknown();
            const int width = entry[0] ? entry[0] : sideOf(qint32(littleEndian32(info + 4)));
            const int height
                = entry[1] ? entry[1] : sideOf(qint32(littleEndian32(info + 8))) / 2;
            if (width <= 0 || height <= 0)
                return declaredUnknown();
            size = QSize(width, height);
        }
        largest = largerOf(largest, size);
    }
    return declaredKnown(largest, format);
}

// BMP, or a DIB without the file header: a width of 0 or less, a height of 0
// and a height whose magnitude no int holds are no picture's.
DeclaredPicture declaredBmp(QIODevice *device, bool withFileHeader)
{
    PictureBytes bytes(device);
    const qint64 infoAt = withFileHeader ? 14 : 0;
    const uchar *info = bytes.usable() ? bytes.at(infoAt, 16) : nullptr;
    if (!info)
        return declaredUnknown();
    qint32 width = 0;
    qint32 height = 0;
    if (littleEndian32(info) == 12) {
        width = qint16(littleEndian16(info + 4));
        height = qint16(littleEndian16(info + 6));
    } else {
        width = qint32(littleEndian32(info + 4));
        height = qint32(littleEndian32(info + 8));
    }
    if (width <= 0 || sideOf(height) < 0)
        return declaredUnknown();
    return declaredKnown(QSize(width, sideOf(height)), QImage::Format_ARGB32);
}

// GIF: the decoder allocates the logical screen, or the first frame's extent
// where the screen is smaller or disbelieved; the larger of the two counts.
// The blocks before the first frame are walked once to find it.
DeclaredPicture declaredGif(QIODevice *device)
{
    PictureBytes bytes(device);
    const uchar *header = bytes.usable() ? bytes.at(0, 13) : nullptr;
    if (!header)
        return declaredUnknown();
    QSize extent(littleEndian16(header + 6), littleEndian16(header + 8));
    const quint8 flags = header[10];
    qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    while (const uchar *block = bytes.at(at, 1)) {
        if (*block == ',') {
            const uchar *frame = bytes.at(at + 1, 8);
            if (!frame)
                break;
            const QSize frameExtent(littleEndian16(frame) + littleEndian16(frame + 4),
                                    littleEndian16(frame + 2) + littleEndian16(frame + 6));
            extent = largerOf(extent, frameExtent);
            break;
        }
        if (*block != '!')
            break;
        // An extension: its label, then sub-blocks up to an empty one.
        at += 2;
        const uchar *length = nullptr;
        while ((length = bytes.at(at, 1)) && *length != 0)
            at += 1 + *length;
        at += 1;
    }
    return declaredKnown(extent, QImage::Format_ARGB32);
}

// The offset of the next JPEG marker at or after `from` (entropy-coded data,
// its stuffed bytes and restart markers skipped), or -1 at the end.
qint64 nextJpegMarker(PictureBytes &bytes, qint64 from)
{
    qint64 at = from;
    for (;;) {
        qint64 length = 0;
        const uchar *run = bytes.run(at, &length);
        if (!run)
            return -1;
        const void *found = std::memchr(run, 0xFF, size_t(length));
        if (!found) {
            at += length;
            continue;
        }
        at += static_cast<const uchar *>(found) - run;
        const uchar *pair = bytes.at(at, 2);
        if (!pair)
            return -1;
        const uchar code = pair[1];
        if (code == 0xFF) {
            at += 1; // a fill byte before the marker
        } else if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
            at += 2;
        } else {
            return at;
        }
    }
}

bool isJpegFrameStart(uchar code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool isProgressiveJpeg(uchar code)
{
    return code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
}

// JPEG: the frame's size from its SOF, and every marker walked once. A
// progressive picture (or one whose first scan holds some of its components
// only) keeps the coefficients of the whole picture while its scans come in,
// 128 bytes for each 8 x 8 block of each component; and every scan is one
// more pass over them, so a picture with more scans than an encoder writes is
// refused.
DeclaredPicture declaredJpeg(QIODevice *device)
{
    constexpr int kMaxComponents = 10;
    PictureBytes bytes(device);
    const uchar *soi = bytes.usable() ? bytes.at(0, 2) : nullptr;
    if (!soi || soi[0] != 0xFF || soi[1] != 0xD8)
        return declaredUnknown();
    QSize size;
    bool progressive = false;
    int components = 0;
    int horizontal[kMaxComponents] = {};
    int vertical[kMaxComponents] = {};
    int scans = 0;
    bool firstScanPartial = false;
    qint64 at = 2;
    while ((at = nextJpegMarker(bytes, at)) >= 0) {
        const uchar code = bytes.at(at, 2)[1];
        if (code == 0xD9)
            break;
        if (code == 0x01 || code == 0xD8) {
            at += 2;
            continue;
        }
        const uchar *lengthBytes = bytes.at(at + 2, 2);
        if (!lengthBytes)
            break;
        const int length = bigEndian16(lengthBytes);
        if (length < 2)
            return declaredUnknown();
        if (isJpegFrameStart(code) && !size.isValid()) {
            const uchar *frame = bytes.at(at + 4, 6);
            if (!frame)
                return declaredUnknown();
            size = QSize(bigEndian16(frame + 3), bigEndian16(frame + 1));
            components = frame[5];
            progressive = isProgressiveJpeg(code);
            if (components < 1 || components > kMaxComponents)
                return declaredUnknown();
            const uchar *specs = bytes.at(at + 10, 3 * components);
            if (!specs)
                return declaredUnknown();
            for (int i = 0; i < components; ++i) {
                horizontal[i] = specs[3 * i + 1] >> 4;
                vertical[i] = specs[3 * i + 1] & 0x0F;
                if (horizontal[i] < 1 || horizontal[i] > 4 || vertical[i] < 1 || vertical[i] > 4)
                    return declaredUnknown();
            }
        } else if (code == 0xDA) {
            if (!size.isValid())
                return declaredUnknown();
            const uchar *scan = bytes.at(at + 4, 1);
            if (scans == 0 && scan && *scan < components)
                firstScanPartial = true;
            if (++scans > BoundedImageReader::kMaxJpegScans)
                return declaredTooMuchWork(size);
        }
        at += 2 + length;
    }
    if (!size.isValid() || size.isEmpty())
        return declaredUnknown();
    qint64 coefficients = 0;
    if (progressive || firstScanPartial) {
        const int maxHorizontal = *std::max_element(horizontal, horizontal + components);
        const int maxVertical = *std::max_element(vertical, vertical + components);
        for (int i = 0; i < components; ++i) {
            const qint64 columns = roundedUp(
                (qint64(size.width()) * horizontal[i] + maxHorizontal - 1) / maxHorizontal, 8) / 8;
            const qint64 rows = roundedUp(
                (qint64(size.height()) * vertical[i] + maxVertical - 1) / maxVertical, 8) / 8;
            coefficients += roundedUp(columns, horizontal[i]) * roundedUp(rows, vertical[i]) * 128;
        }
    }
    return declaredKnown(size, QImage::Format_ARGB32, coefficients);
}

// WebP: the canvas from VP8X or the bitstream's own header. Besides the
// picture, the decoder holds the file, a lossless picture's pixels once more,
// an alpha plane (and the plane its lossless coding decodes to); an animation
// also a frame apart from the canvas it is drawn on, which may be lossless.
DeclaredPicture declaredWebp(QIODevice *device)
{
    PictureBytes bytes(device);
    const uchar *riff = bytes.usable() ? bytes.at(0, 12) : nullptr;
    if (!riff || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WEBP", 4) != 0)
        return declaredUnknown();
    QSize canvas;
    bool animated = false;
    bool alpha = false;
    bool lossless = false;
    bool bitstreamFound = false;
    qint64 at = 12;
    while (!bitstreamFound) {
        const uchar *chunk = bytes.at(at, 8);
        if (!chunk)
            return declaredUnknown();
        const qint64 length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "VP8X", 4) == 0) {
            const uchar *extended = bytes.at(at + 8, 10);
            if (!extended)
                return declaredUnknown();
            animated = extended[0] & 0x02;
            alpha = extended[0] & 0x10;
            canvas = QSize(int((littleEndian32(extended + 4) & 0xFFFFFF) + 1),
                           int((littleEndian32(extended + 7) & 0xFFFFFF) + 1));
            if (animated)
                break;
        } else if (std::memcmp(chunk, "ALPH", 4) == 0) {
            alpha = true;
        } else if (std::memcmp(chunk, "VP8 ", 4) == 0) {
            const uchar *frame = bytes.at(at + 8, 10);
            if (!frame || frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A)
                return declaredUnknown();
            if (!canvas.isValid())
                canvas = QSize(littleEndian16(frame + 6) & 0x3FFF,
                               littleEndian16(frame + 8) & 0x3FFF);
            bitstreamFound = true;
        } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
            const uchar *frame = bytes.at(at + 8, 5);
            if (!frame || frame[0] != 0x2F)
                return declaredUnknown();
            const quint32 bits = littleEndian32(frame + 1);
            if (!canvas.isValid())
                canvas = QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
            lossless = true;
            bitstreamFound = true;
        }
        at += 8 + length + (length & 1);
    }
    if (!canvas.isValid() || canvas.isEmpty())
        return declaredUnknown();
    const qint64 pixels = qint64(canvas.width()) * canvas.height();
    qint64 working = qMax<qint64>(0, bytes.size());
    if (animated)
        working += pixels * (4 + 4);
    else
        working += pixels * ((lossless ? 4 : 0) + (alpha ? 2 : 0));
    return declaredKnown(canvas, QImage::Format_ARGB32, working);
}

// TIFF: the first directory, the one Qt decodes. Tiles larger than the
// picture (rounded to the 16 pixels tiles come in) are refused: the decoder
// allocates and inflates a whole tile whatever the picture's size. The tile's
// or strip's buffer counts besides the picture; 16-bit samples decode to 8
// bytes a pixel.
DeclaredPicture declaredTiff(QIODevice *device)
{
    PictureBytes bytes(device);
    const uchar *header = bytes.usable() ? bytes.at(0, 8) : nullptr;
    if (!header)
        return declaredUnknown();
    const bool little = std::memcmp(header, "II*\0", 4) == 0;
    if (!little && std::memcmp(header, "MM\0*", 4) != 0)
        return declaredUnknown();
    const auto read16 = [little](const uchar *at) {
        return little ? qFromLittleEndian<quint16>(at) : qFromBigEndian<quint16>(at);
    };
    const auto read32 = [little](const uchar *at) {
        return little ? qFromLittleEndian<quint32>(at) : qFromBigEndian<quint32>(at);
    };
    const qint64 directory = read32(header + 4);
    const uchar *countBytes = bytes.at(directory, 2);
    if (!countBytes)
        return declaredUnknown();
    const int count = read16(countBytes);
    const uchar *entries = bytes.at(directory + 2, 12 * qint64(count));
    if (!entries)
        return declaredUnknown();
    quint32 width = 0, height = 0, bitsPerSample = 1, samplesPerPixel = 1;
    quint32 rowsPerStrip = UINT_MAX, tileWidth = 0, tileHeight = 0, planar = 1;
    for (int i = 0; i < count; ++i) {
        const uchar *entry = entries + 12 * i;
        const quint16 tag = read16(entry);
        const quint16 type = read16(entry + 2);
        // The first value, held in the entry itself for SHORT and LONG.
        quint32 value = 0;
        if (type == 3)
            value = read16(entry + 8);
        else if (type == 4)
            value = read32(entry + 8);
        else
            continue;
        switch (tag) {
        case 256: width = value; break;
        case 257: height = value; break;
        case 258:
            // More samples than two SHORTs keep their sizes elsewhere.
            if (read32(entry + 4) > 2 && type == 3) {
                const uchar *first = bytes.at(read32(entry + 8), 2);
                if (!first)
                    return declaredUnknown();
                value = read16(first);
                entries = bytes.at(directory + 2, 12 * qint64(count));
                if (!entries)
                    return declaredUnknown();
            }
            bitsPerSample = value;
            break;
        case 277: samplesPerPixel = value; break;
        case 278: rowsPerStrip = value; break;
        case 284: planar = value; break;
        case 322: tileWidth = value; break;
        case 323: tileHeight = value; break;
        default: break;
        }
    }
    if (width == 0 || height == 0 || width > quint32(INT_MAX) || height > quint32(INT_MAX)
        || bitsPerSample == 0 || samplesPerPixel == 0)
        return declaredUnknown();
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    const QImage::Format format
        = bitsPerSample > 8 ? QImage::Format_RGBA64 : QImage::Format_ARGB32;
    const bool tiled = tileWidth != 0 || tileHeight != 0;
    if (tiled
        && (tileWidth == 0 || tileHeight == 0 || tileWidth > roundedUp(width, 16)
            || tileHeight > roundedUp(height, 16)))
        return declaredTooMuchWork(size);
    const qint64 blockWidth = tiled ? tileWidth : width;
    const qint64 blockHeight
        = tiled ? tileHeight : (rowsPerStrip == 0 ? height : qMin(rowsPerStrip, height));
    // A pixel's samples, in one block or in one plane each.
    const qint64 bytesPerPixel
        = (qint64(samplesPerPixel) * bitsPerSample + (planar == 2 ? 8 * samplesPerPixel : 7)) / 8;
    return declaredKnown(size, format, blockWidth * blockHeight * bytesPerPixel);
}

// The format named by the first bytes of the formats read here, so that the
// reader need not ask every handler; empty for any other.
QByteArray formatOfContent(QIODevice *device)
{
    const QByteArray head = device->peek(12);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return "tiff";
    if (head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WEBP"))
        return "webp";
    return QByteArray();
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
    // A file that is not there is no picture; asking the handlers about it
    // would only print Qt's warnings about a device that never opened.
    const auto *file = qobject_cast<const QFile *>(reader->device());
    if (file && !file->isOpen() && (file->fileName().isEmpty() || !file->exists()))
        return DeclaredPicture();
    if (!reader->canRead())
        return DeclaredPicture();
    const QByteArray format = decodedFormatName(reader);
    QIODevice *device = reader->device();
    if (format == "png")
        return declaredPng(device);
    if (format == "gif")
        return declaredGif(device);
    if (format == "jpeg" || format == "jpg")
        return declaredJpeg(device);
    if (format == "bmp" || format == "dib")
        return declaredBmp(device, format == "bmp");
    if (format == "tif" || format == "tiff")
        return declaredTiff(device);
    if (format == "webp")
        return declaredWebp(device);
    if (format == "ico" || format == "cur") {
        DeclaredPicture icon = declaredIcon(device);
        // The directory's size as the handler reads it, in case it is larger.
        if (icon.kind == DeclaredPicture::KnownSize)
            icon.size = largerOf(icon.size, reader->size());
        return icon;
    }
    if (!sizeComesFromDecodedPicture(format))
        return declaredUnknown();
    return declaredKnown(reader->size(), QImage::Format_ARGB32);
}

qint64 declaredBytes(const DeclaredPicture &picture)
{
    const qint64 decoded = BoundedImageReader::decodedBytes(picture.size, picture.format);
    return decoded < 0 ? -1 : decoded + picture.workingBytes;
}

bool declaredFits(const DeclaredPicture &picture)
{
    return picture.kind == DeclaredPicture::KnownSize && !picture.tooMuchWork
        && BoundedImageReader::fitsBounds(picture.size, picture.format)
        && declaredBytes(picture) <= BoundedImageReader::kMaxBytes;
}

// A reader of the file: under `format` when one is given, else under the
// format its first bytes name where they name one read here, so that nothing
// asks every handler in turn; any other content is left to Qt's detection.
class FileReader
{
public:
    FileReader(const QString &path, const QByteArray &format)
        : m_file(path)
    {
        if (path.isEmpty() || !m_file.open(QIODevice::ReadOnly))
            return;
        const QByteArray chosen = format.isEmpty() ? formatOfContent(&m_file) : format;
        m_reader.setDevice(&m_file);
        m_reader.setFormat(chosen);
        m_reader.setAutoDetectImageFormat(chosen.isEmpty());
    }
    QImageReader *reader() { return &m_reader; }

private:
    QFile m_file;
    QImageReader m_reader;
};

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
    FileReader file(path, QByteArray());
    return fitsBounds(file.reader());
}

qint64 BoundedImageReader::decodedBytes(const QString &path, const QByteArray &format)
{
    FileReader file(path, format);
    const DeclaredPicture picture = declaredPicture(file.reader());
    return declaredFits(picture) ? declaredBytes(picture) : -1;
}

bool BoundedImageReader::isOversized(const QString &path)
{
    FileReader file(path, QByteArray());
    const DeclaredPicture picture = declaredPicture(file.reader());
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
    FileReader file(path, format);
    return read(file.reader());
}

QPixmap BoundedImageReader::readPixmap(const QString &path)
{
    return QPixmap::fromImage(read(path));
}
