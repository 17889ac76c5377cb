/*
 * Turns each download request into a job of its own, wires the job's finish signal and then starts
 * it. The wiring has to come first, because a job that finds its files present, or cannot begin,
 * reports inside the start call. For relayed requests the finish signal first runs release, which
 * schedules the job's deletion and clears its registry entry, and then the slot that passes the
 * outcome on. Whole-pack jobs alone enter the registry, so they are the ones an abort can reach.
 */
#include "emojipack/emojipacketdownloader.h"

#include "custom/emoticonlog.h"
#include "emojipack/emojipacketdownloadprocess.h"

#define DOWNLOADER_LOG() EMOTICON_LOG("EmojiPacketDownloader", 2)

EmojiPacketDownloader *EmojiPacketDownloader::instance()
{
    // Only the pointer is static, so no destructor runs at program exit, when the application
    // object may already be gone.
    static EmojiPacketDownloader *downloader = new EmojiPacketDownloader;
    return downloader;
}

EmojiPacketDownloader::EmojiPacketDownloader() = default;

void EmojiPacketDownloader::downloadEmotionPacket(const EmojiPacketDetail &packet, bool relay)
{
    // An empty id ends the request without a signal; a caller waiting for an outcome gets none.
    if (packet.packetId.isEmpty())
        return;
    auto *job = new EmojiPacketDownloadProcess;
    if (relay) {
        // Connected before the relay below, and slots run in the order of connection: when outside
        // listeners hear of the end, the registry no longer names this job, and a listener may ask
        // for the same pack again.
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackagePicturesFinish, this,
                [this, job] { release(job); });
        // The whole-pack outcome and the progress are all that is passed on here; the cover,
        // background, diagram and thumbnail signals the job also emits are not connected.
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackagePicturesFinish, this,
                &EmojiPacketDownloader::slot_downloadPackageFinish);
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageProgress, this,
                &EmojiPacketDownloader::signal_downloadPackageProgress);
    } else {
        // Heard by nobody, but released all the same.
        connect(job, &EmojiPacketDownloadProcess::signal_downloadPackagePicturesFinish, job,
                &QObject::deleteLater);
    }
    job->downloadEmotionPacket(packet);
    // A pack whose files are all present has reported already and is on its
    // way out: nothing to register then.
    if (!job->hasReported())
        m_registry.insert(packet.packetId, job);
}

void EmojiPacketDownloader::downloadEmotionPackets(const QList<EmojiPacketDetail> &packets)
{
    for (const EmojiPacketDetail &packet : packets)
        downloadEmotionPacket(packet, true);
}

void EmojiPacketDownloader::downloadEmotionPacketCover(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty())
        return;
    // Not registered, so it cannot be aborted. If the cover is already on disk, the outcome is
    // relayed before this method returns.
    auto *job = new EmojiPacketDownloadProcess;
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageCoverFinish, this,
            [this, job] { release(job); });
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageCoverFinish, this,
            &EmojiPacketDownloader::slot_downloadPackageCoverFinish);
    job->downloadEmotionPacketCover(packet);
}

void EmojiPacketDownloader::downloadEmotionPacketsCover(const QList<EmojiPacketDetail> &packets)
{
    for (const EmojiPacketDetail &packet : packets)
        downloadEmotionPacketCover(packet);
}

void EmojiPacketDownloader::downloadEmotionPacketBackground(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty())
        return;
    auto *job = new EmojiPacketDownloadProcess;
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageBackgroundFinish, this,
            [this, job] { release(job); });
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageBackgroundFinish, this,
            &EmojiPacketDownloader::slot_downloadPackageBackgroundFinish);
    job->downloadEmotionPacketBackground(packet);
}

void EmojiPacketDownloader::downloadEmotionPacketDiagram(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty())
        return;
    auto *job = new EmojiPacketDownloadProcess;
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageDiagramFinish, this,
            [this, job] { release(job); });
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageDiagramFinish, this,
            &EmojiPacketDownloader::slot_downloadPackageDiagramFinish);
    job->downloadEmotionPacketDiagram(packet);
}

void EmojiPacketDownloader::downloadEmotionPacketThumbnails(const EmojiPacketDetail &packet)
{
    if (packet.packetId.isEmpty())
        return;
    auto *job = new EmojiPacketDownloadProcess;
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageThumbnailsFinish, this,
            [this, job] { release(job); });
    connect(job, &EmojiPacketDownloadProcess::signal_downloadPackageThumbnailsFinish, this,
            &EmojiPacketDownloader::slot_downloadPackageThumbnailsFinish);
    job->downloadEmotionPacketThumbnails(packet);
}

void EmojiPacketDownloader::downloadEmotionPicture(const EmojiDetail &emoji)
{
    // The picture's own id is what counts here; the pack id is not checked.
    if (emoji.emojiId.isEmpty())
        return;
    auto *job = new EmojiPacketDownloadProcess;
    connect(job, &EmojiPacketDownloadProcess::signal_downloadSinglePackagePictureFinish, this,
            [this, job] { release(job); });
    connect(job, &EmojiPacketDownloadProcess::signal_downloadSinglePackagePictureFinish, this,
            &EmojiPacketDownloader::slot_downloadSinglePackagePictureFinish);
    job->downloadEmotionPicture(emoji);
}

void EmojiPacketDownloader::abortDownloadEmotionPackage(const QString &packetId)
{
    // An unknown id gives a null pointer, and so does an entry whose job has been destroyed. The
    // abort only marks the job, which stays registered until it reports.
    EmojiPacketDownloadProcess *job = m_registry.value(packetId);
    if (job)
        job->abortDownloadEmotionPackage(packetId);
}

int EmojiPacketDownloader::registeredJobs() const
{
    int count = 0;
    // A job started without relay is deleted without passing through release, so its entry stays
    // behind with a pointer that has turned null; such entries count as 0.
    for (const QPointer<EmojiPacketDownloadProcess> &job : m_registry)
        count += job ? 1 : 0;
    return count;
}

void EmojiPacketDownloader::release(EmojiPacketDownloadProcess *job)
{
    // Deletion waits for the event loop, so the job can still be asked for its id below and can
    // finish the method that emitted the signal.
    job->deleteLater();
    const QString id = job->packetId();
    // Compared by pointer, not by id alone: a cover job, or an earlier job for the same pack, must
    // not remove the entry of the whole-pack job now registered under that id.
    if (m_registry.value(id) == job)
        m_registry.remove(id);
}

// This relay and those below pass the outcome on unchanged, so that listeners connect once to the
// long-lived downloader and not to each job. On failure the jobs send an empty path.
void EmojiPacketDownloader::slot_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                                            QString strPicturePath)
{
    emit signal_downloadPackageCoverFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                                                 QString strPicturePath)
{
    emit signal_downloadPackageBackgroundFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageDiagramFinish(QString strPackageID, bool bResult,
                                                              QString strPicturePath)
{
    emit signal_downloadPackageDiagramFinish(strPackageID, bResult, strPicturePath);
}

void EmojiPacketDownloader::slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult)
{
    emit signal_downloadPackageThumbnailsFinish(strPackageID, bResult);
}

void EmojiPacketDownloader::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    emit signal_downloadPackageFinish(strPackageID, bResult);
}

void EmojiPacketDownloader::slot_downloadSinglePackagePictureFinish(QString strPackageID,
                                                                    bool bResult,
                                                                    QString strPictureID,
                                                                    QString strPicturePath)
{
    emit signal_downloadSinglePackagePictureFinish(strPackageID, bResult, strPictureID,
                                                   strPicturePath);
}
