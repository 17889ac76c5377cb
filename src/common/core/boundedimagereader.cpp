#include "core/boundedimagereader.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

bool BoundedImageReader::fitsBounds(const QSize &size)
{
    if (!size.isValid() || size.isEmpty())
        return false;
    return size.width() <= kMaxSide && size.height() <= kMaxSide
        && qint64(size.width()) * size.height() <= kMaxPixels;
}

bool BoundedImageReader::fitsBounds(QImageReader *reader)
{
    return reader->canRead() && fitsBounds(reader->size());
}

bool BoundedImageReader::fitsBounds(const QString &path)
{
    QImageReader reader(path);
    return fitsBounds(&reader);
}

bool BoundedImageReader::isOversized(const QString &path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    const QSize size = reader.size();
    return size.isValid() && !fitsBounds(size);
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
