#pragma once

#include <QString>
#include <QStringList>

// Where local files may be read from, by canonical path: the folders the
// program shows pictures from in its local pages (its own install folder with
// the emoticons and page pictures, the users' message files, where the user
// chose them, with their chat, favourite and head pictures, and its local
// data folder with the designed emoticons), and the test of a file below a list of folders.
class LocalPictureFolders
{
public:
    static QStringList folders();

    // Whether the canonical path lies below one of the canonical folders.
    static bool isBelowAny(const QString &canonicalPath, const QStringList &folders);
    // The file's canonical path (links and ".." resolved); empty when it is
    // no existing local file.
    static QString canonicalFile(const QString &localPath);
};
