#pragma once

#include <QString>

class QImage;

// Pictures the web tests take, kept under "gallery/web/" in the build tree for
// a person to look at.
class WebGallery
{
public:
    // Saves the image as <name>.png; its path, empty on failure.
    static QString save(const QImage &image, const QString &name);
};
