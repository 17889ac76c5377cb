/*
 * Saves images as PNG files in a gallery folder of the build tree, creating the folder when
 * needed.
 */
#include "webgallery.h"
#include "testpaths.h"

#include <QDir>
#include <QImage>

QString WebGallery::save(const QImage &image, const QString &name)
{
    const QString directory = TestPaths::inBuildTree(TOVANE_BUILD_TREE "/gallery/web");
    if (!QDir().mkpath(directory))
        return {};
    const QString path = directory + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path) ? path : QString();
}
