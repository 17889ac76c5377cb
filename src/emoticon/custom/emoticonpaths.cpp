/*
 * Builds the paths of emoticon files and decides which stored names may become part of one. Paths
 * in a user's folder start from the application-data location, those of the built-in sets from the
 * working directory, and neither kind is checked for existence. The name tests belong before a
 * stored name is joined to a folder.
 */
#include "custom/emoticonpaths.h"

#include "core/commonfun.h"
#include "core/safebasename.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QStandardPaths>

namespace {

struct EmoticonSetFile
{
    const char *key;
    const char *filePrefix;
};

// The built-in sets that have a file, with the file's path up to the
// language code. The emoji set has none.
constexpr EmoticonSetFile kEmoticonSetFiles[] = {
    { "lumexemotion", "Resources/Emotion/Emotcion_" },
    { "classicemotion", "Resources/Emotion/classic/ClassicEmotcion_" },
    { "dragonballemotion", "Resources/Emotion/dragonball/DragonBallEmotcion_" },
    { "smalllionemotion", "Resources/Emotion/kelion/LionEmotcion_" },
    { "mavroemotion", "Resources/Emotion/mavro/MavroEmotcion_" },
    { "lionarriveemotion", "Resources/Emotion/lionarrive/LionArriveEmotcion_" },
    { "pelemojiemotion", "Resources/Emotion/pelemoji/peloraEmojiEmotcion_" },
};

constexpr int kMaxPictureNameBytes = 255;

} // namespace

namespace EmoticonPaths {

QString userFolder(const QString &userId)
{
    const QString base
        = QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
              .absoluteFilePath();
    return base + QLatin1String("/designEmotion/") + safeBaseName(userId);
}

QString groupListFile(const QString &userFolder)
{
    return userFolder + QLatin1String("/UserAddGroup.ini");
}

// The group has to be in the language in force at the call, since each key is translated before
// the comparison. With the language code "en", the translated "lumexemotion" gives
// Resources/Emotion/Emotcion_en.xml under the current directory.
QString setFilePath(const QString &group)
{
    for (const EmoticonSetFile &set : kEmoticonSetFiles) {
        if (group == QObject::tr(set.key)) {
            const QString relative = QLatin1String(set.filePrefix) + CommonFun::getLanguage()
                + QLatin1String(".xml");
            return QFileInfo(QDir::current(), relative).absoluteFilePath();
        }
    }
    return QString();
}

// The limit counts UTF-8 bytes, not characters: 85 three-byte characters make 255 and fit, 86 make
// 258 and do not.
bool isSafeFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && isPlainFileName(name)
        && name.toUtf8().size() <= kMaxPictureNameBytes;
}

bool isSafePictureName(const QString &name)
{
    return isSafeFolderName(name);
}

} // namespace EmoticonPaths
