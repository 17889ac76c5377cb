/*
 * Builds the local paths of a pack's files from its record and checks whether such a file is
 * there. Each path builder first rules out an empty pack id and a name of which safeBaseName
 * leaves nothing, and answers both with an empty text, which isPresent in turn counts as absent.
 */
#include "emojipack/emojipacketpaths.h"

#include "core/commonfun.h"
#include "core/safebasename.h"

#include <QFileInfo>

QString EmojiPacketPaths::packFolder(const QString &packetId)
{
    if (packetId.isEmpty())
        return QString();
    return CommonFun::getDesignEmotionDir(packetId);
}

QString EmojiPacketPaths::coverPath(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty() || safeBaseName(packet.coverName).isEmpty())
        return QString();
    return CommonFun::getDesignEmotionCoverDir(packet.packetId, packet.coverName);
}

QString EmojiPacketPaths::backgroundPath(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty() || safeBaseName(packet.backgroundName).isEmpty())
        return QString();
    return CommonFun::getDesignEmotionBackgroundDir(packet.packetId, packet.backgroundName);
}

QString EmojiPacketPaths::diagramPath(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty() || safeBaseName(packet.diagramName).isEmpty())
        return QString();
    return CommonFun::getDesignEmotionDiagramDir(packet.packetId, packet.diagramName);
}

QString EmojiPacketPaths::filePath(const QString &packetId, const QString &name)
{
    QString fileName = safeBaseName(name);
    // The sub-folders' names: a file of that name could never take its place.
    for (const char *subFolder : { "cover", "background", "diagram" }) {
        // The whole name is compared: "cover" becomes "_cover", while "cover.png" stays as it is.
        if (fileName == QLatin1String(subFolder))
            fileName.prepend(QLatin1Char('_'));
    }
    if (packetId.isEmpty() || fileName.isEmpty())
        return QString();
    return packFolder(packetId) + fileName;
}

QString EmojiPacketPaths::thumbnailPath(const EmojiDetail &emoji)
{
    return filePath(emoji.packetId, emoji.thumbnailName);
}

QString EmojiPacketPaths::picturePath(const EmojiDetail &emoji)
{
    return filePath(emoji.packetId, emoji.emojiName);
}

bool EmojiPacketPaths::isPresent(const QString &path)
{
    if (path.isEmpty())
        return false;
    // A folder at the path or a file of 0 bytes counts as missing, so existence alone is not
    // enough.
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}
