#pragma once

#include <QString>

// Saves a picture a page shows to a file the user picks, in Qt's own save
// dialog. A picture keeps or changes its type by the chosen name's suffix,
// GIFs and files that are no picture are copied; an existing target is
// replaced only once the new file is complete.
class PictureExport
{
public:
    // The address is the page's: usually a percent-encoded "file:///" URL.
    static void saveShownPicture(const QString &address);

    // The local path the address names.
    static QString sourcePath(const QString &address);
    // From the path's last "." on; the whole path when it has none.
    static QString suffixOf(const QString &path);
    // Writes the source to the target as the steps above say; false, with one
    // WARN line naming the target, when nothing was written.
    static bool writePicture(const QString &source, const QString &target, const QString &suffix);
};
