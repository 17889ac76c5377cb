#pragma once

#include <QString>

// Where the favourites keep what they download, and how a name from a
// favourite becomes a file there.
namespace FavoriteDownloadPaths {

// The favourites picture folder (made when missing), ending in "/".
QString pictureDir();
// A picture id as its local file name: one plain name, ".png" added when it
// has no ".", never ending in ".tmp" (safeDownloadName).
QString pictureFileName(const QString &pictureId);
// The path a transfer reported, without a trailing ".tmp".
QString finishedPath(const QString &reported);
// Moves "<path>.tmp" over `path` when it is a download's own file (one
// regular file of the user, under that one name, no transfer writing it) and
// drops its resume record "<path>.tmp.cfg". Anything else at the name is
// left, and `path` as it was.
void completeDownload(const QString &path);

} // namespace FavoriteDownloadPaths
