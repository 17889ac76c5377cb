/*
 * Fetches the files of one pack, or one picture, and reports by signals. An entry method stores
 * the record, makes sure the pack folder exists and starts its parts. Cover, background and
 * diagram are one transfer each, while thumbnails and pictures work through queues with one
 * transfer at a time. In a whole-pack job the parts run side by side and meet in partSucceeded,
 * where the last one to succeed reports the pack; the first failure reports it as failed. Files
 * already present are skipped, so a job can end inside its entry call.
 */
#include "emojipack/emojipacketdownloadprocess.h"

#include "custom/emoticonlog.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojipackettransfer.h"

#include <QDir>
#include <QFileInfo>

#define PROCESS_LOG() EMOTICON_LOG("EmojiPacketDownloader", 2)

EmojiPacketDownloadProcess::EmojiPacketDownloadProcess(QObject *parent)
    : QObject(parent)
{
}

void EmojiPacketDownloadProcess::reportPack(bool success)
{
    // The parts run side by side: a second failing part, or one failing as
    // the start runs, must not report the pack again.
    if (m_reported)
        return;
    // Set before the signal goes out: connected slots run inside the emit and could lead back
    // here.
    m_reported = true;
    emit signal_downloadPackagePicturesFinish(m_record.packetId, success);
}

// ---- entries ------------------------------------------------------------------------

bool EmojiPacketDownloadProcess::enter(const char *entry, const EmojiPacketDetail &packet,
                                       Kind kind)
{
    PROCESS_LOG() << "entry " << entry << " packetID = " << packet.packetId;
    // Kept because the answers to transfers arrive after the entry method has returned, and each
    // later step takes names and ids from this record.
    m_record = packet;
    // The first entry decides the kind, which later tells failEntry which signal to send and the
    // parts whether they belong to a whole-pack join.
    if (m_kind == KindNone)
        m_kind = kind;
    if (initLocalPath())
        return true;
    PROCESS_LOG() << "init Local Path failed!";
    failEntry();
    return false;
}

// No folder for the id, or one that cannot be created, fails the entry before any transfer starts.
// mkpath creates missing parent folders as well.
bool EmojiPacketDownloadProcess::initLocalPath()
{
    const QString folder = EmojiPacketPaths::packFolder(m_record.packetId);
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return true;
    PROCESS_LOG() << "packagedir create failed!";
    return false;
}

// Sends the one finish signal that fits the job's kind, so that a listener hears of a job that
// never got going. A whole pack gets its pack signal alone, without one for each part. Single
// pictures do not come through here; they report their own failures.
void EmojiPacketDownloadProcess::failEntry()
{
    const QString id = m_record.packetId;
    switch (m_kind) {
    case KindWholePack:
    case KindPictures:
        reportPack(false);
        break;
    case KindCover:
        emit signal_downloadPackageCoverFinish(id, false, QString());
        break;
    case KindBackground:
        emit signal_downloadPackageBackgroundFinish(id, false, QString());
        break;
    case KindDiagram:
        emit signal_downloadPackageDiagramFinish(id, false, QString());
        break;
    case KindThumbnails:
        emit signal_downloadPackageThumbnailsFinish(id, false);
        break;
    default:
        break;
    }
}

void EmojiPacketDownloadProcess::downloadEmotionPacket(const EmojiPacketDetail &packet)
{
    if (!enter("downloadEmotionPacket", packet, KindWholePack))
        return;
    // Pictures must start last. A single file already present only sets its done flag and does not
    // test whether the pack is complete; thumbnails and pictures do test it. With everything on
    // disk, the first three set their flags, the thumbnails find the pictures outstanding, and the
    // pictures then find all others done and report. Started in the reverse order, the last part
    // would set its flag and the pack would never be reported.
    downloadPackageCover();
    downloadPackageBackground();
    downloadPackageDiagram();
    downloadPackageThumbnails();
    downloadPackagePictures();
    PROCESS_LOG() << "exit downloadEmotionPacket";
}

void EmojiPacketDownloadProcess::downloadEmotionPacketCover(const EmojiPacketDetail &packet)
{
    // When enter returns false it has already sent the failure signal, so this and the other
    // entries just return.
    if (!enter("downloadEmotionPacketCover", packet, KindCover))
        return;
    downloadPackageCover();
    PROCESS_LOG() << "exit downloadEmotionPacketCover";
}

void EmojiPacketDownloadProcess::downloadEmotionPacketBackground(const EmojiPacketDetail &packet)
{
    if (!enter("downloadEmotionPacketBackground", packet, KindBackground))
        return;
    downloadPackageBackground();
    PROCESS_LOG() << "exit downloadEmotionPacketBackground";
}

void EmojiPacketDownloadProcess::downloadEmotionPacketDiagram(const EmojiPacketDetail &packet)
{
    if (!enter("downloadEmotionPacketDiagram", packet, KindDiagram))
        return;
    downloadPackageDiagram();
    PROCESS_LOG() << "exit downloadEmotionPacketDiagram";
}

void EmojiPacketDownloadProcess::downloadEmotionPacketThumbnails(const EmojiPacketDetail &packet)
{
    if (!enter("downloadEmotionPacketThumbnails", packet, KindThumbnails))
        return;
    downloadPackageThumbnails();
    PROCESS_LOG() << "exit downloadEmotionPacketThumbnails";
}

void EmojiPacketDownloadProcess::downloadEmotionPacketPictures(const EmojiPacketDetail &packet)
{
    // Reports through the same signal as a whole pack, but when the pictures alone are done.
    if (!enter("downloadEmotionPacketPictures", packet, KindPictures))
        return;
    downloadPackagePictures();
    PROCESS_LOG() << "exit downloadEmotionPacketPictures";
}

void EmojiPacketDownloadProcess::downloadEmotionPicture(const EmojiDetail &emoji)
{
    PROCESS_LOG() << "entry downloadEmotionPicture packetID = " << emoji.packetId;
    // A single picture bypasses enter: m_record is not filled, and the answer is matched to this
    // copy instead.
    m_singleEntry = emoji;
    if (m_kind == KindNone)
        m_kind = KindSinglePicture;
    const QString path = EmojiPacketPaths::picturePath(emoji);
    if (EmojiPacketPaths::isPresent(path)) {
        emit signal_downloadSinglePackagePictureFinish(emoji.packetId, true, emoji.emojiId, path);
        return;
    }
    // Without a path there is nowhere to store the picture, so the failure is reported at once and
    // no transfer starts.
    if (path.isEmpty()) {
        emit signal_downloadSinglePackagePictureFinish(emoji.packetId, false, emoji.emojiId,
                                                       QString());
        return;
    }
    PROCESS_LOG() << "download picture picName = " << emoji.emojiName
                  << " , picId = " << emoji.emojiId;
    fetch(path, emoji.emojiId, emoji.emojiName,
          &EmojiPacketDownloadProcess::slot_downloadSinglePackagePictureFinish);
    PROCESS_LOG() << "exit downloadEmotionPicture";
}

// Only sets a flag; a running transfer is not cancelled. The picture queue reads the flag before
// its next step and then reports the pack as failed, so the finish signal follows later and not
// from this call. An id other than the job's own is ignored.
void EmojiPacketDownloadProcess::abortDownloadEmotionPackage(const QString &packetId)
{
    if (packetId == m_record.packetId)
        m_abort = true;
}

// ---- transfers ------------------------------------------------------------------------

void EmojiPacketDownloadProcess::fetch(const QString &path, const QString &objectId,
                                       const QString &fileName, PartSlot slot)
{
    EmojiPacketTransfer *transfer = EmojiPacketTransfer::fetch(path, objectId, fileName);
    // The connection is made after the transfer exists, so an answer emitted within
    // EmojiPacketTransfer::fetch itself would be missed. With this object as receiver, Qt drops
    // the connection when the job is deleted, and a late answer reaches no dead job.
    connect(transfer, &EmojiPacketTransfer::signal_downloadPicDone, this, slot);
}

// ---- cover, background, diagram -----------------------------------------------------------

QString EmojiPacketDownloadProcess::singleFilePath(Part part) const
{
    // Called for the three single-file parts only, so the default case is the diagram.
    switch (part) {
    case PartCover:
        return EmojiPacketPaths::coverPath(m_record);
    case PartBackground:
        return EmojiPacketPaths::backgroundPath(m_record);
    default:
        return EmojiPacketPaths::diagramPath(m_record);
    }
}

void EmojiPacketDownloadProcess::downloadPackageCover()
{
    PROCESS_LOG() << "entry downloadPackageCover packetID = " << m_record.packetId;
    downloadSingleFile(PartCover);
}

void EmojiPacketDownloadProcess::downloadPackageBackground()
{
    PROCESS_LOG() << "entry downloadPackageBackground packetID = " << m_record.packetId;
    downloadSingleFile(PartBackground);
}

void EmojiPacketDownloadProcess::downloadPackageDiagram()
{
    PROCESS_LOG() << "entry downloadPackageDiagram packetID = " << m_record.packetId;
    downloadSingleFile(PartDiagram);
}

// Ends in one of three ways: a present file is reported as a success at once, a missing path goes
// through singleFileDone as a failure, and otherwise a transfer starts whose slot calls
// singleFileDone later.
void EmojiPacketDownloadProcess::downloadSingleFile(Part part)
{
    const QString path = singleFilePath(part);
    if (EmojiPacketPaths::isPresent(path)) {
        emitSingleFile(part, true, path);
        // Sets the flag directly and leaves the test for completeness to the thumbnails and
        // pictures, which a whole-pack job starts afterwards.
        if (m_kind == KindWholePack)
            m_done[part] = true;
        return;
    }
    if (path.isEmpty()) {
        // A file without a name cannot be fetched.
        singleFileDone(part, PicFileNotOpened);
        return;
    }
    // A transfer's answer does not say which part it belongs to, so each part has its own slot
    // that supplies it.
    switch (part) {
    case PartCover:
        PROCESS_LOG() << "download package cover name = " << m_record.coverName
                      << " , coverid = " << m_record.coverId;
        fetch(path, m_record.coverId, m_record.coverName,
              &EmojiPacketDownloadProcess::slot_downloadPackageCoverFinish);
        break;
    case PartBackground:
        PROCESS_LOG() << "download package backgroundname = " << m_record.backgroundName
                      << " , backgroundid = " << m_record.backgroundId;
        fetch(path, m_record.backgroundId, m_record.backgroundName,
              &EmojiPacketDownloadProcess::slot_downloadPackageBackgroundFinish);
        break;
    default:
        PROCESS_LOG() << "download package diagram name = " << m_record.diagramName
                      << " , diagramId = " << m_record.diagramId;
        fetch(path, m_record.diagramId, m_record.diagramName,
              &EmojiPacketDownloadProcess::slot_downloadPackageDiagramFinish);
        break;
    }
}

void EmojiPacketDownloadProcess::emitSingleFile(Part part, bool success, const QString &path)
{
    const QString id = m_record.packetId;
    switch (part) {
    case PartCover:
        emit signal_downloadPackageCoverFinish(id, success, path);
        break;
    case PartBackground:
        emit signal_downloadPackageBackgroundFinish(id, success, path);
        break;
    default:
        emit signal_downloadPackageDiagramFinish(id, success, path);
        break;
    }
}

// Turns a transfer's result into the part's signal and, in a whole-pack job, into a step of the
// join. The part's signal goes out before the pack's. Any code but PicDownloaded is a failure, and
// one failed part fails the pack.
void EmojiPacketDownloadProcess::singleFileDone(Part part, Error_Code code)
{
    if (code != PicDownloaded) {
        emitSingleFile(part, false, QString());
        if (m_kind == KindWholePack)
            packFailed();
        return;
    }
    // The path is worked out again from the record; the strings that come with the answer are not
    // used.
    emitSingleFile(part, true, singleFilePath(part));
    if (m_kind == KindWholePack)
        partSucceeded(part);
}

void EmojiPacketDownloadProcess::slot_downloadPackageCoverFinish(Error_Code code, const QString &,
                                                                 const QString &)
{
    PROCESS_LOG() << "entry slot_downloadPackageCoverFinish packetID = " << m_record.packetId
                  << " , resCode = " << int(code);
    singleFileDone(PartCover, code);
}

void EmojiPacketDownloadProcess::slot_downloadPackageBackgroundFinish(Error_Code code,
                                                                      const QString &,
                                                                      const QString &)
{
    PROCESS_LOG() << "entry slot_downloadPackageBackgroundFinish packetID = " << m_record.packetId
                  << " ,resCode = " << int(code);
    singleFileDone(PartBackground, code);
}

void EmojiPacketDownloadProcess::slot_downloadPackageDiagramFinish(Error_Code code, const QString &,
                                                                   const QString &)
{
    PROCESS_LOG() << "entry slot_downloadPackageDiagramFinish packetID = " << m_record.packetId
                  << " ,resCode = " << int(code);
    singleFileDone(PartDiagram, code);
}

// ---- the whole-pack join ------------------------------------------------------------------

void EmojiPacketDownloadProcess::partSucceeded(Part part)
{
    // Looks at the other parts only, as this one has just succeeded. If the pictures finish while
    // the thumbnails are outstanding, they set their flag; the thumbnails later find every other
    // flag set and report the pack. A failed part never sets its flag, so later successes cannot
    // complete the pack.
    bool othersDone = true;
    for (int other = 0; other < PartCount; ++other) {
        if (other != part)
            othersDone = othersDone && m_done[other];
    }
    if (othersDone)
        reportPack(true);
    else
        m_done[part] = true;
}

void EmojiPacketDownloadProcess::packFailed()
{
    reportPack(false);
}

// ---- thumbnails ---------------------------------------------------------------------------

void EmojiPacketDownloadProcess::downloadPackageThumbnails()
{
    PROCESS_LOG() << "entry downloadPackageThumbnails packetID = " << m_record.packetId
                  << " , thumbnails size() = " << m_record.emojis.size();
    // A working copy: entries leave the queue as they are dealt with, while the record keeps the
    // full list.
    m_thumbnailQueue = m_record.emojis;
    downloadNextPackageThumbnail();
}

void EmojiPacketDownloadProcess::downloadNextPackageThumbnail()
{
    while (!m_thumbnailQueue.isEmpty()) {
        // Refers into the queue, so it must not be used once removeFirst has run.
        const EmojiDetail &emoji = m_thumbnailQueue.first();
        const QString path = EmojiPacketPaths::filePath(m_record.packetId, emoji.thumbnailName);
        if (EmojiPacketPaths::isPresent(path)) {
            m_thumbnailQueue.removeFirst();
            continue;
        }
        if (path.isEmpty()) {
            // Calls the slot directly as if a transfer had failed. Its failure branch returns
            // without coming back here, so one thumbnail without a path ends the whole queue.
            slot_downLoadPackageThumbnailFinish(PicFileNotOpened, QString(), QString());
            return;
        }
        PROCESS_LOG() << "download package thumbnail name = " << emoji.thumbnailName
                      << " , thumbnail id = " << emoji.thumbnailId;
        // The entry stays at the head of the queue until its answer arrives; the slot removes it
        // on success and then starts the next.
        fetch(path, emoji.thumbnailId, emoji.thumbnailName,
              &EmojiPacketDownloadProcess::slot_downLoadPackageThumbnailFinish);
        return;
    }
    // Reached when nothing is left to fetch, which includes a pack without emojis: that counts as
    // a success.
    emit signal_downloadPackageThumbnailsFinish(m_record.packetId, true);
    m_thumbnailQueue.clear();
    if (m_kind == KindWholePack)
        partSucceeded(PartThumbnails);
}

void EmojiPacketDownloadProcess::slot_downLoadPackageThumbnailFinish(Error_Code code,
                                                                     const QString &,
                                                                     const QString &)
{
    PROCESS_LOG() << "entry slot_downLoadPackageThumbnailFinish packetID = " << m_record.packetId
                  << " , resCode = " << int(code);
    if (code != PicDownloaded) {
        emit signal_downloadPackageThumbnailsFinish(m_record.packetId, false);
        if (m_kind == KindWholePack)
            packFailed();
        return;
    }
    // Only a success moves the queue on; a failure has returned above with the entry still at its
    // head, and nothing tries it again.
    if (!m_thumbnailQueue.isEmpty())
        m_thumbnailQueue.removeFirst();
    downloadNextPackageThumbnail();
}

// ---- pictures -----------------------------------------------------------------------------

void EmojiPacketDownloadProcess::downloadPackagePictures()
{
    PROCESS_LOG() << "entry downloadPackagePictures packetID = " << m_record.packetId;
    m_pictureQueue = m_record.emojis;
    downloadNextPackagePicture();
}

void EmojiPacketDownloadProcess::downloadNextPackagePicture()
{
    const QString id = m_record.packetId;
    // Taken from the record and therefore constant while the queue shrinks, so total minus queue
    // size is the number of pictures dealt with.
    const qlonglong total = m_record.emojis.size();
    // Needed besides the test in the loop, which does not run on an empty queue: an abort during
    // the last picture's transfer still ends the pack as failed.
    if (m_abort) {
        reportPack(false);
        return;
    }
    bool missing = false;
    while (!m_pictureQueue.isEmpty()) {
        // Tested again for each picture, because a listener to the progress signal below may ask
        // for the abort while the loop runs.
        if (m_abort) {
            reportPack(false);
            return;
        }
        const QString path = EmojiPacketPaths::filePath(id, m_pictureQueue.first().emojiName);
        if (!EmojiPacketPaths::isPresent(path)) {
            missing = true;
            break;
        }
        m_pictureQueue.removeFirst();
        emit signal_downloadPackageProgress(id, total - m_pictureQueue.size(), total);
    }
    // Counts the picture just fetched, which the loop does not report. With 5 pictures and the
    // first 2 present, the loop sends 1 and 2 of 5 and this line repeats 2; once the third has
    // arrived and the fourth is missing, it sends 3. A pack without pictures gives 0 of 0, so a
    // listener must not divide by the total unchecked.
    emit signal_downloadPackageProgress(id, total - m_pictureQueue.size(), total);
    if (missing) {
        // The loop stopped at this entry without removing it, so the queue cannot be empty here.
        const EmojiDetail &emoji = m_pictureQueue.first();
        const QString path = EmojiPacketPaths::filePath(id, emoji.emojiName);
        if (path.isEmpty()) {
            slot_downLoadPackagePictureFinish(PicFileNotOpened, QString(), QString());
            return;
        }
        PROCESS_LOG() << "download package Emotionname = " << emoji.emojiName
                      << " , EmotionID = " << emoji.emojiId;
        fetch(path, emoji.emojiId, emoji.emojiName,
              &EmojiPacketDownloadProcess::slot_downLoadPackagePictureFinish);
        return;
    }
    m_pictureQueue.clear();
    // A pictures-only job started no other parts, so their flags would never be set and the join
    // could not complete; it reports directly.
    if (m_kind != KindWholePack)
        reportPack(true);
    else
        partSucceeded(PartPictures);
}

void EmojiPacketDownloadProcess::slot_downLoadPackagePictureFinish(Error_Code code, const QString &,
                                                                   const QString &)
{
    PROCESS_LOG() << "entry slot_downLoadPackagePictureFinish packetID = " << m_record.packetId
                  << " , resCode = " << int(code);
    if (code != PicDownloaded) {
        // Unlike thumbnails, pictures have no finish signal for the part: their failure is the
        // pack's failure, whatever the kind of job.
        reportPack(false);
        return;
    }
    if (!m_pictureQueue.isEmpty())
        m_pictureQueue.removeFirst();
    downloadNextPackagePicture();
}

// ---- a single picture ---------------------------------------------------------------------

void EmojiPacketDownloadProcess::slot_downloadSinglePackagePictureFinish(Error_Code code,
                                                                         const QString &,
                                                                         const QString &)
{
    PROCESS_LOG() << "entry slot_downloadSinglePackagePictureFinish packetID = "
                  << m_singleEntry.packetId << " , resCode = " << int(code);
    // Answers from the stored entry, as m_record is empty in a single-picture job. Neither the
    // join nor reportPack is involved.
    const EmojiDetail &emoji = m_singleEntry;
    if (code != PicDownloaded) {
        emit signal_downloadSinglePackagePictureFinish(emoji.packetId, false, emoji.emojiId,
                                                       QString());
        return;
    }
    emit signal_downloadSinglePackagePictureFinish(emoji.packetId, true, emoji.emojiId,
                                                   EmojiPacketPaths::picturePath(emoji));
}
