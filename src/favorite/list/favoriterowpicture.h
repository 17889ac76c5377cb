#pragma once

#include <QString>

class QStandardItem;

// A row's picture (PicturePath or HeadPath) together with the file's
// modification time, read once when the list sets the path. The painter keys
// its decoded pictures with that time, so a paint asks the disk nothing; a
// picture that arrives later is set again and so gets its new time.
namespace FavoriteRowPicture {

// Sets `pathRole` to `path` and its stamp role to the file's time.
void set(QStandardItem *item, int pathRole, const QString &path);

// The role that holds the stamp of `pathRole` (0 for any other role).
int stampRole(int pathRole);

// The file's modification time in ns since the epoch; 0 when it is not a file.
qint64 stampOf(const QString &path);

} // namespace FavoriteRowPicture
