#include "list/favoriterowpicture.h"

#include "list/favoriterowroles.h"

#include <QFile>
#include <QStandardItem>

#include <sys/stat.h>

namespace FavoriteRowPicture {

void set(QStandardItem *item, int pathRole, const QString &path)
{
    item->setData(stampOf(path), stampRole(pathRole));
    item->setData(path, pathRole);
}

int stampRole(int pathRole)
{
    switch (pathRole) {
    case FavoriteRowRoles::PicturePath:
        return FavoriteRowRoles::PictureStamp;
    case FavoriteRowRoles::HeadPath:
        return FavoriteRowRoles::HeadStamp;
    default:
        return 0;
    }
}

qint64 stampOf(const QString &path)
{
    if (path.isEmpty())
        return 0;
    // The status itself: QFileInfo's modification time is a local date, and
    // converting every row's to one costs more than reading it.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace FavoriteRowPicture
