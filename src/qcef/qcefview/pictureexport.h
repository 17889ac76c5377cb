#pragma once

#include <QString>
#include <QStringList>

// Saves a picture a page shows to a file the user picks, in Qt's own save
// dialog. Only a picture (by its content) within the page's reach is written:
// below the page's folders or the folders the program shows pictures from,
// by an absolute path, the file itself and not a link to it. What is written
// is what was checked: read from the one open file. A picture keeps or
// changes its type by the chosen name's suffix, GIFs are copied; an existing
// target is replaced only once the new file is complete.
class PictureExport
{
public:
    // The address is the page's: usually a percent-encoded "file:///" URL.
    // The page's folders add to the program's picture folders.
    static void saveShownPicture(const QString &address, const QStringList &pageFolders = {});

    // The local path the address names.
    static QString sourcePath(const QString &address);
    // From the path's last "." on; the whole path when it has none.
    static QString suffixOf(const QString &path);
    // Writes the source to the target as the steps above say; false, with one
    // WARN line naming the target, when nothing was written.
    static bool writePicture(const QString &source, const QString &target, const QString &suffix,
                             const QStringList &reach);
};
