#include "picturebomb.h"

#include <QtEndian>

namespace {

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
    header += char(entries.size());
    header += '\0';
    QByteArray data;
    const int dataStart = 6 + 16 * entries.size();
    for (const QByteArray &entry : entries) {
        header += QByteArray("\x10\x10\0\0\1\0\x20\0", 8); // 16 x 16, 32 bits
        header += littleEndian32(quint32(entry.size()));
        header += littleEndian32(quint32(dataStart + data.size()));
        data += entry;
    }
    return header + data;
}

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

} // namespace PictureBomb
