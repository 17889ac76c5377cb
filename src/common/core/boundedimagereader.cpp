#include "core/boundedimagereader.h"

#include "core/picturebytes.h"

#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixelFormat>
#include <QPixmap>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <zlib.h>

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
    // JPEG's coefficients, a WebP's own planes).
    qint64 workingBytes = 0;
    // Refused whatever its size: the decoder's work is out of bounds (more
    // JPEG scans than an encoder writes), or the walk and the decoder could
    // read the file differently.
    bool refused = false;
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

DeclaredPicture declaredRefused(const QSize &size = QSize())
{
    DeclaredPicture picture = declaredKnown(size, QImage::Format_ARGB32);
    picture.kind = DeclaredPicture::KnownSize;
    picture.refused = true;
    return picture;
}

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

// What a decoder does with a picture besides its pixels, counted up to just
// past its bounds: what it keeps (counted as it holds it, inflated), and the
// blocks it walks (segments, chunks), empty ones too.
class DecoderCost
{
public:
    explicit DecoderCost(int maxBlocks)
        : m_maxBlocks(maxBlocks)
    { }
    ~DecoderCost()
    {
        if (m_inflating)
            inflateEnd(&m_stream);
    }
    DecoderCost(const DecoderCost &) = delete;
    DecoderCost &operator=(const DecoderCost &) = delete;

    bool exceeded() const
    {
        return m_bytes > BoundedImageReader::kMaxMetadataBytes || m_blocks > m_maxBlocks;
    }
    void add(qint64 bytes) { m_bytes += bytes; }
    void addBlock() { ++m_blocks; }

    // Counts what the zlib stream in [from, end) inflates to, as far as the
    // bound. A stream that breaks off counts what came before the break.
    void addInflated(PictureBytes &bytes, qint64 from, qint64 end)
    {
        if (exceeded() || !startStream())
            return;
        uchar out[16 * 1024];
        qint64 at = from;
        int result = Z_OK;
        while (result == Z_OK && at < end && !exceeded()) {
            qint64 length = 0;
            const uchar *run = bytes.run(at, &length);
            if (!run)
                break;
            length = qMin(length, end - at);
            m_stream.next_in = const_cast<uchar *>(run);
            m_stream.avail_in = uInt(length);
            do {
                m_stream.next_out = out;
                m_stream.avail_out = sizeof out;
                result = inflate(&m_stream, Z_NO_FLUSH);
                m_bytes += qint64(sizeof out - m_stream.avail_out);
            } while (result == Z_OK && m_stream.avail_out == 0 && !exceeded());
            at += length - m_stream.avail_in;
        }
    }

private:
    bool startStream()
    {
        if (m_inflating)
            return inflateReset(&m_stream) == Z_OK;
        std::memset(&m_stream, 0, sizeof m_stream);
        m_inflating = inflateInit(&m_stream) == Z_OK;
        return m_inflating;
    }

    qint64 m_bytes = 0;
    int m_blocks = 0;
    const int m_maxBlocks;
    z_stream m_stream;
    bool m_inflating = false;
};

// The offset of the first `value` in [from, end), or -1.
qint64 indexOfByte(PictureBytes &bytes, qint64 from, qint64 end, uchar value)
{
    qint64 at = from;
    while (at < end) {
        qint64 length = 0;
        const uchar *run = bytes.run(at, &length);
        if (!run)
            return -1;
        length = qMin(length, end - at);
        if (const void *found = std::memchr(run, value, size_t(length)))
            return at + (static_cast<const uchar *>(found) - run);
        at += length;
    }
    return -1;
}

// The offset just past the `count`-th zero byte from `from` in [from, end), or -1.
qint64 pastZeros(PictureBytes &bytes, qint64 from, qint64 end, int count)
{
    qint64 at = from;
    for (int i = 0; i < count && at >= 0; ++i) {
        at = indexOfByte(bytes, at, end, 0);
        if (at >= 0)
            ++at;
    }
    return at;
}

// Walks the chunks of the PNG at [start, end) (its signature first), each
// counted, and counts what the decoder keeps of them: texts, compressed ones
// inflated (zTXt; iTXt flagged compressed, after its keyword, language and
// translated keyword), the inflated colour profile (iCCP), suggested palettes
// (sPLT, at most ten bytes an entry of six) and EXIF. Other chunks are skipped
// by the decoder. A chunk cut off by the file's end counts what is there.
// False when the chunks cannot all be seen (a stream past its first bytes).
bool countPngMetadata(PictureBytes &bytes, qint64 start, qint64 end, DecoderCost *kept)
{
    qint64 at = start + 8;
    while (!kept->exceeded()) {
        if (end >= 0 && at + 8 > end)
            return true;
        kept->addBlock();
        const uchar *header = bytes.at(at, 8);
        if (!header)
            return !bytes.isSequential();
        const qint64 declared = qFromBigEndian<quint32>(header);
        char type[4];
        std::memcpy(type, header + 4, 4);
        const qint64 data = at + 8;
        const qint64 dataEnd = end >= 0 ? qMin(data + declared, end) : data + declared;
        if (bytes.isSequential() && !bytes.at(dataEnd - 1, 1) && declared > 0)
            return false;
        if (std::memcmp(type, "IEND", 4) == 0)
            return true;
        if (std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "eXIf", 4) == 0) {
            kept->add(dataEnd - data);
        } else if (std::memcmp(type, "sPLT", 4) == 0) {
            kept->add((dataEnd - data) * 2);
        } else if (std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0) {
            // A keyword or profile name, its end, the compression method.
            const qint64 text = pastZeros(bytes, data, dataEnd, 1);
            kept->add(dataEnd - data);
            if (text >= 0)
                kept->addInflated(bytes, text + 1, dataEnd);
        } else if (std::memcmp(type, "iTXt", 4) == 0) {
            kept->add(dataEnd - data);
            const qint64 flags = pastZeros(bytes, data, dataEnd, 1);
            const uchar *compressed = flags >= 0 ? bytes.at(flags, 1) : nullptr;
            if (compressed && *compressed && flags + 2 <= dataEnd) {
                const qint64 text = pastZeros(bytes, flags + 2, dataEnd, 2);
                if (text >= 0)
                    kept->addInflated(bytes, text, dataEnd);
            }
        }
        at = data + declared + 4;
    }
    return true;
}

DeclaredPicture declaredPng(QIODevice *device)
{
    PictureBytes bytes(device);
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    if (!bytes.usable() || !readPngHeader(bytes, 0, &size, &format))
        return declaredUnknown();
    DecoderCost kept(BoundedImageReader::kMaxChunks);
    if (!countPngMetadata(bytes, 0, bytes.size(), &kept))
        return declaredUnknown();
    if (kept.exceeded())
        return declaredRefused(size);
    return declaredKnown(size, format);
}

// ICO: the directory's sizes are only names. Each entry holds a PNG, decoded
// at whatever size its IHDR says, or a BMP, whose size the decoder takes from
// the directory or (for 0) from the BMP header. Every entry is looked at, so
// that the picture chosen to be read does not matter. Each entry's bytes lie
// apart from the directory's and the other entries', within the file: the
// decoder reads as many bytes as an entry names, and an entry's header read
// here is the one the decoder reads.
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
    if (count == 0)
        return declaredUnknown();
    if (count > BoundedImageReader::kMaxIconEntries)
        return declaredRefused();
    const qint64 directoryEnd = 6 + 16 * qint64(count);
    const uchar *directory = bytes.at(6, 16 * count);
    if (!directory)
        return declaredUnknown();
    // Copied: reading the entries moves the window.
    const QByteArray listed(reinterpret_cast<const char *>(directory), 16 * count);
    // An entry's bytes hold at least the 40 bytes of a BMP header, which is
    // more than is read of either kind here.
    constexpr qint64 kSmallestEntry = 40;
    QVector<QPair<qint64, qint64>> spans;
    for (int i = 0; i < count; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(listed.constData()) + 16 * i;
        const qint64 length = littleEndian32(entry + 8);
        const qint64 offset = littleEndian32(entry + 12);
        if (offset + length > bytes.size())
            return declaredUnknown();
        if (length < kSmallestEntry || offset < directoryEnd)
            return declaredRefused();
        spans.append({ offset, offset + length });
    }
    std::sort(spans.begin(), spans.end());
    for (int i = 1; i < spans.size(); ++i) {
        if (spans.at(i).first < spans.at(i - 1).second)
            return declaredRefused();
    }
    QSize largest;
    QImage::Format format = QImage::Format_ARGB32;
    DecoderCost kept(BoundedImageReader::kMaxChunks);
    for (int i = 0; i < count; ++i) {
        const auto *entry = reinterpret_cast<const uchar *>(listed.constData()) + 16 * i;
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
            // The entry's PNG is decoded as any other, texts and all.
            countPngMetadata(bytes, offset, offset + littleEndian32(entry + 8), &kept);
            if (kept.exceeded())
                return declaredRefused(largerOf(largest, size));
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

// BMP: a width of 0 or less, a height of 0 and a height whose magnitude no
// int holds are no picture's.
DeclaredPicture declaredBmp(QIODevice *device)
{
    PictureBytes bytes(device);
    // The information header follows the 14 bytes of the file header.
    const uchar *info = bytes.usable() ? bytes.at(14, 16) : nullptr;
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
// The blocks before the first frame are walked once to find it, as Qt's
// decoder walks them: it reads the first sub-block of a graphic control or
// application extension as the extension's own bytes, and the byte after it
// as the next sub-block's size even when that first sub-block is empty,
// where a walk by the format's rule ends the extension. Such an extension is
// refused, and so is a file whose first frame is not found.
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
            return declaredKnown(largerOf(extent, frameExtent), QImage::Format_ARGB32);
        }
        if (*block != '!')
            break;
        // An extension: its label, then sub-blocks up to an empty one.
        const uchar *label = bytes.at(at + 1, 2);
        if (!label)
            break;
        if (label[1] == 0 && (label[0] == 0xF9 || label[0] == 0xFF))
            return declaredRefused(extent);
        at += 2;
        const uchar *length = nullptr;
        while ((length = bytes.at(at, 1)) && *length != 0)
            at += 1 + *length;
        at += 1;
    }
    return declaredUnknown();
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
    DecoderCost kept(BoundedImageReader::kMaxJpegSegments);
    bool ended = false;
    qint64 at = 2;
    while ((at = nextJpegMarker(bytes, at)) >= 0) {
        kept.addBlock();
        if (kept.exceeded())
            return declaredRefused(size);
        const uchar code = bytes.at(at, 2)[1];
        if (code == 0xD9) {
            ended = true;
            break;
        }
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
        } else if (code == 0xFE || code == 0xE1 || code == 0xE2) {
            // Comments, EXIF and colour profiles are kept by the decoder.
            kept.add(length - 2);
            if (kept.exceeded())
                return declaredRefused(size);
        } else if (code == 0xDA) {
            if (!size.isValid())
                return declaredUnknown();
            const uchar *scan = bytes.at(at + 4, 1);
            if (scans == 0 && scan && *scan < components)
                firstScanPartial = true;
            if (++scans > BoundedImageReader::kMaxJpegScans)
                return declaredRefused(size);
        }
        at += 2 + length;
    }
    // A stream is seen as far as its first bytes: what lies past them is
    // not known to be bounded.
    if (!size.isValid() || size.isEmpty() || (bytes.isSequential() && !ended))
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

// Walks a WebP's chunks up to the end of its RIFF container or of the file,
// each counted: the decoder holds the file, copies its colour profile, EXIF
// and XMP besides, and its demuxer keeps a record of every chunk. False when
// its chunks cannot all be seen (a stream past its first bytes).
bool countWebpMetadata(PictureBytes &bytes, DecoderCost *kept)
{
    const qint64 riffEnd = 8 + qint64(littleEndian32(bytes.at(0, 12) + 4));
    const qint64 end = bytes.isSequential() ? riffEnd : qMin(riffEnd, bytes.size());
    qint64 at = 12;
    while (at + 8 <= end && !kept->exceeded()) {
        kept->addBlock();
        const uchar *chunk = bytes.at(at, 8);
        if (!chunk)
            return false;
        const qint64 length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "ICCP", 4) == 0 || std::memcmp(chunk, "EXIF", 4) == 0
            || std::memcmp(chunk, "XMP ", 4) == 0) {
            kept->add(qMin(length, end - at - 8));
        }
        at += 8 + length + (length & 1);
    }
    return true;
}

// WebP: the canvas from VP8X and the bitstream's own header. Besides the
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
    QSize bitstream;
    qint64 at = 12;
    for (int walked = 1; !bitstream.isValid(); ++walked) {
        if (walked > BoundedImageReader::kMaxChunks)
            return declaredRefused(canvas);
        const uchar *chunk = bytes.at(at, 8);
        if (!chunk)
            return declaredUnknown();
        const qint64 length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "VP8X", 4) == 0) {
            // The decoder reads an extended header only as the first chunk.
            if (at != 12)
                return declaredRefused(canvas);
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
            bitstream = QSize(littleEndian16(frame + 6) & 0x3FFF, littleEndian16(frame + 8) & 0x3FFF);
        } else if (std::memcmp(chunk, "VP8L", 4) == 0) {
            const uchar *frame = bytes.at(at + 8, 5);
            if (!frame || frame[0] != 0x2F)
                return declaredUnknown();
            const quint32 bits = littleEndian32(frame + 1);
            bitstream = QSize(int(bits & 0x3FFF) + 1, int((bits >> 14) & 0x3FFF) + 1);
            lossless = true;
        }
        at += 8 + length + (length & 1);
    }
    DecoderCost kept(BoundedImageReader::kMaxChunks);
    if (!countWebpMetadata(bytes, &kept))
        return declaredUnknown();
    if (kept.exceeded())
        return declaredRefused(canvas);
    // A still picture's bitstream may name another size than the extended
    // header's canvas: the larger counts.
    if (!animated)
        canvas = largerOf(canvas, bitstream);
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

// XPM: Qt's handler takes the text between the file's first two double
// quotes for its values (width, height, colours, characters a pixel) and
// reads them as sscanf does; they are read here the same way, from the first
// window of the file. Each colour's entry is parsed in turn, so the colours
// are bounded besides the size.
DeclaredPicture declaredXpm(QIODevice *device)
{
    // The values line is a few dozen bytes; one much longer is not read.
    constexpr qint64 kMaxValuesBytes = 256;
    PictureBytes bytes(device);
    qint64 length = 0;
    const uchar *text = bytes.usable() ? bytes.run(0, &length) : nullptr;
    if (!text)
        return declaredUnknown();
    const auto *open = static_cast<const uchar *>(std::memchr(text, '"', size_t(length)));
    if (!open)
        return declaredUnknown();
    const qint64 valuesAt = open - text + 1;
    const auto *close = static_cast<const uchar *>(
        std::memchr(open + 1, '"', size_t(qMin(length - valuesAt, kMaxValuesBytes + 1))));
    if (!close || close - open - 1 > kMaxValuesBytes)
        return declaredUnknown();
    const QByteArray values(reinterpret_cast<const char *>(open + 1), int(close - open - 1));
    int width = 0, height = 0, colours = 0, charactersPerPixel = 0;
    if (std::sscanf(values.constData(), "%d %d %d %d", &width, &height, &colours,
                    &charactersPerPixel)
            < 4
        || width <= 0 || height <= 0 || colours <= 0 || charactersPerPixel <= 0)
        return declaredUnknown();
    if (colours > BoundedImageReader::kMaxXpmColours)
        return declaredRefused(QSize(width, height));
    return declaredKnown(QSize(width, height), QImage::Format_ARGB32);
}

using Origin = BoundedImageReader::Origin;

// The format named by the first bytes among those read for `origin`, so that
// no handler of Qt's is asked; empty for any other content.
QByteArray formatOfContent(QIODevice *device, Origin origin)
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
    if (head.size() >= 6 && head.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ico";
    if (head.size() == 12 && head.startsWith("RIFF") && head.endsWith("WEBP"))
        return "webp";
    if (origin == BoundedImageReader::AddedByUser && head.startsWith("/* XPM"))
        return "xpm";
    return QByteArray();
}

DeclaredPicture declaredPicture(QIODevice *device, const QByteArray &format)
{
    if (format == "png")
        return declaredPng(device);
    if (format == "gif")
        return declaredGif(device);
    if (format == "jpeg")
        return declaredJpeg(device);
    if (format == "bmp")
        return declaredBmp(device);
    if (format == "ico")
        return declaredIcon(device);
    if (format == "webp")
        return declaredWebp(device);
    if (format == "xpm")
        return declaredXpm(device);
    return DeclaredPicture();
}

qint64 declaredBytes(const DeclaredPicture &picture)
{
    const qint64 decoded = BoundedImageReader::decodedBytes(picture.size, picture.format);
    return decoded < 0 ? -1 : decoded + picture.workingBytes;
}

bool declaredFits(const DeclaredPicture &picture)
{
    return picture.kind == DeclaredPicture::KnownSize && !picture.refused
        && BoundedImageReader::fitsBounds(picture.size, picture.format)
        && declaredBytes(picture) <= BoundedImageReader::kMaxBytes;
}

// Sets a reader not yet used to decode the format its device's first bytes
// name among those read for `origin`, and nothing else; empty, the reader
// untouched, when they name none. A format given to the reader, its
// detection and a file's suffix are set aside: each would ask handlers.
QByteArray settleFormat(QImageReader *reader, Origin origin)
{
    QIODevice *device = reader->device();
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly)))
        return QByteArray();
    const QByteArray format = formatOfContent(device, origin);
    if (format.isEmpty())
        return format;
    reader->setDecideFormatFromContent(false);
    reader->setAutoDetectImageFormat(false);
    reader->setFormat(format);
    return format;
}

// The reader's picture as its headers declare it, the reader settled.
DeclaredPicture declaredPicture(QImageReader *reader, Origin origin, QByteArray *format = nullptr)
{
    const QByteArray settled = settleFormat(reader, origin);
    if (format)
        *format = settled;
    return declaredPicture(reader->device(), settled);
}

// A reader of the file, settled on the format its content names.
class FileReader
{
public:
    FileReader(const QString &path, Origin origin)
        : m_file(path)
    {
        // No file: not even an attempt, which Qt reports on standard error.
        if (path.isEmpty() || !m_file.open(QIODevice::ReadOnly))
            return;
        m_reader.setDevice(&m_file);
        m_picture = declaredPicture(&m_reader, origin, &m_format);
    }
    QImageReader *reader() { return &m_reader; }
    const QByteArray &format() const { return m_format; }
    const DeclaredPicture &picture() const { return m_picture; }

private:
    QFile m_file;
    QImageReader m_reader;
    QByteArray m_format;
    DeclaredPicture m_picture;
};

// What a player holds of an animation's canvas: the picture it draws each
// frame on, the disposal buffer of what a frame covers, the frame it hands
// over and the pixmap made of that.
constexpr qint64 kPlayedCanvasCopies = 4;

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

QByteArray BoundedImageReader::formatOf(const QString &path, Origin origin)
{
    return FileReader(path, origin).format();
}

QByteArray BoundedImageReader::formatOf(QIODevice *device, Origin origin)
{
    return device && device->isOpen() ? formatOfContent(device, origin) : QByteArray();
}

bool BoundedImageReader::fitsBounds(QImageReader *reader, Origin origin)
{
    return declaredFits(declaredPicture(reader, origin));
}

bool BoundedImageReader::fitsBounds(const QString &path, Origin origin)
{
    return declaredFits(FileReader(path, origin).picture());
}

qint64 BoundedImageReader::decodedBytes(const QString &path, Origin origin)
{
    const DeclaredPicture picture = FileReader(path, origin).picture();
    return declaredFits(picture) ? declaredBytes(picture) : -1;
}

bool BoundedImageReader::isOversized(const QString &path, Origin origin)
{
    const DeclaredPicture picture = FileReader(path, origin).picture();
    return picture.kind == DeclaredPicture::KnownSize && !declaredFits(picture);
}

QByteArray BoundedImageReader::playableFormat(const QString &path, Origin origin)
{
    const FileReader file(path, origin);
    const DeclaredPicture &picture = file.picture();
    if ((file.format() != "gif" && file.format() != "webp") || !declaredFits(picture)
        || qint64(picture.size.width()) * picture.size.height() > kMaxAnimationPixels)
        return QByteArray();
    const qint64 played
        = decodedBytes(picture.size, QImage::Format_ARGB32) * kPlayedCanvasCopies
        + picture.workingBytes;
    return played <= kMaxBytes ? file.format() : QByteArray();
}

QImage BoundedImageReader::read(QImageReader *reader, Origin origin)
{
    if (!fitsBounds(reader, origin))
        return QImage();
    return reader->read();
}

QImage BoundedImageReader::read(const QString &path, const QByteArray &format, Origin origin)
{
    FileReader file(path, origin);
    const QByteArray expected = format.toLower() == "jpg" ? QByteArray("jpeg") : format.toLower();
    if (!declaredFits(file.picture()) || (!expected.isEmpty() && expected != file.format()))
        return QImage();
    return file.reader()->read();
}

QPixmap BoundedImageReader::readPixmap(const QString &path, Origin origin)
{
    return QPixmap::fromImage(read(path, QByteArray(), origin));
}
