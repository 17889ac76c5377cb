/*
 * Builds small image files whose headers declare more than their data holds, or which repeat,
 * misplace or hide parts that a decoder has to walk through. Helpers write integers in a fixed
 * width and byte order and wrap data as PNG or WebP chunks; the builders join these pieces in the
 * order the format lays them out. The JPEG functions edit a picture passed in, and the last WebP
 * ones wrap a picture encoded by Qt. Where a size or offset is a literal, it must change together
 * with the bytes it counts.
 */
#include "picturebomb.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace {

// The CRC-32 that PNG uses, low bit first. The term 0u - (crc & 1u) is all ones when the low bit
// is set and zero otherwise, so the polynomial is applied without a branch.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The length counts the data alone, while the checksum covers type and data. An empty chunk is
// therefore 4 + 4 + 4 = 12 bytes, which the functions that cut off or reinsert IEND rely on.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32Of(typed));
}

} // namespace

namespace PictureBomb {

QByteArray pngBytes(quint32 width, quint32 height)
{
    return pngBytes(width, height, 8, 0);
}

QByteArray pngBytes(quint32 width, quint32 height, int bitDepth, int colourType)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += char(bitDepth);
    header += char(colourType);
    header += QByteArray(3, '\0'); // deflate, adaptive filters, no interlace
    const int samples = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    // Rounds the bits of a row up to whole bytes: 3 grey pixels of 1 bit give (3 + 7) / 8 = 1. The
    // product is taken in 64 bits because a wide row can have more bits than 32 bits hold.
    const int rowBytes = int((qint64(width) * samples * bitDepth + 7) / 8);
    // One row: its filter byte and zero pixels. qCompress puts the length
    // before the zlib stream.
    const QByteArray firstRow = qCompress(QByteArray(rowBytes + 1, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", firstRow)
        + chunk("IEND", QByteArray());
}

QByteArray icoBytes(const QList<QByteArray> &entries)
{
    QByteArray header("\0\0\1\0", 4);
    // The count is written as a low byte and a zero high byte, so the list may hold at most 255
    // pictures.
    header += char(entries.size());
    header += '\0';
    QByteArray data;
    // The directory is 6 bytes plus 16 for each entry. Two pictures of 100 bytes start at 6 + 32 =
    // 38 and at 138, as data.size() is read before the picture is appended.
    const int dataStart = 6 + 16 * entries.size();
    for (const QByteArray &entry : entries) {
        header += QByteArray("\x10\x10\0\0\1\0\x20\0", 8); // 16 x 16, 32 bits
        header += littleEndian32(quint32(entry.size()));
        header += littleEndian32(quint32(dataStart + data.size()));
        data += entry;
    }
    return header + data;
}

// The picture data is the same for every frame size. Its bytes 0x44 0x01, read from the low bit up
// in threes, give 4 (clear), 0 (the colour) and 5 (end), so a larger frame runs out of data after
// one pixel.
QByteArray gifBytes(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth,
                    quint16 frameHeight)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(screenWidth) + littleEndian16(screenHeight);
    bytes += QByteArray("\x80\0\0", 3); // a global table of two colours
    bytes += QByteArray("\0\0\0\xff\xff\xff", 6);
    bytes += ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(frameWidth)
        + littleEndian16(frameHeight) + '\0';
    // Codes of 3 bits: clear, colour 0, end of data.
    bytes += QByteArray("\x02\x02\x44\x01\0", 5);
    return bytes + ';';
}

// The fields add up to the 40 bytes the first one declares: 12 + 4 + 24. A negative height, which
// in a BMP means rows from the top down, passes through the cast with its bits unchanged.
QByteArray bmpInfoHeader(qint32 width, qint32 height)
{
    QByteArray info = littleEndian32(40) + littleEndian32(quint32(width))
        + littleEndian32(quint32(height));
    info += littleEndian16(1) + littleEndian16(32); // one plane, 32 bits
    return info + QByteArray(24, '\0'); // no compression, sizes and colours unset
}

QByteArray icoOfBmpBytes(qint32 width, qint32 height)
{
    // The entry is 40 + 64 = 104 bytes however large the declared picture is. It has no "BM" file
    // header, since an icon stores a BMP from its info header on.
    const QByteArray entry = bmpInfoHeader(width, height) + QByteArray(64, '\x7f');
    QByteArray bytes("\0\0\1\0\1\0", 6);
    bytes += QByteArray("\0\0\0\0\1\0\x20\0", 8); // named 0 x 0, 32 bits
    bytes += littleEndian32(quint32(entry.size())) + littleEndian32(6 + 16);
    return bytes + entry;
}

QByteArray bmpBytes(qint32 width, qint32 height)
{
    const QByteArray pixels(64, '\x7f');
    const QByteArray info = bmpInfoHeader(width, height);
    QByteArray bytes("BM");
    // The file header takes 14 bytes, so the file size is 14 + 40 + 64 = 118 and the pixels start
    // at 54.
    bytes += littleEndian32(quint32(14 + info.size() + pixels.size())) + littleEndian32(0);
    bytes += littleEndian32(quint32(14 + info.size()));
    return bytes + info + pixels;
}

QByteArray tiffBytes(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight,
                     bool deflated)
{
    const quint64 tilePixels = quint64(tileWidth) * tileHeight;
    // Partial tiles at the right and bottom edges count as whole ones: a width of 100 in tiles of
    // 64 gives (100 + 63) / 64 = 2 columns. Neither tile side may be zero.
    const int tiles = int(((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight));
    QByteArray tile = tilePixels <= 65536 ? QByteArray(int(tilePixels), '\x40') : QByteArray(16, '\x40');
    if (deflated)
        tile = qCompress(tile, 9).mid(4);
    // Header, then the tiles, then their offsets and sizes, then the directory.
    QByteArray bytes("II*\0", 4);
    const quint32 dataStart = 8;
    // Every offset follows from the tile's stored length, so the tile must be final, deflated or
    // not, before this point. With 4 tiles of 16 bytes the offsets start at 8 + 64 = 72, the sizes
    // at 88 and the directory at 104.
    const quint32 offsetsAt = dataStart + quint32(tiles * tile.size());
    const quint32 countsAt = offsetsAt + 4 * quint32(tiles);
    const quint32 directoryAt = countsAt + 4 * quint32(tiles);
    bytes += littleEndian32(directoryAt);
    for (int i = 0; i < tiles; ++i)
        bytes += tile;
    for (int i = 0; i < tiles; ++i)
        bytes += littleEndian32(dataStart + quint32(i * tile.size()));
    for (int i = 0; i < tiles; ++i)
        bytes += littleEndian32(quint32(tile.size()));
    // A 16-bit value (type 3) belongs in the first two bytes of the value field. In little-endian
    // order a 32-bit write puts it there, so one function serves both types.
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return littleEndian16(tag) + littleEndian16(type) + littleEndian32(count)
            + littleEndian32(value);
    };
    // One offset or size is held in the entry itself.
    const quint32 offsets = tiles == 1 ? dataStart : offsetsAt;
    const quint32 counts = tiles == 1 ? quint32(tile.size()) : countsAt;
    // TIFF wants the entries in rising order of their tags, so a new one has to go in at its
    // place.
    const QList<QByteArray> entries = {
        entry(256, 4, 1, width),           entry(257, 4, 1, height),
        entry(258, 3, 1, 8),               entry(259, 3, 1, deflated ? 8 : 1),
        entry(262, 3, 1, 1),               entry(277, 3, 1, 1),
        entry(284, 3, 1, 1),               entry(322, 4, 1, tileWidth),
        entry(323, 4, 1, tileHeight),      entry(324, 4, quint32(tiles), offsets),
        entry(325, 4, quint32(tiles), counts),
    };
    bytes += littleEndian16(quint16(entries.size()));
    for (const QByteArray &one : entries)
        bytes += one;
    // A next-directory offset of zero ends the chain, leaving one picture in the file.
    return bytes + littleEndian32(0);
}

QByteArray jpegRepeatingLastScan(const QByteArray &jpeg, int times)
{
    const int lastScan = jpeg.lastIndexOf("\xff\xda");
    const int end = jpeg.lastIndexOf("\xff\xd9");
    // Without a scan, or with no end marker after it, the JPEG is returned as it came.
    if (lastScan < 0 || end < lastScan)
        return jpeg;
    // The slice runs from the scan's marker to the end marker, header and coded data together.
    // With a scan at 500 and the end at 700, three repeats insert 600 bytes before the end marker.
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    return jpeg.left(end) + scan.repeated(times) + jpeg.mid(end);
}

QByteArray jpegDeclaring(const QByteArray &jpeg, quint16 width, quint16 height)
{
    QByteArray bytes = jpeg;
    // Starts after the two-byte start marker and steps from segment to segment until the first
    // frame header. The bound keeps the four bytes written at offsets 5 to 8 inside the array. If
    // no frame header turns up, the copy is returned unchanged.
    for (int at = 2; at + 9 < bytes.size();) {
        const quint8 code = quint8(bytes.at(at + 1));
        if (code >= 0xc0 && code <= 0xc2) {
            // A frame header gives the height before the width, after the marker, the length and
            // one byte of precision.
            qToBigEndian(height, bytes.data() + at + 5);
            qToBigEndian(width, bytes.data() + at + 7);
            break;
        }
        // A segment's length counts its own two bytes but not the marker's, hence the 2: a length
        // of 16 at offset 2 leads to 20. Even a length of zero moves on, so the loop ends.
        at += 2 + qFromBigEndian<quint16>(bytes.constData() + at + 2);
    }
    return bytes;
}

QByteArray webpBytes(int width, int height, bool lossless)
{
    QByteArray frame;
    if (lossless) {
        // The 13 bytes are the signature, four of packed size and eight zeros. Each side is stored
        // less one in 14 bits, so it must lie between 1 and 16384; 16 x 16 becomes 15 | (15 <<
        // 14).
        frame = QByteArray("VP8L") + littleEndian32(13) + '\x2f'
            + littleEndian32(quint32(width - 1) | (quint32(height - 1) << 14));
        frame += QByteArray(8, '\0');
    } else {
        // The 18 bytes are six of frame tag and start code, two for each side and eight zeros.
        frame = QByteArray("VP8 ") + littleEndian32(18) + QByteArray("\x10\x02\x00\x9d\x01\x2a", 6)
            + littleEndian16(quint16(width)) + littleEndian16(quint16(height));
        frame += QByteArray(8, '\0');
    }
    // RIFF chunks begin at even offsets. The lossless chunk is 8 + 13 = 21 bytes and gets one byte
    // of padding, which its own size leaves out; the lossy one, 26 bytes, gets none.
    frame += QByteArray(frame.size() & 1, '\0');
    return "RIFF" + littleEndian32(quint32(4 + frame.size())) + "WEBP" + frame;
}

QByteArray webpWithLateExtendedHeaderBytes(int width, int height)
{
    const QByteArray simple = webpBytes(width, height, false);
    QByteArray chunks = QByteArray("ICCP") + littleEndian32(4) + QByteArray(4, '\0');
    chunks += QByteArray("VP8X") + littleEndian32(10) + QByteArray(10, '\0'); // 1 x 1
    // Drops the 12 bytes of RIFF, size and WEBP, so the bitstream chunk follows the other two
    // inside the new container.
    chunks += simple.mid(12);
    return "RIFF" + littleEndian32(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

QByteArray gifWithCommentBytes(int subBlocks)
{
    const QByteArray frame = gifBytes(1, 1, 1, 1);
    // The frame follows the header (13 bytes) and the two colours (6).
    QByteArray comment("!\xfe", 2);
    // Each sub-block is a length of 1 and one space, so 1000 of them add 2000 bytes. The zero
    // after them ends the comment, and with none it is an empty comment.
    comment += QByteArray("\x01\x20", 2).repeated(subBlocks);
    comment += '\0';
    return frame.left(19) + comment + frame.mid(19);
}

QByteArray gifHidingFrameBytes(quint16 width, quint16 height)
{
    QByteArray bytes("GIF89a");
    bytes += QByteArray(7, '\0'); // a 0 x 0 screen, no colour table
    bytes += QByteArray("!\xf9\0", 3);
    // 44 is ',' too: to a walk it begins a 1 x 1 frame.
    QByteArray hidden = ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(1)
        + littleEndian16(1) + '\0' + QByteArray("\x02\x02\x44\x01\0", 5);
    // Read as a length, the leading ',' asks for 44 more bytes. The frame written so far is 15
    // bytes with the ',', so 30 zeros fill it up to 45; the zero appended next ends the
    // sub-blocks.
    hidden += QByteArray(1 + 44 - hidden.size(), '\0');
    bytes += hidden + '\0';
    bytes += ',' + littleEndian16(0) + littleEndian16(0) + littleEndian16(width)
        + littleEndian16(height) + '\0';
    bytes += QByteArray("\x02\x02\x44\x01\0", 5);
    return bytes + ';';
}

QByteArray animatedGifBytes(quint16 screenWidth, quint16 screenHeight, int frames,
                            quint16 delayHundredths)
{
    QByteArray bytes("GIF89a");
    bytes += littleEndian16(screenWidth) + littleEndian16(screenHeight);
    bytes += QByteArray("\x80\0\0", 3);
    bytes += QByteArray("\0\0\0\xff\xff\xff", 6);
    // Disposal 3 (restore what was before), then the delay.
    const QByteArray control
        = QByteArray("!\xf9\x04\x0c", 4) + littleEndian16(delayHundredths) + QByteArray(2, '\0');
    for (int i = 0; i < frames; ++i) {
        bytes += control;
        // The pixel moves one column a frame and wraps at the edge: on a screen 3 wide the columns
        // go 0, 1, 2, 0. The screen's width must not be zero.
        bytes += ',' + littleEndian16(quint16(i % screenWidth)) + littleEndian16(0)
            + littleEndian16(1) + littleEndian16(1) + '\0';
        bytes += QByteArray("\x02\x02\x44\x01\0", 5);
    }
    return bytes + ';';
}

QByteArray tiffGivingSizeTwice(quint32 first, quint32 second, bool rgb)
{
    const int samples = rgb ? 3 : 1;
    const QByteArray strip(samples, '\x40');
    QByteArray bytes("II*\0", 4);
    // The strip sits right after the 8-byte header and the directory right after the strip, at 9
    // for grey and 11 for RGB.
    bytes += littleEndian32(8 + quint32(strip.size()));
    bytes += strip;
    const auto entry = [](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return littleEndian16(tag) + littleEndian16(type) + littleEndian32(count)
            + littleEndian32(value);
    };
    // The two sizes stand in the order first, second on purpose: sorting the entries by tag or
    // merging equal ones would lose the case this file is for.
    const QList<QByteArray> entries = {
        entry(256, 4, 1, first),  entry(257, 4, 1, first),
        entry(256, 4, 1, second), entry(257, 4, 1, second),
        entry(258, 3, 1, 8),      entry(259, 3, 1, 1),
        entry(262, 3, 1, rgb ? 2 : 1), entry(273, 4, 1, 8),
        entry(277, 3, 1, quint32(samples)), entry(278, 4, 1, 1),
        entry(279, 4, 1, quint32(strip.size())),
    };
    bytes += littleEndian16(quint16(entries.size()));
    for (const QByteArray &one : entries)
        bytes += one;
    return bytes + littleEndian32(0);
}

// The single byte holds 8 pixels at most, whatever size the two defines declare.
QByteArray xbmBytes(int width, int height)
{
    return QByteArray("#define p_width ") + QByteArray::number(width) + "\n#define p_height "
        + QByteArray::number(height) + "\nstatic char p_bits[] = {\n  0x00 };\n";
}

QByteArray xpmBytes(int colours)
{
    QByteArray bytes("/* XPM */\nstatic char *p[] = {\n\"1 1 ");
    bytes += QByteArray::number(colours) + " 3\",\n";
    bytes.reserve(bytes.size() + colours * 20);
    // Three characters a pixel out of 91: every entry its own.
    const auto code = [](int index) {
        QByteArray name(3, ' ');
        for (int place = 0; place < 3; ++place) {
            // The index is written in base 91, lowest digit first: 0 is "###" and 91 is "#$#". The
            // letters run from '#' to '}', which leaves out the quote. A backslash would escape in
            // the C string and becomes '~', which lies outside that range, so codes stay distinct
            // up to 91 * 91 * 91 entries.
            const char letter = char('#' + index % 91);
            name[place] = letter == '\\' ? '~' : letter;
            index /= 91;
        }
        return name;
    };
    // Starting at 0x100000 keeps each colour at six hex digits, up to 0x1efffe. A line takes 17
    // bytes, within the 20 reserved for it.
    for (int i = 0; i < colours; ++i)
        bytes += '"' + code(i) + " c #" + QByteArray::number(0x100000 + i % 0xeffff, 16) + "\",\n";
    return bytes + '"' + code(0) + "\"};\n";
}

QByteArray icoOfSharedEntriesBytes(int entries)
{
    const QByteArray picture = pngBytes(16, 16, 8, 6);
    QByteArray bytes("\0\0\1\0", 4);
    bytes += littleEndian16(quint16(entries));
    // All entries carry this one offset, 54 for three entries, so each further entry costs 16
    // bytes while a reader that decodes every entry decodes the picture again.
    const quint32 pictureAt = quint32(6 + 16 * entries);
    for (int i = 0; i < entries; ++i) {
        bytes += QByteArray("\x10\x10\0\0\1\0\x20\0", 8);
        bytes += littleEndian32(quint32(picture.size())) + littleEndian32(pictureAt);
    }
    return bytes + picture;
}

QByteArray pngWithCompressedTextBytes(const char *type, qint64 fileBytes, int inflatedBytes)
{
    static QByteArray stream;
    static int streamInflates = 0;
    // The deflated stream is kept between calls and rebuilt only when another size is asked for,
    // since compressing millions of bytes for each file would slow the tests.
    if (streamInflates != inflatedBytes) {
        stream = qCompress(QByteArray(inflatedBytes, 'A'), 9).mid(4);
        streamInflates = inflatedBytes;
    }
    const bool international = QByteArray(type) == "iTXt";
    QByteArray bytes = pngBytes(1, 1, 8, 6);
    const QByteArray end = bytes.right(12);
    bytes.chop(12);
    // IEND is taken off first and counted in the size, so the text chunks land before it. The last
    // chunk may carry the file past fileBytes by less than its own length; a target already
    // reached adds none.
    for (int i = 0; bytes.size() + end.size() < fileBytes; ++i) {
        QByteArray data = "note" + QByteArray::number(i) + '\0';
        // iTXt: compressed, deflate, no language, no translated keyword.
        data += international ? QByteArray("\1\0\0\0", 4) : QByteArray(1, '\0');
        bytes += chunk(type, data + stream);
    }
    return bytes + end;
}

// Each empty chunk adds 12 bytes, so 1000 of them make the file 12,000 bytes longer.
QByteArray pngWithEmptyChunks(int chunks)
{
    const QByteArray picture = pngBytes(1, 1);
    const QByteArray end = picture.right(12);
    // Ancillary, private and safe to copy: a decoder skips it.
    return picture.chopped(12) + chunk("zzZz", QByteArray()).repeated(chunks) + end;
}

QByteArray jpegWithSegments(const QByteArray &jpeg, quint8 marker, int segments, int dataBytes)
{
    QByteArray segment("\xff", 1);
    segment += char(marker);
    // The length field counts its own two bytes: 65533 data bytes give 65535, the most that 16
    // bits hold, and an empty segment gives 2.
    segment += bigEndian(quint32(dataBytes + 2)).right(2) + QByteArray(dataBytes, 'C');
    return jpeg.left(2) + segment.repeated(segments) + jpeg.mid(2);
}

} // namespace PictureBomb

namespace {

// A still lossy WebP's bitstream chunk of width x height, as a writer makes it.
QByteArray webpBitstream(int width, int height)
{
    QByteArray still;
    QBuffer buffer(&still);
    buffer.open(QIODevice::WriteOnly);
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QImageWriter(&buffer, "webp").write(picture);
    // Cuts off RIFF, size and WEBP, 12 bytes in all. What remains still has its chunk header, so
    // callers append it as it is.
    return still.mid(12);
}

QByteArray littleEndian24(quint32 value)
{
    // The lowest three bytes come first in little-endian order, so values up to 16,777,215 survive
    // the cut.
    return littleEndian32(value).left(3);
}

QByteArray webpOfChunks(const QByteArray &chunks)
{
    return "RIFF" + littleEndian32(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

QByteArray webpChunk(const QByteArray &type, const QByteArray &data)
{
    // The size leaves out the padding: 5 bytes of data are declared as 5 and followed by one zero.
    return type + littleEndian32(quint32(data.size())) + data + QByteArray(data.size() & 1, '\0');
}

} // namespace

namespace PictureBomb {

QByteArray webpWithChunk(int width, int height, const char *type, int dataBytes, int copies)
{
    // Exactly four characters are read, so "XMP " needs its trailing space.
    const QByteArray kind(type, 4);
    // The flag of the colour profile, EXIF or XMP, then the canvas.
    const char flag = kind == "ICCP" ? 0x20 : kind == "EXIF" ? 0x08 : kind == "XMP " ? 0x04 : 0;
    QByteArray chunks = webpChunk("VP8X", flag + QByteArray(3, '\0')
                                              + littleEndian24(quint32(width - 1))
                                              + littleEndian24(quint32(height - 1)));
    const QByteArray metadata = webpChunk(kind, QByteArray(dataBytes, 'C')).repeated(copies);
    const QByteArray bitstream = webpBitstream(width, height);
    // In an extended WebP the colour profile comes before the image data, and EXIF and XMP come
    // after it. Other types go behind the picture too, with no flag set.
    chunks += kind == "ICCP" ? metadata + bitstream : bitstream + metadata;
    return webpOfChunks(chunks);
}

QByteArray animatedWebpBytes(int width, int height, int frames, int durationMs)
{
    QByteArray chunks = webpChunk("VP8X", '\x02' + QByteArray(3, '\0')
                                              + littleEndian24(quint32(width - 1))
                                              + littleEndian24(quint32(height - 1)));
    chunks += webpChunk("ANIM", QByteArray(6, '\0')); // endless
    // Each frame the whole canvas, at (0, 0).
    const QByteArray frame = webpChunk(
        "ANMF", QByteArray(6, '\0') + littleEndian24(quint32(width - 1))
                    + littleEndian24(quint32(height - 1)) + littleEndian24(quint32(durationMs))
                    + '\0' + webpBitstream(width, height));
    // One encoded frame is repeated, so the picture is compressed once however many frames are
    // asked for.
    return webpOfChunks(chunks + frame.repeated(frames));
}

} // namespace PictureBomb
