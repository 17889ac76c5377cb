/*
 * Keeps the user's emoji packs in step between the service, the local store and the files on disk.
 * A refresh starts in getSelfEmojiPacket, goes through mergeEmojiPacketWithRemote and, when the
 * service lists new packs, through a chain of detail requests to finishDetailChain. It holds
 * busyMutex all that time, across returns to the event loop, so every way out of it has to unlock.
 * versionInfo, the list version and the ordered pack ids, is shared by refresh, add and delete,
 * each of which saves it after a change.
 */
#include "emojipack/emojiplatform.h"

#include "custom/emoticonlog.h"
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojiplatformdatabaseinterface.h"

#include "emoji/httpaddemojipacket.h"
#include "emoji/httpgetemojipacketinfo.h"
#include "emoji/httpgetemojipacketlist.h"
#include "emoji/httpremoveemojipacket.h"
#include "emojipack/emojipacketpaths.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#define PLATFORM_LOG(level) EMOTICON_LOG("EmojiPlatform", (level))

namespace {

// The service's refusal of a removal of a pack it does not hold.
const char kNotFoundText[] = "data not found";

// The pack's emojis as files of that pack: an emoji naming another pack id
// would otherwise be fetched into, and shown from, that other pack's folder.
EmojiPacketDetail ownEmojis(EmojiPacketDetail packet)
{
    for (EmojiDetail &emoji : packet.emojis)
        emoji.packetId = packet.packetId;
    return packet;
}

} // namespace

EmojiPlatform *EmojiPlatform::instance()
{
    // The lambda runs once, on the first call. The record type is registered before the platform
    // exists, because Qt needs the registration to carry it through queued signals.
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

// A store that fails to initialize is only logged, and the downloader is connected all the same.
// Its signals are passed straight on except for the pack outcome, which goes through a slot that
// records it first.
void EmojiPlatform::initialDatabase()
{
    database = new EmojiPlatformDatabaseInterface(this);
    if (database->initialize() != 0)
        PLATFORM_LOG(5) << "initialDatabase error";
    downloader = EmojiPacketDownloader::instance();
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageProgress, this,
            &EmojiPlatform::signal_downloadPackageProgress);
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageFinish, this,
            &EmojiPlatform::slot_DownloadPackageFinish);
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageCoverFinish, this,
            &EmojiPlatform::signal_downloadPackageCoverFinish);
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageBackgroundFinish, this,
            &EmojiPlatform::signal_downloadPackageBackgroundFinish);
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageDiagramFinish, this,
            &EmojiPlatform::signal_downloadPackageDiagramFinish);
    connect(downloader, &EmojiPacketDownloader::signal_downloadPackageThumbnailsFinish, this,
            &EmojiPlatform::signal_downloadPackageThumbnailsFinish);
    connect(downloader, &EmojiPacketDownloader::signal_downloadSinglePackagePictureFinish, this,
            &EmojiPlatform::signal_downloadSinglePackagePictureFinish);
}

void EmojiPlatform::getSelfEmojiPacket()
{
    // tryLock and not lock: the mutex stays held after this method returns, so a second call on
    // the same thread would block the event loop that has to deliver the answer. Such a call is
    // dropped with a log line and no signal.
    if (!busyMutex.tryLock()) {
        PLATFORM_LOG(3) << "You are getting emoji packet, try later again.";
        return;
    }
    versionInfo = database->getEmojiPacketVersionInfo();
    // A stored version that is empty names no valid version.
    if (versionInfo.version.isEmpty())
        versionInfo.version = QStringLiteral("-1");
    auto *client = new HttpGetEmojiPacketList(this);
    connect(client, &HttpGetEmojiPacketList::signal_OnRequestFinish, this,
            [this, client](int code, QList<EmojiPacketDetail> packets, QString version) {
                client->deleteLater();
                mergeEmojiPacketWithRemote(code, packets, version);
            });
    const int sent
        = client->getEmojiPacketList(HttpGetEmojiPacketList::kTypeOwn, versionInfo.version);
    if (sent != 0) {
        // Nothing was sent, so no answer comes: answer as a failed list.
        delete client;
        // The merge's error branch also releases busyMutex; without this call each later refresh
        // would be turned away as busy.
        mergeEmojiPacketWithRemote(sent, {}, QString());
    }
}

void EmojiPlatform::mergeEmojiPacketWithRemote(int iCode, QList<EmojiPacketDetail> listEmojiPacket,
                                               QString version)
{
    // Read before the code is looked at, as both outcomes need it: a failed list shows these
    // packs, a good one joins them with the newly fetched ones.
    addedPackets = database->getAddedEmojiPackets();
    for (const EmojiPacketDetail &packet : qAsConst(addedPackets)) {
        // 0 is the value before any outcome is recorded; slot_DownloadPackageFinish writes 1 or 2.
        // A pack whose download was cut short by the program's end is thus taken up again here,
        // while one recorded as failed is not.
        if (packet.downloadStatus == 0)
            downloader->downloadEmotionPacket(packet, true);
    }
    if (iCode != 0) {
        PLATFORM_LOG(5) << "HttpGetEmojiPacketList return error: " << QString::number(iCode)
                        << " return local added list.";
        // Unlocked before the signal, so that a listener can start a new refresh from its slot.
        busyMutex.unlock();
        bool mismatch = false;
        QList<EmojiPacketDetail> arranged
            = arrangeByOrder(addedPackets, versionInfo.packets, &mismatch);
        // A stored pack that the id list lacks shows that the two disagree. With ids A, B and
        // stored packs A, C the arranged list is A and a default record; the default one is
        // dropped and A alone is shown. Version "-1" with no ids is saved, so that the next
        // refresh does not build on the faulty list.
        if (mismatch) {
            arranged.erase(std::remove_if(arranged.begin(), arranged.end(),
                                          [](const EmojiPacketDetail &packet) {
                                              return packet.packetId.isEmpty();
                                          }),
                           arranged.end());
            database->updateEmojiPacketsVersion(QStringLiteral("-1"), QStringList());
        }
        // The stored list stands in for the service's, so listeners get code 0 although the
        // request failed.
        emit signal_GetSelfEmojiPacket(0, arranged);
        downloader->downloadEmotionPacketsCover(addedPackets);
        return;
    }
    // Copied before versionInfo is overwritten below, as the comparison needs both lists. With old
    // ids A, B, C and a reply of D, A, C, D is to be added and B to be deleted, and the saved
    // order becomes D, A, C.
    const QStringList oldIds = versionInfo.packets;
    QStringList newIds;
    QStringList idsToAdd;
    for (const EmojiPacketDetail &packet : qAsConst(listEmojiPacket)) {
        newIds.append(packet.packetId);
        if (!oldIds.contains(packet.packetId))
            idsToAdd.append(packet.packetId);
    }
    versionInfo.version = version;
    versionInfo.packets = newIds;
    writeVersionInfo();
    QStringList idsToDelete;
    for (const QString &id : oldIds) {
        if (newIds.contains(id))
            continue;
        idsToDelete.append(id);
        // The files go while the store can still name them: the names come from the pack's row,
        // which delEmojiPackets deletes afterwards.
        removeEmojiPacketFiles(getSavedEmojiPacketDetail(id));
    }
    if (!idsToDelete.isEmpty())
        database->delEmojiPackets(idsToDelete);
    if (idsToAdd.isEmpty()) {
        busyMutex.unlock();
        return;
    }
    fetchNextPacketDetail(idsToAdd, {});
}

// Asks for the first pending id and calls itself with the rest when the answer is in. The results
// so far travel by value in the lambda, so no member holds the state of the chain. With B and C
// pending, B's answer leads to a call with C, and C's answer to one with an empty list, which
// finishes the refresh. An id whose request fails is left out and the chain goes on.
void EmojiPlatform::fetchNextPacketDetail(const QStringList &pending,
                                          const QList<EmojiPacketDetail> &results)
{
    if (pending.isEmpty()) {
        finishDetailChain(results);
        return;
    }
    QStringList rest = pending;
    const QString id = rest.takeFirst();
    auto *client = new HttpGetEmojiPacketInfo(this);
    connect(client, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, client, rest, results](int code, const EmojiPacketDetail &packet) {
                client->deleteLater();
                QList<EmojiPacketDetail> fetched = results;
                if (code == 0)
                    fetched.append(packet);
                fetchNextPacketDetail(rest, fetched);
            });
    // No answer follows a request that was not sent, so the chain has to move on from here; if it
    // stopped, busyMutex would stay locked.
    if (client->getEmojiPacketInfo(id) != 0) {
        delete client;
        fetchNextPacketDetail(rest, results);
    }
}

void EmojiPlatform::finishDetailChain(QList<EmojiPacketDetail> results)
{
    // Status 1 marks a pack as added by the user. getAddedEmojiPackets selects by it, so it has to
    // be set before the packs are stored.
    for (EmojiPacketDetail &packet : results)
        packet.status = 1;
    database->addEmojiPackets(results);
    addedPackets = results + addedPackets;
    // addedPackets was read before the merge deleted anything, so it can still hold packs that are
    // now gone. Their ids are not in the new order, so arrangeByOrder leaves them out; that is
    // expected here, hence no mismatch flag.
    const QList<EmojiPacketDetail> arranged
        = arrangeByOrder(addedPackets, versionInfo.packets, nullptr);
    busyMutex.unlock();
    emit signal_GetSelfEmojiPacket(0, arranged);
    downloader->downloadEmotionPackets(arranged);
}

void EmojiPlatform::getAllEmojiPacket()
{
    auto *client = new HttpGetEmojiPacketList(this);
    connect(client, &HttpGetEmojiPacketList::signal_OnRequestFinish, this,
            [this, client](int code, QList<EmojiPacketDetail> packets, const QString &) {
                client->deleteLater();
                const EmojiPacketVersionInfo stored = database->getEmojiPacketVersionInfo();
                for (EmojiPacketDetail &packet : packets) {
                    // A pack of the user's saved list gets status 1 and the download status from
                    // the store; the others keep what the reply gave them.
                    if (!stored.packets.contains(packet.packetId))
                        continue;
                    packet.status = 1;
                    packet.downloadStatus
                        = database->getSavedEmojiPacketDetail(packet.packetId).downloadStatus;
                }
                // Sent for a failed request too, with its code. The covers are asked for
                // afterwards, so a listener knows the packs before those covers are reported.
                emit signal_GetAllEmojiPacket(code, packets);
                downloader->downloadEmotionPacketsCover(packets);
            });
    client->getEmojiPacketList(HttpGetEmojiPacketList::kTypeAll, QString());
}

void EmojiPlatform::addEmojiPacket(const QString &packetId)
{
    if (packetId.isEmpty()) {
        PLATFORM_LOG(5) << "addEmojiPacket return because id is null.";
        return;
    }
    auto *client = new HttpAddEmojiPacket(this);
    connect(client, &HttpAddEmojiPacket::signal_OnRequestFinish, this,
            [this, client, packetId](int code, const QString &version, EmojiPacketDetail packet) {
                client->deleteLater();
                if (code != 0) {
                    // Default but for the id, so the caller knows which pack failed.
                    EmojiPacketDetail failed;
                    failed.packetId = packetId;
                    emit signal_AddEmojiPacket(code, failed);
                    return;
                }
                // Nothing is written when the pack is already listed under the same version, and
                // it keeps its place. Otherwise its id goes to the front: ids B, A and a new pack
                // C give C, B, A. removeAll comes first so that a pack added again is moved and
                // not listed twice.
                if (versionInfo.version.isEmpty() || versionInfo.version != version
                    || !versionInfo.packets.contains(packet.packetId)) {
                    versionInfo.version = version;
                    versionInfo.packets.removeAll(packet.packetId);
                    versionInfo.packets.prepend(packet.packetId);
                    writeVersionInfo();
                }
                packet.status = 1;
                // Stored before the download starts, because the outcome is recorded by an UPDATE,
                // which has no effect without the row.
                database->addEmojiPacket(packet);
                emit signal_AddEmojiPacket(0, packet);
                downloader->downloadEmotionPacket(packet, true);
            });
    client->addEmojiPacket(packetId);
}

void EmojiPlatform::deleteEmojiPacket(const QString &packetId)
{
    auto *client = new HttpRemoveEmojiPacket(this);
    connect(client, &HttpRemoveEmojiPacket::signal_OnRequestFinish, this,
            [this, client, packetId](int code, const QString &text) {
                client->deleteLater();
                // A pack the service does not hold counts as deleted: the local copy still has to
                // go, and the listener is told 0. Any other error leaves the local state as it
                // was.
                if (code != 0 && text != QLatin1String(kNotFoundText)) {
                    PLATFORM_LOG(5) << "deleteEmojiPacket failed.";
                    emit signal_DeleteEmojiPacket(code, packetId);
                    return;
                }
                removeLocalEmojiPacket(packetId, text);
                emit signal_DeleteEmojiPacket(0, packetId);
            });
    client->removeEmojiPacket(packetId);
}

// The text has two meanings: after a removal it is the list's new version, otherwise it is the
// refusal, which brings no version, so the known one stays.
void EmojiPlatform::removeLocalEmojiPacket(const QString &packetId, const QString &text)
{
    if (text != QLatin1String(kNotFoundText))
        versionInfo.version = text;
    else
        PLATFORM_LOG(5) << "packet: [" << packetId << "] not found in server!";
    versionInfo.packets.removeAll(packetId);
    writeVersionInfo();
    // Files first: the record read here supplies their names, and the two deletes after it remove
    // the rows it is read from.
    removeEmojiPacketFiles(getSavedEmojiPacketDetail(packetId));
    database->delEmojiPacket(packetId);
    database->delEmojis(packetId);
}

void EmojiPlatform::removeEmojiPacketFiles(const EmojiPacketDetail &packet)
{
    // Every file the pack's downloads can have left, the unfinished ones too;
    // the folders go only once empty, so nothing else kept there is touched.
    QStringList paths { EmojiPacketPaths::coverPath(packet),
                        EmojiPacketPaths::backgroundPath(packet),
                        EmojiPacketPaths::diagramPath(packet) };
    for (const EmojiDetail &emoji : packet.emojis) {
        // Built with the pack's id and not the one each emoji carries, so the removal keeps to
        // this pack's folder.
        paths << EmojiPacketPaths::filePath(packet.packetId, emoji.emojiName)
              << EmojiPacketPaths::filePath(packet.packetId, emoji.thumbnailName);
    }
    for (const QString &path : qAsConst(paths)) {
        // A file without a name has an empty path; without this test the second remove would go
        // for a file called ".tmp" in the working directory.
        if (path.isEmpty())
            continue;
        QFile::remove(path);
        QFile::remove(path + QLatin1String(".tmp"));
    }
    // packFolder makes a missing folder, so the folder may be new at this point; the last rmdir
    // takes it away again.
    const QString folder = EmojiPacketPaths::packFolder(packet.packetId);
    if (folder.isEmpty())
        return;
    // The sub-folders go before the pack folder, since rmdir removes only an empty folder.
    for (const char *subFolder : { "cover", "background", "diagram" })
        QDir().rmdir(folder + QLatin1String(subFolder));
    QDir().rmdir(folder);
}

void EmojiPlatform::sortEmojiPackets(QStringList &ids)
{
    Q_UNUSED(ids)
}

void EmojiPlatform::getPacketDetail(const QString &packetId)
{
    const EmojiPacketDetail stored = ownEmojis(getSavedEmojiPacketDetail(packetId));
    // A stored pack is answered inside this call, so the listener must be connected before
    // calling. No download is started in that case.
    if (!stored.packetId.isEmpty()) {
        emit signal_PacketDetail(0, stored);
        return;
    }
    auto *client = new HttpGetEmojiPacketInfo(this);
    connect(client, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, client](int code, const EmojiPacketDetail &reply) {
                client->deleteLater();
                const EmojiPacketDetail packet = ownEmojis(reply);
                // The detail is announced before the downloads are started, so a window knows the
                // pack by the time their files are reported.
                emit signal_PacketDetail(code, packet);
                downloader->downloadEmotionPacketBackground(packet);
                downloader->downloadEmotionPacketThumbnails(packet);
                downloader->downloadEmotionPacketDiagram(packet);
                for (const EmojiDetail &emoji : packet.emojis)
                    downloader->downloadEmotionPicture(emoji);
            });
    client->getEmojiPacketInfo(packetId);
}

EmojiPacketDetail EmojiPlatform::getSavedEmojiPacketDetail(const QString &packetId)
{
    return database->getSavedEmojiPacketDetail(packetId);
}

QList<EmojiPacketDetail> EmojiPlatform::getAddedEmojiPackets()
{
    return database->getAddedEmojiPackets();
}

void EmojiPlatform::downloadEmojiPacket(const EmojiPacketDetail &packet)
{
    if (!packet.packetId.isEmpty())
        downloader->downloadEmotionPacket(packet, true);
}

void EmojiPlatform::downloadEmojiPacketById(const QString &packetId)
{
    if (packetId.isEmpty()) {
        PLATFORM_LOG(5) << "packetId cannot be null";
        return;
    }
    const EmojiPacketDetail stored = getSavedEmojiPacketDetail(packetId);
    // An empty id is how the store says that it has no such pack. The detail is then fetched for
    // the download only and is not stored here.
    if (!stored.packetId.isEmpty()) {
        downloader->downloadEmotionPacket(stored, true);
        return;
    }
    auto *client = new HttpGetEmojiPacketInfo(this);
    connect(client, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, this,
            [this, client](int, const EmojiPacketDetail &packet) {
                client->deleteLater();
                downloader->downloadEmotionPacket(packet, true);
            });
    client->getEmojiPacketInfo(packetId);
}

void EmojiPlatform::abortDownload(const QString &packetId)
{
    downloader->abortDownloadEmotionPackage(packetId);
}

QList<EmojiPacketDetail> EmojiPlatform::arrangeByOrder(const QList<EmojiPacketDetail> &packets,
                                                       const QStringList &order, bool *mismatch)
{
    // At least one place per id, so each position found by indexOf is in range. With order A, B, C
    // and packs C, A, X the result is A, a default record, C, and X sets the flag.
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
        // Of two records with the same id the later one wins.
        arranged[position] = packet;
    }
    if (mismatch)
        *mismatch = unlisted;
    return arranged;
}

void EmojiPlatform::slot_DownloadPackageFinish(QString strPackageID, bool bResult)
{
    // Recorded before the signal goes on, so that a listener reading the pack from the store finds
    // the new status: 1 for success, 2 for failure.
    database->updateDownloadStatus(strPackageID, bResult ? 1 : 2);
    emit signal_downloadPackageFinish(strPackageID, bResult);
}

void EmojiPlatform::writeVersionInfo()
{
    database->updateEmojiPacketsVersion(versionInfo);
}
