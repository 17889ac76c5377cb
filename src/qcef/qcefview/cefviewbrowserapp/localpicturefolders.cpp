#include "qcefview/cefviewbrowserapp/localpicturefolders.h"

#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

QStringList LocalPictureFolders::folders()
{
    QStringList folders;
    // The message files live where the user chose (the settings' message
    // file folder), by default below the documents folder.
    const UserSettingData *settings = currentUserSettings();
    const QStringList candidates {
        QCoreApplication::applicationDirPath(),
        CommonFun::getUserFilesRootDir(),
        settings->strMsgFilePath,
        settings->strUserDir,
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation),
    };
    for (const QString &candidate : candidates) {
        const QString folder = candidate.isEmpty() ? QString() : QFileInfo(candidate).canonicalFilePath();
        if (!folder.isEmpty() && folder != QLatin1String("/") && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

bool LocalPictureFolders::isBelowAny(const QString &canonicalPath, const QStringList &folders)
{
    if (canonicalPath.isEmpty())
        return false;
    for (const QString &folder : folders) {
        const QString prefix
            = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (canonicalPath.startsWith(prefix))
            return true;
    }
    return false;
}

QString LocalPictureFolders::canonicalFile(const QString &localPath)
{
    return localPath.isEmpty() ? QString() : QFileInfo(localPath).canonicalFilePath();
}
