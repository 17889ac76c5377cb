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

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32Of(typed));
}

} // namespace

namespace PictureBomb {

QByteArray pngBytes(quint32 width, quint32 height)
{
    QByteArray header = bigEndian(width) + bigEndian(height);
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // One row: its filter byte and zero pixels. qCompress puts the length
    // before the zlib stream.
    const QByteArray firstRow = qCompress(QByteArray(int(width) + 1, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", firstRow)
        + chunk("IEND", QByteArray());
}

} // namespace PictureBomb
