#pragma once

#include "emojipack/emojipacketversioninfo.h"
#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The emoji packs of the logged-in user in "emojis.db" in the user's data
// folder: the packs of the own collection with their emojis, each pack's
// download status, and per user the version and order of the own-pack list.
//
// Every operation runs on the calling thread's own connection
// ("EMOJI_PLATFORM_CONNECTION_" and the thread id in hex), logs its outcome
// and returns; no failure reaches the caller but initialize()'s. Writes are
// whole-row REPLACEs: a pack written again loses its reserved columns, and an
// emoji id (unique across packs) written under another pack moves there.
class EmojiPlatformDatabaseInterface : public QObject
{
public:
    explicit EmojiPlatformDatabaseInterface(QObject *parent = nullptr);

    // Opens the connection and creates the schema; non-zero when the file
    // cannot be opened or a create statement failed.
    int initialize();
    QSqlDatabase connection();
    // Non-zero when a create statement failed.
    int createTables();

    // The pack row and its emoji rows, in one transaction.
    int addEmojiPacket(const EmojiPacketDetail &packet);
    // Each pack in its own transaction.
    int addEmojiPackets(const QList<EmojiPacketDetail> &packets);
    // The pack's emoji rows, inside the caller's transaction.
    int addEmojisInPacket(const EmojiPacketDetail &packet);
    // Only the pack rows go; their emoji rows stay.
    int delEmojiPacket(const QString &packetId);
    int delEmojiPackets(const QStringList &packetIds);
    int delEmojis(const QString &packetId);

    // The packs with status 1, each with its emojis.
    QList<EmojiPacketDetail> getAddedEmojiPackets();
    // The default record (empty packetId) when the pack is not stored.
    EmojiPacketDetail getSavedEmojiPacketDetail(const QString &packetId);
    QList<EmojiDetail> getEmojisByPacketId(const QString &packetId);
    // ("-1", none) when the user has no row.
    EmojiPacketVersionInfo getEmojiPacketVersionInfo();
    int updateEmojiPacketsVersion(const QString &version, const QStringList &packets);
    int updateEmojiPacketsVersion(const EmojiPacketVersionInfo &info);
    int updateDownloadStatus(const QString &packetId, int status);
    int updateDownloadProgress(const QString &packetId, int emojiIndex, int emojiCount);

    // The file of the current user.
    static QString databasePath();
    static QString connectionName();

private:
    QSqlDatabase m_database;
};
