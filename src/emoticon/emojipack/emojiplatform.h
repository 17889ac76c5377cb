#pragma once

#include "emojipack/emojipacketversioninfo.h"
#include "emojipack/emojiplatforminterface.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

class EmojiPacketDownloader;
class EmojiPlatformDatabaseInterface;

// The one object through which the program deals with emoji packs: it merges
// the user's own packs on the service with the store "emojis.db", adds and
// removes packs on the service and mirrors the change locally, answers pack
// details from the store or the service, and has the downloader fetch the
// packs' files, recording each pack's download outcome. Every request goes
// through one pack client, deleted after its answer. GUI thread only; first
// used after login (it opens the user's store) and never destroyed.
class EmojiPlatform : public EmojiPlatformInterface
{
    Q_OBJECT

public:
    static EmojiPlatform *instance();

    void getSelfEmojiPacket() override;
    void getAllEmojiPacket() override;
    void addEmojiPacket(const QString &packetId) override;
    void deleteEmojiPacket(const QString &packetId) override;
    void sortEmojiPackets(QStringList &ids) override;
    void getPacketDetail(const QString &packetId) override;
    EmojiPacketDetail getSavedEmojiPacketDetail(const QString &packetId) override;
    QList<EmojiPacketDetail> getAddedEmojiPackets() override;
    void downloadEmojiPacket(const EmojiPacketDetail &packet) override;
    void downloadEmojiPacketById(const QString &packetId) override;
    void abortDownload(const QString &packetId) override;

    // Packs in the order of the ids: a pack lands at the first place of its
    // id, a place without a pack keeps a default record; a pack whose id is
    // not listed is left out and sets *mismatch.
    static QList<EmojiPacketDetail> arrangeByOrder(const QList<EmojiPacketDetail> &packets,
                                                   const QStringList &order, bool *mismatch);

private slots:
    void mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket,
                                    QString version);
    void slot_DownloadPackageFinish(QString strPackageID, bool bResult);

private:
    EmojiPlatform();
    void initialDatabase();
    // The detail chain of the packs a refresh found new, one request at a time.
    void fetchNextPacketDetail(const QStringList &pending, const QList<EmojiPacketDetail> &results);
    void finishDetailChain(QList<EmojiPacketDetail> results);
    void removeLocalEmojiPacket(const QString &packetId, const QString &text);
    void removeEmojiPacketFiles(const EmojiPacketDetail &packet);
    void writeVersionInfo();

    EmojiPlatformDatabaseInterface *database = nullptr;
    EmojiPacketDownloader *downloader = nullptr;
    EmojiPacketVersionInfo versionInfo;
    QList<EmojiPacketDetail> addedPackets;
    QMutex busyMutex;
};
