#include "emojipack/emojiplatform.h"

#include "custom/emoticonlog.h"
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojiplatformdatabaseinterface.h"

#define PLATFORM_LOG(level) EMOTICON_LOG("EmojiPlatform", (level))

EmojiPlatform *EmojiPlatform::instance()
{
    static EmojiPlatform *platform = [] {
        qRegisterMetaType<EmojiPacketDetail>("EmojiPacketDetail");
        return new EmojiPlatform;
    }();
    return platform;
}

EmojiPlatform::EmojiPlatform()
{
    initialDatabase();
}

void EmojiPlatform::initialDatabase()
{
    database = new EmojiPlatformDatabaseInterface(this);
    if (database->initialize() != 0)
        PLATFORM_LOG(5) << "initialDatabase error";
    downloader = EmojiPacketDownloader::instance();
}

void EmojiPlatform::getSelfEmojiPacket()
{
    PLATFORM_LOG(4) << "EmojiPlatform::getSelfEmojiPacket not available yet";
}

void EmojiPlatform::getAllEmojiPacket()
{
    PLATFORM_LOG(4) << "EmojiPlatform::getAllEmojiPacket not available yet";
}

void EmojiPlatform::addEmojiPacket(const QString &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::addEmojiPacket not available yet";
}

void EmojiPlatform::deleteEmojiPacket(const QString &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::deleteEmojiPacket not available yet";
}

void EmojiPlatform::sortEmojiPackets(QStringList &)
{
}

void EmojiPlatform::getPacketDetail(const QString &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::getPacketDetail not available yet";
}

EmojiPacketDetail EmojiPlatform::getSavedEmojiPacketDetail(const QString &packetId)
{
    return database->getSavedEmojiPacketDetail(packetId);
}

QList<EmojiPacketDetail> EmojiPlatform::getAddedEmojiPackets()
{
    return database->getAddedEmojiPackets();
}

void EmojiPlatform::downloadEmojiPacket(const EmojiPacketDetail &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::downloadEmojiPacket not available yet";
}

void EmojiPlatform::downloadEmojiPacketById(const QString &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::downloadEmojiPacketById not available yet";
}

void EmojiPlatform::abortDownload(const QString &)
{
    PLATFORM_LOG(4) << "EmojiPlatform::abortDownload not available yet";
}

QList<EmojiPacketDetail> EmojiPlatform::arrangeByOrder(const QList<EmojiPacketDetail> &packets,
                                                       const QStringList &order, bool *mismatch)
{
    const int count = std::max(order.size(), packets.size());
    QList<EmojiPacketDetail> arranged;
    for (int i = 0; i < count; ++i)
        arranged.append(EmojiPacketDetail());
    bool unlisted = false;
    for (const EmojiPacketDetail &packet : packets) {
        const int position = order.indexOf(packet.packetId);
        if (position < 0) {
            unlisted = true;
            continue;
        }
        arranged[position] = packet;
    }
    if (mismatch)
        *mismatch = unlisted;
    return arranged;
}

void EmojiPlatform::mergeEmojiPacketWithRemote(int, QList<EmojiPacketDetail>, QString)
{
}

void EmojiPlatform::slot_DownloadPackageFinish(QString strPackageID, bool bResult)
{
    database->updateDownloadStatus(strPackageID, bResult ? 1 : 2);
    emit signal_downloadPackageFinish(strPackageID, bResult);
}

void EmojiPlatform::fetchNextPacketDetail(const QStringList &, const QList<EmojiPacketDetail> &)
{
}

void EmojiPlatform::finishDetailChain(QList<EmojiPacketDetail>)
{
}

void EmojiPlatform::answerStoredPackets(int)
{
}

void EmojiPlatform::removeLocalEmojiPacket(const QString &, const QString &)
{
}

void EmojiPlatform::removeEmojiPacketFiles(const EmojiPacketDetail &)
{
}

void EmojiPlatform::writeVersionInfo()
{
    database->updateEmojiPacketsVersion(versionInfo);
}
