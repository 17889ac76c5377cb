#include "qcefview/cefviewbrowserapp/localpicturefolders.h"

#include "core/commonfun.h"
#include "core/currentusersettings.h"
#include "core/safebasename.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

// The pictures, sounds and videos the program's pages show, by the bytes each
// format begins with (at its offset); a RIFF file also by its subtype.
struct Signature
{
    int offset;
    const char *bytes;
    int length;
    const char *subtype;
};

constexpr int kRiffSubtypeOffset = 8;
constexpr int kSignatureLength = 16;

const Signature kSignatures[] = {
    { 0, "\x89PNG\r\n\x1a\n", 8, nullptr }, // PNG
    { 0, "\xff\xd8\xff", 3, nullptr }, // JPEG
    { 0, "GIF87a", 6, nullptr },
    { 0, "GIF89a", 6, nullptr },
    { 0, "BM", 2, nullptr }, // BMP
    { 0, "\0\0\1\0", 4, nullptr }, // icon
    { 0, "RIFF", 4, "WEBP" },
    { 0, "RIFF", 4, "WAVE" },
    { 4, "ftyp", 4, nullptr }, // MP4, M4A, QuickTime
    { 0, "\x1a\x45\xdf\xa3", 4, nullptr }, // WebM, Matroska
    { 0, "OggS", 4, nullptr },
    { 0, "ID3", 3, nullptr }, // MP3 with its tag
    { 0, "\xff\xfb", 2, nullptr }, // MP3 frames
    { 0, "\xff\xf3", 2, nullptr },
    { 0, "\xff\xf2", 2, nullptr },
    { 0, "\xff\xf1", 2, nullptr }, // AAC
    { 0, "\xff\xf9", 2, nullptr },
    { 0, "fLaC", 4, nullptr },
    { 0, "#!AMR", 5, nullptr }, // voice messages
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
    QFile file(canonicalPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return startsAsPictureOrMedia(file.read(kSignatureLength));
}

bool LocalPictureFolders::startsAsPictureOrMedia(const QByteArray &head)
{
    // By what the file holds from its first byte on, not by its name nor by a
    // mark somewhere inside it: a text (a text track, an SVG, a settings
    // file) is none, whatever it is called or contains.
    for (const Signature &signature : kSignatures) {
        const QByteArray bytes = QByteArray::fromRawData(signature.bytes, signature.length);
        if (head.mid(signature.offset, signature.length) != bytes)
            continue;
        if (!signature.subtype
            || head.mid(kRiffSubtypeOffset, 4) == QByteArray::fromRawData(signature.subtype, 4))
            return true;
    }
    return false;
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
