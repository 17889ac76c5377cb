// The cloud half of the emoticon manager: uploads into the user's cloud set,
// its deletions and moves (on the service first, then locally), the fetches
// of the cloud and the promotion set, the paced picture downloads, the
// changes made on another device and the list versions.
#include "custom/cemoticonmanager.h"

#include "basicinfo/dbcloudimg.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "custom/emoticonlog.h"
#include "custom/loademotionthread.h"
#include "errormessage.h"
#include "facade/httpmgr.h"
#include "maineventprocess.h"
#include "records/account/loginconfigdata.h"
#include "transfer/chttpfunnew.h"
#include "workers/basicinfodboperatethread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

namespace {

#define CLOUD_LOG(level) EMOTICON_LOG("CEmoticonManager", (level))

// Upper limit of the cloud set. With 495 pictures in it and 20 chosen, the first batch gets room
// for 5.
constexpr int kCloudMaxSize = 500;
// Transfers started together. A batch is registered in one request, and the next one starts after
// that.
constexpr int kUploadBatch = 10;
// 1024 * 1024 bytes. A GIF of exactly this size still passes, since only larger ones are refused.
constexpr qint64 kGifMaxBytes = 1048576;
constexpr int kPictureMaxSide = 600;
// A tick starts at most one download, so a queue sends out no more than about five requests a
// second.
constexpr int kDownloadTickMs = 200;

// These values go to startWorker() and must equal the cloud jobs of its own enum in
// cemoticonmanager.cpp; the compiler does not check the match.
enum CloudJob {
    CloudJobDelete = 8,
    CloudJobMove = 9,
    CloudJobAppend = 10,
    CloudJobReset = 11,
    CloudJobResetPromotion = 12,
};

// Kinds of change reported from another device; processCloudNotifications() skips other numbers.
enum NotificationType { NotifyAdded = 1, NotifyDeleted = 2, NotifyMoved = 3 };

// A service name can equal the list file's: such an entry is no picture of
// the set, and its path is neither downloaded to nor deleted.
bool isListFilePath(const QString &path)
{
    return QFileInfo(path).fileName() == QLatin1String("UserDefine.xml");
}

// The table is handled as a copy: callers read it here, change it and hand it back whole through
// publishCloudTable(). Until then the context still holds the old state. Without a context the
// copy is empty and publishing does nothing.
QMap<QString, GIFEMOTICON> cloudTable()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getCloudEmoticonList() : QMap<QString, GIFEMOTICON>();
}

void publishCloudTable(const QMap<QString, GIFEMOTICON> &table)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->setCloudEmoticonList(table);
}

// The paths of the cloud pictures, kept beside the table and changed along with it.
// prepareCloudUpload() uses them to tell whether a file belongs to the set.
QList<QString> cloudPaths()
{
    const AppContext *context = CommonFun::getAppContext();
    return context ? context->getCloudPathList() : QList<QString>();
}

void publishCloudPaths(const QList<QString> &paths)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->setCloudPathList(paths);
}

// kind is 0 for the cloud set and 1 for the promotion set.
void storeVersion(int kind, const QString &version)
{
    // No worker while the user's database is closed (before login, during
    // exit): the version is not kept, and the next list is asked for in full.
    BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance();
    if (!worker) {
        CLOUD_LOG(4) << "no database for the emoticon version" << kind;
        return;
    }
    worker->updateEmoVersion(kind, version);
}

GIFEMOTICON cloudRecord(const QString &path, const QString &time, const QString &requestId)
{
    GIFEMOTICON record;
    record.imagePath = path;
    record.imageTime = time;
    record.requestId = requestId;
    return record;
}

// The size a picture is sent at: neither side above 600 pixels, the factor
// taken in single precision and truncated.
QSize uploadSize(const QSize &size)
{
    const int width = size.width();
    const int height = size.height();
    QSize result = size;
    // 1200 x 800 has the factor 0.5 and becomes 600 x 400; 1000 x 333 has 0.6, and 199.8 is cut to
    // 199. A square meets both conditions, but both work from the original sides, so the second
    // gives the same size again. A picture within the limit keeps its size.
    if (width >= height && width > kPictureMaxSide)
        result = QSize(kPictureMaxSide, int(height * (float(kPictureMaxSide) / float(width))));
    if (height >= width && height > kPictureMaxSide)
        result = QSize(int(width * (float(kPictureMaxSide) / float(height))), kPictureMaxSide);
    return result;
}

} // namespace

void CEmoticonManager::connectCloudService()
{
    HttpMgr *facade = HttpMgr::instance();
    // The list reply is passed straight on as a signal, while the other replies go to slots
    // because the manager has to change its own state. This runs once, from the constructor; a
    // second call would have each reply handled twice.
    connect(facade, &HttpMgr::signal_getCloudEmotionListFinished, this,
            &CEmoticonManager::signal_getCloudEmotionListFinished);
    connect(facade, &HttpMgr::signal_addCloudEmotionFinished, this,
            &CEmoticonManager::slot_addCloudEmotionFinished);
    connect(facade, &HttpMgr::signal_deleteCloudEmotionFinished, this,
            &CEmoticonManager::slot_deleteCloudEmotionFinished);
    connect(facade, &HttpMgr::signal_moveCloudEmotionFinished, this,
            &CEmoticonManager::slot_moveCloudEmotionFinished);
    connect(facade, &HttpMgr::signal_getCloudPromotionEmotionListFinished, this,
            &CEmoticonManager::slot_getCloudPromotionEmotionListFinished);
}

void CEmoticonManager::showCloudMessage(const QString &text) const
{
    ErrorMessage message(QString(), QStringLiteral("确定"));
    message.showMessage(tr("tip"), text);
}

QMap<QString, GIFEMOTICON> CEmoticonManager::getCloudEmoticonMap() const
{
    return cloudTable();
}

void CEmoticonManager::setCloudEmoticonMap(const QMap<QString, GIFEMOTICON> &map)
{
    publishCloudTable(map);
}

// ---- uploads ---------------------------------------------------------------

void CEmoticonManager::addCloudEmoticons(const QStringList &paths)
{
    CLOUD_LOG(2) << "entry fun CEmoticonManager::addCloudEmoticons(),count=" << paths.size();
    if (paths.isEmpty())
        return;
    // Checked before the members below are reset, as resetting them would wipe out the progress of
    // the running upload.
    if (isUploadingCloud()) {
        showCloudMessage(tr("addingCloudImg"));
        return;
    }
    m_uploadIndex = 0;
    m_uploadsInFlight.clear();
    m_uploadedRecords.clear();
    m_selectedCount = paths.size();
    const int cloudSize = cloudTable().size();
    if (cloudSize >= kCloudMaxSize) {
        showCloudMessage(tr("emoGrpMaxSize"));
        return;
    }
    // The menu is switched off for the whole upload, so each way out from here has to switch it on
    // again, either directly or through reportCloudAddResult().
    emit signal_isCloudTableMenuEnable(false);
    m_uploadedCount = 0;
    const int room = std::min(kCloudMaxSize - cloudSize, int(paths.size()));
    m_uploadQueue = paths;
    // The first batch skips a picture whose content is already in flight. The limit counts started
    // uploads, not paths looked at: of 12 paths with 2 unusable, all 12 are examined and 10
    // started.
    if (startCloudUploads(std::min(room, kUploadBatch), true) == 0) {
        // Read before the queue is cleared. A single picture has already had its own message, and
        // a cloud folder that could not be made has emptied the queue and shown one too, so only a
        // larger selection gets the summary.
        const bool several = m_uploadQueue.size() > 1;
        m_uploadQueue.clear();
        if (several)
            reportCloudAddResult();
        else
            emit signal_isCloudTableMenuEnable(true);
    }
    CLOUD_LOG(2) << "exit fun CEmoticonManager::addCloudEmoticons()";
}

int CEmoticonManager::startCloudUploads(int count, bool skipDuplicates)
{
    int started = 0;
    // The size is asked again in every round because prepareCloudUpload() can empty the queue,
    // which ends the loop.
    while (m_uploadIndex < m_uploadQueue.size() && started < count) {
        const QString path = prepareCloudUpload(m_uploadQueue.at(m_uploadIndex));
        if (!path.isEmpty() && !(skipDuplicates && m_uploadsInFlight.contains(path))) {
            m_uploadsInFlight.append(path);
            ++started;
        }
        // Moves on whether or not the upload started, so a picture that failed is not tried again
        // in a later batch.
        ++m_uploadIndex;
    }
    return started;
}

QString CEmoticonManager::prepareCloudUpload(const QString &path)
{
    // Only a single picture gets a message for its own failure; in a larger selection the failures
    // are counted and told once at the end.
    const bool single = m_uploadQueue.size() == 1;
    if (!QDir().mkpath(m_cloudFolder)) {
        // Without the folder no picture can be prepared, so the whole upload is given up. path
        // refers into the queue and must not be used after this.
        m_uploadQueue.clear();
        showCloudMessage(tr("failToAddExpression"));
        return QString();
    }
    // The copy goes to a name of its own first, so a picture of the same
    // name in the folder is never mistaken for it.
    const QString suffix = QFileInfo(path).suffix();
    QTemporaryFile copy(m_cloudFolder + QLatin1String("/upload-XXXXXX")
                        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    // The copy is meant to outlive this object under its final name, so every failure below has to
    // remove it itself.
    copy.setAutoRemove(false);
    QFile source(path);
    bool copied = copy.open() && source.open(QIODevice::ReadOnly);
    while (copied && !source.atEnd()) {
        // Copies in pieces of 65536 bytes, so a large file is never held in memory whole. An empty
        // piece before the end of the source means a read error and ends the copy as failed.
        const QByteArray chunk = source.read(1 << 16);
        copied = !chunk.isEmpty() && copy.write(chunk) == chunk.size();
    }
    const QString target = copy.fileName();
    // flush() brings out write errors, such as a full disk, while they can still be noticed; after
    // close() the result would be lost.
    copied = copied && source.error() == QFileDevice::NoError && copy.flush();
    copy.close();
    if (!copied) {
        CLOUD_LOG(4) << "CEmoticonManager::prepareCloudUpload() copy failed:" << path;
        if (!target.isEmpty())
            QFile::remove(target);
        if (single)
            showCloudMessage(tr("cloudImgAddFail"));
        return QString();
    }
    const QFileInfo targetInfo(target);
    // Decided by the suffix, not the content. A GIF is sent unchanged and only limited in bytes,
    // because going through a QImage would keep just one frame.
    if (suffix.toLower() == QLatin1String("gif")) {
        if (targetInfo.size() > kGifMaxBytes) {
            QFile::remove(target);
            if (single)
                showCloudMessage(tr("cloudImgOversize"));
            return QString();
        }
    } else {
        const QImage picture
            = BoundedImageReader::read(target, QByteArray(), BoundedImageReader::AddedByUser);
        if (picture.isNull()) {
            QFile::remove(target);
            if (single)
                showCloudMessage(tr("cloudImgAddFail"));
            return QString();
        }
        const QSize size = uploadSize(picture.size());
        // A picture already small enough is not saved again, so its bytes, and with them the name
        // made from their MD5, stay those of the source.
        if (size != picture.size()) {
            picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(target);
        }
    }
    // Named after the content as it will be sent, so the hash has to come after any scaling. Equal
    // contents with the same suffix meet under one name, whatever the sources were called.
    const QString newPath = m_cloudFolder + QLatin1Char('/') + CommonFun::fileMd5(target)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    if (QFileInfo::exists(newPath)) {
        // The same content under its name already.
        QFile::remove(target);
        // A file on disk alone does not prove that the picture is in the set. If the path list has
        // it, there is nothing to do; otherwise the existing file is used for the upload.
        if (cloudPaths().contains(newPath)) {
            if (single)
                showCloudMessage(tr("expressionExist"));
            return QString();
        }
    } else if (!QFile::rename(target, newPath)) {
        QFile::remove(target);
        if (single)
            showCloudMessage(tr("cloudImgAddFail"));
        return QString();
    }

    HttpTransferRequest request;
    request.setType(16);
    request.localPath = newPath;
    request.orderText4 = newPath;
    // slot_uploadPictureDone() finds the picture by this id, so it has to be the same path that
    // startCloudUploads() records as in flight.
    request.transferId = newPath;
    request.fileName = QFileInfo(newPath).fileName();
    request.fileSha1 = CommonFun::fileSha1(newPath);
    request.fileSize = QString::number(QFileInfo(newPath).size());
    request.orderValue1 = 0;
    request.url = getUrlCenterImUploadEmojiFile();
    request.userId = CommonFun::getCurrentUserId();
    auto *client = new CHttpFunNew;
    connect(client, &CHttpFunNew::signal_httpRequestFinished, this,
            &CEmoticonManager::slot_uploadPictureDone);
    client->startRequest(request);
    return newPath;
}

void CEmoticonManager::slot_uploadPictureDone(HttpResponseData data)
{
    // With nothing in flight the answer belongs to no running upload and is dropped.
    if (m_uploadsInFlight.isEmpty())
        return;
    // The transfer echoes the id it was given: the picture's path.
    const QString local = data.transferId;
    m_uploadsInFlight.removeAll(local);
    // Both are needed for a success: no error text and a file id. Without the id the picture could
    // not be registered.
    if (data.errorMsg.isEmpty() && !data.fileId.isEmpty()) {
        CloudEmotionData record;
        record.imagePath = local;
        record.uploadValue = data.fileId;
        record.requestId = data.fileId;
        // Keyed by the file id, which was also set as the request id, so
        // slot_addCloudEmotionFinished() can tell these pictures from ones added elsewhere.
        m_uploadedRecords.insert(data.fileId, record);
    } else {
        CLOUD_LOG(4) << "CEmoticonManager::slot_uploadPictureDone() failed:" << data.errorMsg;
        QFile::remove(local);
    }
    // The batch waits for its last transfer, so one request registers all of its pictures. If none
    // came through, there is nothing to register and the next batch starts directly.
    if (!m_uploadsInFlight.isEmpty())
        return;
    if (!m_uploadedRecords.isEmpty())
        HttpMgr::instance()->addCloudEmotion(m_uploadedRecords.values(),
                                             DBCloudImg::getCloudImgVersion());
    else
        uploadNextCloudBatch();
}

void CEmoticonManager::slot_addCloudEmotionFinished(bool bSucced, int nCode,
                                                    QList<CloudEmotionData> dataList,
                                                    QString strVersion)
{
    CLOUD_LOG(2) << "entry fun CEmoticonManager::slot_addCloudEmotionFinished(),code=" << nCode;
    // Serves two callers: the service's reply to a registration, and processCloudNotifications()
    // for pictures added on another device. The request id decides for each record which of the
    // two it is.
    if (bSucced && !dataList.isEmpty()) {
        QMap<QString, GIFEMOTICON> table = cloudTable();
        QList<QString> paths = cloudPaths();
        QList<GIFEMOTICON> added;
        bool foreign = false;
        for (const CloudEmotionData &data : qAsConst(dataList)) {
            QString path;
            if (m_uploadedRecords.contains(data.requestId)) {
                // The picture is already in the cloud folder under this path, so the path from the
                // reply is not needed.
                path = m_uploadedRecords.value(data.requestId).imagePath;
            } else {
                // Added on another device: only the file name counts.
                foreign = true;
                const QString name = safeBaseName(QFileInfo(data.imagePath).fileName());
                // safeBaseName() left nothing usable, so the record is skipped; the others still
                // count.
                if (name.isEmpty())
                    continue;
                path = m_cloudFolder + QLatin1Char('/') + name;
            }
            const GIFEMOTICON record = cloudRecord(path, data.time, data.requestId);
            table.insert(data.requestId, record);
            paths.append(path);
            added.append(record);
        }
        // The tables are published before the worker starts and before the panel is told, so
        // whoever reads them in response sees the new pictures.
        publishCloudTable(table);
        publishCloudPaths(paths);
        if (!added.isEmpty()) {
            m_entryList = added;
            m_listVersion = strVersion;
            m_currentGroup = QObject::tr("cloudImg");
            startWorker(CloudJobAppend);
            // The panel is told only when its cloud page is loaded; the table and the list file
            // are brought up to date in any case.
            if (m_cloudPageState == CloudPageLoaded)
                emit signal_addCloudEmotionFinished(added);
        }
        // Pictures from another device must not touch the upload state, as an upload of our own
        // may be under way. For our own batch the records are cleared first, then the count goes
        // up and the next batch starts.
        if (!foreign) {
            m_uploadedRecords.clear();
            m_uploadedCount += dataList.size();
            uploadNextCloudBatch();
        }
    } else if (m_uploadsInFlight.isEmpty() && !m_uploadedRecords.isEmpty()) {
        // A registration that failed in any way ends the upload.
        CLOUD_LOG(4) << "CEmoticonManager::slot_addCloudEmotionFinished() failed, code=" << nCode;
        // These copies were transferred but never became part of the set, so they are removed from
        // the cloud folder.
        for (const CloudEmotionData &record : qAsConst(m_uploadedRecords))
            QFile::remove(record.imagePath);
        m_uploadedRecords.clear();
        // Must come before the report, which returns at once while the queue still has entries.
        m_uploadQueue.clear();
        reportCloudAddResult();
    }
    CLOUD_LOG(2) << "exit fun CEmoticonManager::slot_addCloudEmotionFinished()";
}

void CEmoticonManager::uploadNextCloudBatch()
{
    // An index of 0 or an empty queue means that no upload is running, so there is nothing to
    // continue.
    if (m_uploadIndex == 0 || m_uploadQueue.isEmpty())
        return;
    const int remaining = m_uploadQueue.size() - m_uploadIndex;
    if (remaining <= 0) {
        m_uploadQueue.clear();
        reportCloudAddResult();
        return;
    }
    // The room is worked out from the table as it is now, including the batch just registered.
    // From 495 pictures with 20 chosen, the first batch brings 5 and fills the set; the batch is
    // then min(15, 0, 10) = 0, nothing starts, and the report says 5 added and 15 failed. With
    // enough room, 25 usable pictures go as 10, 10 and 5.
    const int batch
        = std::min({ remaining, kCloudMaxSize - int(cloudTable().size()), kUploadBatch });
    if (startCloudUploads(batch, false) == 0) {
        m_uploadQueue.clear();
        reportCloudAddResult();
    }
}

void CEmoticonManager::reportCloudAddResult()
{
    // An entry left in the queue means that the upload is still going on, so callers clear it
    // first.
    if (!m_uploadQueue.isEmpty())
        return;
    emit signal_isCloudTableMenuEnable(true);
    const int uploaded = m_uploadedCount;
    // Counts everything that was chosen but not registered, including pictures skipped because
    // they were in the set already or no room was left.
    const int failed = m_selectedCount - uploaded;
    if (uploaded > 0 && failed == 0)
        showCloudMessage(tr("emoAlreadyAdd").arg(uploaded));
    else if (uploaded > 0 && failed > 0)
        showCloudMessage(tr("successAndFailToAddExpression").arg(uploaded).arg(failed));
    else if (uploaded == 0 && failed > 0)
        showCloudMessage(tr("failToAddExpression"));
}

// ---- deletions and moves ------------------------------------------------------

void CEmoticonManager::deleteCloudEmoticon(const QStringList &requestIds)
{
    // Refused while pictures are still being fetched: a download that ends after the deletion
    // could put a removed file back.
    if (!m_cloudDownloadQueue.isEmpty() || !m_cloudDownloads.isEmpty()) {
        showCloudMessage(tr("downingCloudImg"));
        return;
    }
    // Kept for slot_deleteCloudEmotionFinished(), whose reply has no ids. Nothing changes locally
    // until the service has agreed.
    m_strDeleteReqIdList = requestIds;
    HttpMgr::instance()->deleteCloudEmotion(requestIds);
}

void CEmoticonManager::slot_deleteCloudEmotionFinished(bool bSucced, int nCode, QString strVersion)
{
    Q_UNUSED(strVersion)
    if (!bSucced) {
        CLOUD_LOG(4) << "CEmoticonManager::slot_deleteCloudEmotionFinished() failed, code="
                     << nCode;
        showCloudMessage(tr("cloudImgDeleFail"));
        return;
    }
    const QStringList ids = m_strDeleteReqIdList;
    // The empty version means that no new one is to be stored; slot_updateVersion() ignores an
    // empty text.
    removeCloudEmoticons(ids, QString());
    emit signal_deleteCloudEmotionFinished(ids);
}

void CEmoticonManager::removeCloudEmoticons(const QStringList &requestIds, const QString &version)
{
    QMap<QString, GIFEMOTICON> table = cloudTable();
    QList<QString> paths = cloudPaths();
    for (const QString &id : requestIds) {
        // An id not in the table has no path to remove, so it is passed over; this also covers an
        // id given twice.
        if (!table.contains(id))
            continue;
        const QString path = table.value(id).imagePath;
        // An entry can bear the list file's name. It leaves the table like any other, but the file
        // stays for the worker to update.
        if (!isListFilePath(path))
            QFile::remove(path);
        table.remove(id);
        paths.removeAll(path);
    }
    publishCloudTable(table);
    publishCloudPaths(paths);
    // As long as pictures remain, the list file is brought up to date by a worker, which gets the
    // full list of ids. With none left no worker starts, and the folder is emptied here instead.
    if (!table.isEmpty()) {
        m_idsToDrop = requestIds;
        m_currentGroup = QObject::tr("cloudImg");
        m_listVersion = version;
        startWorker(CloudJobDelete);
        return;
    }
    if (!QFile::remove(m_cloudFolder + QLatin1String("/UserDefine.xml")))
        storeVersion(0, QStringLiteral("-1"));
    removeFiles(m_cloudFolder);
}

void CEmoticonManager::moveCloudEmoticonToFirst(const QStringList &requestIds)
{
    m_moveReqIdList = requestIds;
    HttpMgr::instance()->moveCloudEmotion(requestIds);
}

void CEmoticonManager::slot_moveCloudEmotionFinished(bool bSucced, int nCode,
                                                     QList<CloudEmotionData> dataList,
                                                     QString strVersion)
{
    Q_UNUSED(strVersion)
    if (!bSucced) {
        CLOUD_LOG(4) << "CEmoticonManager::slot_moveCloudEmotionFinished() failed, code=" << nCode;
        showCloudMessage(tr("cloudImgMoveFail"));
        return;
    }
    const QMap<QString, GIFEMOTICON> table = cloudTable();
    QList<GIFEMOTICON> moved;
    for (const CloudEmotionData &data : qAsConst(dataList)) {
        // Only the time changes; path and id come from the table. The table is sorted by request
        // id and has no place for a position, so a move shows in the record's new time.
        GIFEMOTICON record = table.value(data.requestId);
        record.imageTime = data.time;
        moved.append(record);
    }
    applyCloudMove(moved, QString());
    emit signal_moveCloudEmotionFinished(moved);
}

void CEmoticonManager::applyCloudMove(const QList<GIFEMOTICON> &records, const QString &version)
{
    // Inserting under an existing id replaces the record, so the table keeps its size. The worker
    // then gets just the moved records, not the whole set.
    QMap<QString, GIFEMOTICON> table = cloudTable();
    for (const GIFEMOTICON &record : records)
        table.insert(record.requestId, record);
    publishCloudTable(table);
    m_entryList = records;
    m_currentGroup = QObject::tr("cloudImg");
    m_listVersion = version;
    startWorker(CloudJobMove);
}

// ---- fetching the sets ----------------------------------------------------------

void CEmoticonManager::requestCloudEmoticons(int force)
{
    QString version = DBCloudImg::getCloudImgVersion();
    // A forced fetch drops the list file and sends "-1" in place of the stored version, so the old
    // local list is not built on. Other values of force ask with the stored version. The reply
    // goes straight to the listeners of signal_getCloudEmotionListFinished.
    if (force == 1) {
        version = QStringLiteral("-1");
        QFile::remove(m_userFolder + QLatin1String("/cloud/UserDefine.xml"));
    }
    HttpMgr::instance()->getCloudEmotionList(version);
}

void CEmoticonManager::saveCloudEmoticons(const QList<GIFEMOTICON> &records, const QString &version)
{
    // Passes the given records on as the new list of the cloud group. The table in the context is
    // not changed here; setCloudEmoticonMap() is there for that.
    m_entryList = records;
    m_currentGroup = QObject::tr("cloudImg");
    m_listVersion = version;
    startWorker(CloudJobReset);
}

void CEmoticonManager::requestPromotionEmoticons(const QString &keepFragment)
{
    // Kept until the reply arrives, since the clean-up of the folder happens there.
    m_keepFragment = keepFragment;
    HttpMgr::instance()->getCloudPromotionEmotionList(DBCloudImg::getPromotionImgVersion());
}

void CEmoticonManager::slot_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                                 QList<CloudEmotionData> dataList,
                                                                 QString strVersion)
{
    CLOUD_LOG(2) << "entry fun CEmoticonManager::slot_getCloudPromotionEmotionListFinished(),code="
                 << nCode;
    // Code 4 goes to the local list below even when the request itself succeeded.
    if (bSucced && nCode != 4) {
        QMap<QString, GIFEMOTICON> table;
        QStringList keep;
        for (const CloudEmotionData &data : qAsConst(dataList)) {
            table.insert(data.requestId, cloudRecord(data.imagePath, data.time, data.requestId));
            keep.append(data.imagePath);
        }
        const QString folder = promotionFolder();
        if (QFileInfo(folder).isDir()) {
            // Removes pictures that are no longer in the promotion set. The list file stays for
            // the worker, and so do names with the fragment to keep.
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString &name : names) {
                if (name == QLatin1String("UserDefine.xml"))
                    continue;
                // The test for an empty fragment is needed: contains() is true for an empty text,
                // so without it nothing would ever be removed.
                if (!m_keepFragment.isEmpty() && name.contains(m_keepFragment))
                    continue;
                const QString path = folder + QLatin1Char('/') + name;
                // Whole paths are compared, so a file is kept only if its record's path is built
                // on promotionFolder() in exactly this form.
                if (!keep.contains(path))
                    QFile::remove(path);
            }
        }
        if (AppContext *context = CommonFun::getAppContext())
            context->setPromotionEmoticonList(table);
        // Taken from the map, so the entries come sorted by request id and a repeated id appears
        // once.
        m_entryList = table.values();
        m_currentGroup = QObject::tr("prompImg");
        m_listVersion = strVersion;
        startWorker(CloudJobResetPromotion);
        emit signal_PromEmoLoadedFinish();
    } else if (!m_promotionLoadedLocally) {
        LoginConfigData *login = MainEventProcess::getLoginUserRecord();
        const QString userId = login && !login->userId.isEmpty() ? login->userId : m_userId;
        // The record belongs to the caller. The id was copied out of it before, so deleting it
        // here is in order, and a null pointer does no harm.
        delete login;
        auto *loader = new LoadEmotionThread(userId);
        connect(loader, &LoadEmotionThread::signal_PromEmoLoadedFinish, this,
                &CEmoticonManager::signal_PromEmoLoadedFinish);
        loader->loadPromotionEmo();
        // Loaded from disk once per process; later replies of this kind start no further loader.
        m_promotionLoadedLocally = true;
    }
    CLOUD_LOG(2) << "exit fun CEmoticonManager::slot_getCloudPromotionEmotionListFinished()";
}

// ---- downloads ------------------------------------------------------------------

QTimer *CEmoticonManager::downloadTimer(QTimer **timer, void (CEmoticonManager::*step)())
{
    // Created on first use with the manager as parent. The connection is made only together with
    // the timer, so repeated calls cannot make a tick run its step twice.
    if (!*timer) {
        *timer = new QTimer(this);
        connect(*timer, &QTimer::timeout, this, step);
    }
    return *timer;
}

void CEmoticonManager::downloadCloudPics(const QList<GIFEMOTICON> &records)
{
    // The latest request goes to the front, and its own order is reversed by this: [a, b] put
    // before [x] gives [b, a, x]. The promotion queue appends instead and keeps its order.
    for (const GIFEMOTICON &record : records)
        m_cloudDownloadQueue.prepend(record);
    QTimer *timer = downloadTimer(&m_cloudDownloadTimer, &CEmoticonManager::slot_downPic);
    // start() on a running timer would begin the interval anew, so frequent calls could keep
    // putting off the next tick.
    if (!timer->isActive())
        timer->start(kDownloadTickMs);
}

void CEmoticonManager::downloadPromPics(const QList<GIFEMOTICON> &records)
{
    m_promDownloadQueue.append(records);
    QTimer *timer = downloadTimer(&m_promDownloadTimer, &CEmoticonManager::slot_downPrompPic);
    if (!timer->isActive())
        timer->start(kDownloadTickMs);
}

QString CEmoticonManager::failedPicturePath() const
{
    return QCoreApplication::applicationDirPath()
        + QLatin1String("/Resources/images/icon/failed.png");
}

namespace {

// Takes records from the front of the queue until one needs a download:
// a picture already there is reported at once, a record whose folder cannot
// be made is reported failed. Starts that one download and returns.
template<typename Report, typename Start>
void takeNextDownload(QList<GIFEMOTICON> *queue, QTimer *timer, const Report &report,
                      const Start &start)
{
    while (!queue->isEmpty()) {
        // Taken off the queue before anything is reported, so a listener that adds records during
        // the report does not disturb the loop.
        const GIFEMOTICON record = queue->takeFirst();
        const QString local = record.imagePath;
        if (isListFilePath(local)) {
            // An empty path means failure; the callers put the failure picture in its place.
            report(record.requestId, QString());
            continue;
        }
        if (QFileInfo(local).isFile()) {
            report(record.requestId, local);
            continue;
        }
        // The path is tested first because an empty one has no folder of its own to make.
        if (local.isEmpty() || !QDir().mkpath(QFileInfo(local).absolutePath())) {
            CLOUD_LOG(4) << "CEmoticonManager: no folder for the picture " << local;
            report(record.requestId, QString());
            continue;
        }
        start(record.requestId, local);
        // One start ends the tick, while records that need no download cost none: with two
        // pictures on disk and a third missing, one tick reports two and starts one.
        return;
    }
    // Stops the ticks once the queue is empty; downloadCloudPics() and downloadPromPics() start
    // them again. Downloads already under way do not need the timer.
    if (timer)
        timer->stop();
}

HttpTransferRequest downloadRequest(const QString &requestId, const QString &local)
{
    HttpTransferRequest request;
    request.setType(6);
    request.localPath = local;
    request.objectId = requestId;
    request.fileName = QFileInfo(local).fileName();
    // A hash of the file name, not of the content, which is not here yet; the name therefore has
    // to be set first.
    request.fileSha1 = CommonFun::sha1HexUpper(request.fileName);
    request.userId = CommonFun::getCurrentUserId();
    request.isThumbnail = false;
    return request;
}

} // namespace

void CEmoticonManager::slot_downPic()
{
    takeNextDownload(
        &m_cloudDownloadQueue, m_cloudDownloadTimer,
        [this](const QString &id, const QString &path) {
            // The closing 0 marks the cloud set for the listeners; slot_downPrompPic() sends 1.
            emit signal_upadteImagePath(id, path.isEmpty() ? failedPicturePath() : path, 0);
        },
        [this](const QString &id, const QString &local) {
            auto *client = new HttpPicFun;
            connect(client, &HttpPicFun::signal_downloadPicDone, this,
                    &CEmoticonManager::slot_downPicDone);
            // Entered before the request starts, so that even an immediate answer finds its id in
            // slot_downPicDone().
            m_cloudDownloads.insert(id, local);
            client->downloadPic(downloadRequest(id, local));
        });
}

void CEmoticonManager::slot_downPrompPic()
{
    takeNextDownload(
        &m_promDownloadQueue, m_promDownloadTimer,
        [this](const QString &id, const QString &path) {
            emit signal_upadteImagePath(id, path.isEmpty() ? failedPicturePath() : path, 1);
        },
        [this](const QString &id, const QString &local) {
            auto *client = new HttpPicFun;
            connect(client, &HttpPicFun::signal_downloadPicDone, this,
                    &CEmoticonManager::slot_downPrompPicDone);
            // Promotion downloads have a map of their own, so the same request id in both sets
            // does not mix up the answers.
            m_promDownloads.insert(id, local);
            client->downloadPic(downloadRequest(id, local));
        });
}

void CEmoticonManager::slot_downPicDone(Error_Code nCode, QString errorStr, QString id)
{
    // take() below removes the entry, so a second answer for the same id, or one never asked for,
    // ends here.
    if (!m_cloudDownloads.contains(id))
        return;
    QString local = m_cloudDownloads.take(id);
    // A failure needs both an error text and a code other than PicDownloaded. In any other case
    // the file decides: if it is not on disk, the failure picture is shown as well.
    if (!errorStr.isEmpty() && nCode != PicDownloaded) {
        CLOUD_LOG(2) << "CEmoticonManager::slot_downPicDone errorStr:" << errorStr
                     << " nCode:" << int(nCode);
        local = failedPicturePath();
    } else if (!QFileInfo::exists(local)) {
        local = failedPicturePath();
    }
    emit signal_upadteImagePath(id, local, 0);
}

void CEmoticonManager::slot_downPrompPicDone(Error_Code nCode, QString errorStr, QString id)
{
    // Works as slot_downPicDone() does, but on the promotion map and with type 1 in the signal.
    if (!m_promDownloads.contains(id))
        return;
    QString local = m_promDownloads.take(id);
    if (!errorStr.isEmpty() && nCode != PicDownloaded) {
        CLOUD_LOG(2) << "CEmoticonManager::slot_downPrompPicDone errorStr:" << errorStr
                     << " nCode:" << int(nCode);
        local = failedPicturePath();
    } else if (!QFileInfo::exists(local)) {
        local = failedPicturePath();
    }
    emit signal_upadteImagePath(id, local, 1);
}

// ---- changes from other devices and versions --------------------------------------

void CEmoticonManager::onCloudEmoticonNotify(int type, const QList<CloudEmotionData> &records,
                                             const QString &text)
{
    Q_UNUSED(text)
    if (m_cloudPageState == CloudPageNotLoaded)
        return;
    // Before the page starts loading, a change is dropped. While it loads, changes collect here,
    // and they are worked off in order of arrival when one comes in with the page loaded.
    m_notifications.append({ type, records, QString() });
    if (m_cloudPageState == CloudPageLoaded)
        processCloudNotifications();
}

void CEmoticonManager::processCloudNotifications()
{
    while (!m_notifications.isEmpty()) {
        // Taken out before it is handled, so a nested call would go on with the next entry and not
        // repeat this one.
        const CloudNotification notification = m_notifications.takeFirst();
        switch (notification.type) {
        case NotifyAdded:
            // Goes through the slot for the service's reply, as if it had succeeded. The ids are
            // not among our own uploads, so the records count as foreign.
            slot_addCloudEmotionFinished(true, 0, notification.records, QString());
            break;
        case NotifyDeleted: {
            QStringList ids;
            for (const CloudEmotionData &record : notification.records)
                ids.append(record.requestId);
            // The service has already deleted these pictures, so only the local part is done and
            // no request is sent.
            removeCloudEmoticons(ids, QString());
            emit signal_deleteCloudEmotionFinished(ids);
            break;
        }
        case NotifyMoved:
            // The records bring the new times, which is all the slot needs from them.
            slot_moveCloudEmotionFinished(true, 0, notification.records, QString());
            break;
        default:
            break;
        }
    }
}

void CEmoticonManager::slot_updateVersion(QString strVersion)
{
    // The version is kept only when the cloud page is loaded, and an empty one leaves the stored
    // version as it was. Local deletions and moves pass an empty version on, so they do not
    // overwrite it.
    if (m_cloudPageState == CloudPageLoaded && !strVersion.isEmpty())
        storeVersion(0, strVersion);
}

void CEmoticonManager::slot_updatePromVersion(QString strVersion)
{
    // Does not depend on the page state, as that describes the cloud page only.
    if (!strVersion.isEmpty())
        storeVersion(1, strVersion);
}
