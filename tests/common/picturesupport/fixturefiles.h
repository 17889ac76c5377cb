#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Small files the picture tests make and read back.
namespace FixtureFiles {

// Writes the bytes, making the missing parent folders; false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);
// The file's bytes, or "<missing>" when it cannot be read.
QByteArray readAll(const QString &path);
// A copy of the running test program in `dir`, so that a child case run from
// it has an application directory the test furnishes; empty on failure.
QString copyProgramTo(const QString &dir);

// The picture shown for a head that has none of its own, relative to the
// application's folder.
inline const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");

// A picture of one colour.
inline QImage solid(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace FixtureFiles
