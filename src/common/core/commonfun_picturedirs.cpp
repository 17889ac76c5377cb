// CommonFun: the logged-in user's picture folders and the designed head
// picture.
#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "core/safebasename.h"
#include "core/wholefilecommit.h"
#include "settings/usersettingdata.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

namespace {

// The settings record of the logged-in user, or null before login.
const UserSettingData *loggedInSettings()
{
    const UserSettingData *settings = currentUserSettings();
    return settings->strUserId.isEmpty() ? nullptr : settings;
}

// A caller's sub-directory below a kind's folder: one name, never a way out.
QString subDirPart(const QString &subDir)
{
    return subDir.isEmpty() ? QString() : safeBaseName(subDir) + QLatin1Char('/');
}

QString userPictureDir(const QLatin1String &kindWord, const QString &subDir)
{
    const UserSettingData *settings = loggedInSettings();
    if (!settings)
        return QString();
    return QFileInfo(settings->strUserDir).absoluteFilePath() + kindWord + subDirPart(subDir);
}

// The same folder seen from the embedded pages, which lie one folder below
// the message-file root; the user's folder has the name strUserDir gives it.
QString userPictureRelDir(const QLatin1String &kindWord, const QString &subDir)
{
    const UserSettingData *settings = loggedInSettings();
    if (!settings)
        return QString();
    return QLatin1String("../") + safeBaseName(settings->strUserId) + kindWord + subDirPart(subDir);
}

const QLatin1String kDingMsgWord("/picDingMsg/");
const QLatin1String kDuuMsgWord("/picDuuMsg/");
const QLatin1String kDynamicWord("/dynamic/");
const QLatin1String kFavoriteWord("/picFavorite/");

} // namespace

QString CommonFun::getDingMsgPicDir(const QString &subDir)
{
    return userPictureDir(kDingMsgWord, subDir);
}

QString CommonFun::getDingMsgPicRelDir(const QString &subDir)
{
    return userPictureRelDir(kDingMsgWord, subDir);
}

QString CommonFun::getDuuMsgPicDir(const QString &subDir)
{
    return userPictureDir(kDuuMsgWord, subDir);
}

QString CommonFun::getDuuMsgPicRelDir(const QString &subDir)
{
    return userPictureRelDir(kDuuMsgWord, subDir);
}

QString CommonFun::getDynamicPicDir(const QString &subDir)
{
    return userPictureDir(kDynamicWord, subDir);
}

QString CommonFun::getDynamicPicRelDir(const QString &subDir)
{
    return userPictureRelDir(kDynamicWord, subDir);
}

QString CommonFun::getFavoritePicDir(const QString &subDir)
{
    return userPictureDir(kFavoriteWord, subDir);
}

QString CommonFun::getFavoritePicRelDir(const QString &subDir)
{
    return userPictureRelDir(kFavoriteWord, subDir);
}

QString CommonFun::saveDesignHeadImage(const QString &id, const QPixmap &pixmap, const QSize &size,
                                       const QString &suffix)
{
    const UserSettingData *settings = loggedInSettings();
    if (!settings)
        return QString();
    // The owner's picture is named after the id without its domain; the id
    // comes from the service, so every name goes through the file-name guard.
    const QString baseName = id.section(QLatin1Char('@'), 0, 0);
    if (baseName.isEmpty())
        return QString();
    const QString dir = !settings->strMsgFilePath.isEmpty()
        ? settings->strDesignHeadImageDir
        : getUserFilesRootDir() + QLatin1Char('/') + safeBaseName(settings->strUserId)
            + QLatin1String("/designHeadImage/");
    const QString fileName = safeBaseName(baseName + QLatin1Char('.') + suffix);
    const QString target = dir + fileName;

    const QImage image
        = pixmap.toImage().scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QDir().mkpath(dir);
    // Written beside the target and renamed into place, so a failed save
    // leaves the old pictures as they were.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)
        || !image.save(&buffer, suffix.toLatin1().constData(), 100)
        || !writeWholeFile(target, bytes))
        return QString();

    // Only one picture per id: the same name with the other suffixes goes.
    for (const char *otherSuffix : { ".jpg", ".png", ".jpeg" }) {
        const QString other = safeBaseName(baseName + QLatin1String(otherSuffix));
        if (other != fileName && QFileInfo(dir + other).isFile())
            QFile::remove(dir + other);
    }
    return target;
}
