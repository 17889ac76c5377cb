#include "qcefview/cefviewbrowserapp/localpicturefolders.h"

#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "core/safebasename.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace {

// The program's own pictures: emoticons, page pictures, bubbles, themes and
// avatars.
const char *const kProgramPictureFolders[] = {
    "/Resources/Emotion",      "/Resources/Html",       "/Resources/Image",
    "/Resources/Images",       "/Resources/image",      "/Resources/images",
    "/Resources/SystemAvatar", "/Resources/NewBubbles", "/Resources/NewThemes",
    "/images",
};

// A user's pictures and recordings, each in a folder of its own beside the
// user's settings and databases, which are never among them.
const char *const kUserPictureFolders[] = {
    "/picRec", "/picFavorite", "/designHeadImage", "/dynamic", "/VideoMsgRec", "/AudioMsgRec",
};

} // namespace

QStringList LocalPictureFolders::folders()
{
    QStringList candidates;
    const QString program = QCoreApplication::applicationDirPath();
    for (const char *folder : kProgramPictureFolders)
        candidates << program + QLatin1String(folder);
    // The user's folder lies below the message files, where the user chose
    // (the settings' message file folder), by default the documents'
    // "TovaneImFiles"; head pictures may lie below the latter either way.
    const UserSettingData *settings = currentUserSettings();
    QStringList userFolders { settings->strUserDir };
    const QString userId = safeBaseName(settings->strUserId);
    if (!userId.isEmpty())
        userFolders << CommonFun::getUserFilesRootDir() + QLatin1Char('/') + userId;
    for (const QString &user : qAsConst(userFolders)) {
        for (const char *folder : kUserPictureFolders) {
            if (!user.isEmpty())
                candidates << user + QLatin1String(folder);
        }
    }
    candidates << settings->strDesignHeadImageDir;
    // The designed emoticons.
    candidates << QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/designEmotion");
    QStringList folders;
    for (const QString &candidate : qAsConst(candidates)) {
        const QString folder
            = candidate.isEmpty() ? QString() : QFileInfo(candidate).canonicalFilePath();
        if (!folder.isEmpty() && folder != QLatin1String("/") && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

bool LocalPictureFolders::isPictureOrMedia(const QString &canonicalPath)
{
    // By what the file holds, not by its name: a text (a text track, a
    // settings file) is none, whatever it is called.
    const QString type
        = QMimeDatabase().mimeTypeForFile(canonicalPath, QMimeDatabase::MatchContent).name();
    return type.startsWith(QLatin1String("image/")) || type.startsWith(QLatin1String("audio/"))
        || type.startsWith(QLatin1String("video/"));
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
