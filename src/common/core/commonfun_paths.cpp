// The per-environment folders and files of the program, and the logged-in
// user's custom-emoticon folders.
#include "core/commonfun.h"

#include "core/safebasename.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Builds paths as text: data and settings folders below the user's documents folder, chosen by
// environment kind, and emoticon folders below the application's local data folder. The documents
// paths all start at getDocumentsDir and get their folder name from foldersOf, so one
// environment's files stay apart from another's. Only the emoticon functions touch the disk,
// creating folders through subFolder as they go; the others leave that to their callers.
struct EnvironmentFolders
{
    const char *userFilesRoot;
    const char *settingsDir;
};

// By environment kind; any other kind uses production's.
EnvironmentFolders foldersOf(int environmentType)
{
    switch (environmentType) {
    case 1:
        return { "/TovaneImFilesSit", "/TovaneImSit" };
    case 2:
        return { "/TovaneImFilesPre", "/TovaneImPre" };
    case 3:
        return { "/TovaneImFilesPreXG", "/TovaneImPreXG" };
    default:
        return { "/TovaneImFiles", "/TovaneIm" };
    }
}

// dir + part + "/", made when missing (one level: the parent must exist).
QString subFolder(const QString &dir, const QString &part)
{
    const QString folder = dir + part + QLatin1Char('/');
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);
    return folder;
}

} // namespace

QString CommonFun::getDocumentsDir()
{
    return cleanPathSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString CommonFun::cleanPathSeparators(const QString &path)
{
    QString result = path;
    // Backslashes go first, so that a mixed pair such as a\/b has become a//b when the next step
    // folds it to a/b.
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    result.replace(QLatin1String("//"), QLatin1String("/"));
    return result;
}

QString CommonFun::getUserFilesRootDir()
{
    // The table's names start with a slash and end without one, so callers add their own: kind 2
    // gives <documents>/TovaneImFilesPre.
    return getDocumentsDir() + QLatin1String(foldersOf(getEnvironmentType()).userFilesRoot);
}

QString CommonFun::getAppSettingsDir()
{
    return getDocumentsDir() + QLatin1String(foldersOf(getEnvironmentType()).settingsDir);
}

QString CommonFun::getNewIMInfoIniPath()
{
    return getAppSettingsDir() + QLatin1String("/newIMInfo.ini");
}

QString CommonFun::getVersionIniPath()
{
    return getAppSettingsDir() + QLatin1String("/Version.ini");
}

QString CommonFun::getDesignEmotionDir(const QString &sub)
{
    // Has no trailing slash; pack "cats" of user "u1" becomes <base>/designEmotion/u1/cats/.
    const QString base
        = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .absoluteFilePath();
    // The user id and the pack's folder name come from the service.
    return subFolder(base + QLatin1String("/designEmotion/") + safeBaseName(getCurrentUserId())
                         + QLatin1Char('/'),
                     safeBaseName(sub));
}

QString CommonFun::getDesignEmotionBackgroundDir(const QString &sub, const QString &name)
{
    // The inner call runs first and makes the pack's folder, which the one-level mkdir for
    // "background" needs as its parent. The name is only appended, so the result is a path inside
    // that folder and nothing is created for it.
    return subFolder(getDesignEmotionDir(sub), QStringLiteral("background")) + safeBaseName(name);
}

QString CommonFun::getDesignEmotionCoverDir(const QString &sub, const QString &name)
{
    return subFolder(getDesignEmotionDir(sub), QStringLiteral("cover")) + safeBaseName(name);
}

QString CommonFun::getDesignEmotionDiagramDir(const QString &sub, const QString &name)
{
    return subFolder(getDesignEmotionDir(sub), QStringLiteral("diagram")) + safeBaseName(name);
}
