#include "downloads/favoritedownloadpaths.h"

#include "core/commonfun.h"
#include "core/safebasename.h"

#include <QDir>
#include <QFile>

namespace FavoriteDownloadPaths {

QString pictureDir()
{
    const QString dir = CommonFun::getFavoritePicDir(QString());
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

QString pictureFileName(const QString &pictureId)
{
    QString name = safeBaseName(pictureId);
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".png");
    // Never a name finishedPath would take for a transfer's temporary file.
    return safeDownloadName(name);
}

QString finishedPath(const QString &reported)
{
    static const QString suffix = QStringLiteral(".tmp");
    return reported.endsWith(suffix) ? reported.left(reported.size() - suffix.size()) : reported;
}

void completeDownload(const QString &path)
{
    const QString temporary = path + QStringLiteral(".tmp");
    if (QFile::exists(temporary)) {
        QFile::remove(path);
        QFile::rename(temporary, path);
    }
    QFile::remove(temporary + QStringLiteral(".cfg"));
}

} // namespace FavoriteDownloadPaths
