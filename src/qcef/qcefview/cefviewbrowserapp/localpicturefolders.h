#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where local files may be read from, by canonical path: the folders the
// program keeps the pictures in that its local pages show (the emoticons,
// bubbles and avatars of its install folder, the user's chat, favourite, feed
// and head pictures and recordings, each in its own folder of the user's, and
// the designed emoticons of its local data folder), never a folder that also
// holds settings or databases; the test of a file below a list of folders.
class LocalPictureFolders
{
public:
    static QStringList folders();
    // Whether the file begins as a picture, a sound or a video the program's
    // pages show: its first bytes are one of those formats' own; a text never
    // is (an SVG picture is a text and is none here).
    static bool isPictureOrMedia(const QString &canonicalPath);
    static bool startsAsPictureOrMedia(const QByteArray &head);

    // Whether the canonical path lies below one of the canonical folders.
    static bool isBelowAny(const QString &canonicalPath, const QStringList &folders);
    // The file's canonical path (links and ".." resolved); empty when it is
    // no existing local file.
    static QString canonicalFile(const QString &localPath);
};
