#include "emojipack/emojipacketdownloader.h"

#include "custom/emoticonlog.h"
#include "emojipack/emojipacketdownloadprocess.h"

#define DOWNLOADER_LOG(level) EMOTICON_LOG("EmojiPacketDownloader", (level))

EmojiPacketDownloader *EmojiPacketDownloader::instance()
{
    static EmojiPacketDownloader *downloader = new EmojiPacketDownloader;
    return downloader;
}

EmojiPacketDownloader::EmojiPacketDownloader() = default;

void EmojiPacketDownloader::downloadEmotionPacket(const EmojiPacketDetail &, bool)
{
    DOWNLOADER_LOG(4) << "EmojiPacketDownloader::downloadEmotionPacket not available yet";
}

void EmojiPacketDownloader::downloadEmotionPackets(const QList<EmojiPacketDetail> &) {}
void EmojiPacketDownloader::downloadEmotionPacketCover(const EmojiPacketDetail &) {}
void EmojiPacketDownloader::downloadEmotionPacketsCover(const QList<EmojiPacketDetail> &) {}
void EmojiPacketDownloader::downloadEmotionPacketBackground(const EmojiPacketDetail &) {}
void EmojiPacketDownloader::downloadEmotionPacketDiagram(const EmojiPacketDetail &) {}
void EmojiPacketDownloader::downloadEmotionPacketThumbnails(const EmojiPacketDetail &) {}
void EmojiPacketDownloader::downloadEmotionPicture(const EmojiDetail &) {}
void EmojiPacketDownloader::abortDownloadEmotionPackage(const QString &) {}

int EmojiPacketDownloader::registeredJobs() const
{
    return m_registry.size();
}

void EmojiPacketDownloader::slot_downloadPackageCoverFinish(QString, bool, QString) {}
void EmojiPacketDownloader::slot_downloadPackageBackgroundFinish(QString, bool, QString) {}
void EmojiPacketDownloader::slot_downloadPackageDiagramFinish(QString, bool, QString) {}
void EmojiPacketDownloader::slot_downloadPackageThumbnailsFinish(QString, bool) {}
void EmojiPacketDownloader::slot_downloadPackageFinish(QString, bool) {}
void EmojiPacketDownloader::slot_downloadSinglePackagePictureFinish(QString, bool, QString, QString) {}
void EmojiPacketDownloader::releaseSender() {}
