#pragma once

#include "records/account/emojipacketdetail.h"

#include <QString>

// Where the files of an emoji pack lie, the one place that says so: the pack
// folder below the user's emoticon folder, the cover, background and diagram
// in their sub-folders, thumbnails and pictures directly in the pack folder.
// Every name from the service passes safeBaseName, so a path never leaves the
// pack folder; a file without a name has no path (an empty text). The
// downloader, the platform's removal and the windows that show a pack all
// take their paths from here, so a shown path is always the downloaded one.
class EmojiPacketPaths
{
public:
    // The pack folder, ending in "/"; made one level deep when missing. An
    // empty text for an empty pack id.
    static QString packFolder(const QString &packetId);
    static QString coverPath(const EmojiPacketDetail &packet);
    static QString backgroundPath(const EmojiPacketDetail &packet);
    static QString diagramPath(const EmojiPacketDetail &packet);
    // A thumbnail or picture of the pack: the pack folder and the name. The
    // sub-folders' names "cover", "background" and "diagram" are reserved: a
    // file so named lies under the name with "_" before it.
    static QString filePath(const QString &packetId, const QString &name);
    // The same with the pack id the emoji carries.
    static QString thumbnailPath(const EmojiDetail &emoji);
    static QString picturePath(const EmojiDetail &emoji);
    // A file counts as present when a regular, non-empty file stands at its
    // path; a transfer writes under a temporary name, so it is complete.
    static bool isPresent(const QString &path);
};
