#include "downloads/favoritedownloadpaths.h"

#include "core/commonfun.h"
#include "core/safebasename.h"
#include "log/clogmanger.h"
#include "transfer/exclusivedownloadfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Moved by its handle, as the transfers move theirs: only a download's
    // own file that no transfer still writes, and the file at `path` stays
    // until it is in place.
    ExclusiveDownloadFile finished(temporary);
    switch (finished.openFinished()) {
    case ExclusiveDownloadFile::Opening::HeldByAnother:
        // A transfer writes it still, with its record: neither is ours.
        IMLOG_WARN << "FavoriteDownloadPaths::completeDownload left " << temporary
                   << ": another transfer is downloading this file";
        return;
    case ExclusiveDownloadFile::Opening::Opened:
        if (!finished.moveOnto(path))
            IMLOG_WARN << "FavoriteDownloadPaths::completeDownload not moved: "
                       << finished.errorString();
        break;
    case ExclusiveDownloadFile::Opening::Failed:
        if (QFileInfo::exists(temporary) || QFileInfo(temporary).isSymLink())
            IMLOG_WARN << "FavoriteDownloadPaths::completeDownload left " << temporary << ": "
                       << finished.errorString();
        break;
    }
    QFile::remove(temporary + QStringLiteral(".cfg"));
}

} // namespace FavoriteDownloadPaths
