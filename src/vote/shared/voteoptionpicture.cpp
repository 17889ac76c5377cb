/*
 * Finds, fetches and shows the pictures of vote options. show answers from the cache folder when
 * the file exists; otherwise it queues the widget under the cache path, and the first in the queue
 * starts the transfer. When that ends, the queue is removed and the waiting callbacks run; a
 * widget then passes the result to finish, which gives the file its final name, cuts it to the
 * square unless it is a GIF, and applies the style sheet. The queue is one unlocked table shared
 * by all callers, so these calls belong on one thread.
 */
#include "shared/voteoptionpicture.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "core/wholefilecommit.h"
#include "log/clogmanger.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "settings/usersettingdata.h"
#include "shared/votestylesheet.h"
#include "transfer/chttpfunnew.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace {

const QSize kThumbnailSize(142, 142);
// The longest file name the file system takes, in bytes.
const int kLongestFileName = 255;

// A widget waiting for a file. The QPointer turns null when the widget is destroyed, so its
// callback, which may refer to the widget, is then skipped.
struct Waiter
{
    QPointer<QObject> owner;
    std::function<void(const HttpResponseData &)> downloaded;
};

// The downloads under way, by cache path; each answers every widget that
// asked for its file while it ran.
QHash<QString, QList<Waiter>> &downloadsUnderWay()
{
    static QHash<QString, QList<Waiter>> downloads;
    return downloads;
}

// A downloaded picture goes into the widget's style sheet, which decodes it
// whole with Qt's own detection: only what the bounds let through, else the
// placeholder.
void showPicture(const VoteOptionPicture::Target &target, const QString &path, bool stretched)
{
    const bool shown = BoundedImageReader::fitsBounds(path);
    applyStyleSheet(target.view,
                    VoteOptionPicture::styleSheet(target.display,
                                                  shown ? path : VoteOptionPicture::placeholderPath(),
                                                  shown ? stretched : true));
}

void startDownload(const QString &objectId, const QString &cachePath)
{
    // The transfer client writes "<path>.tmp" and does not make the folder.
    QDir().mkpath(QFileInfo(cachePath).absolutePath());

    HttpTransferRequest request;
    request.setType(5);
    request.fileName = VoteOptionPicture::cacheName(objectId);
    request.isThumbnail = true;
    request.localPath = cachePath;
    request.objectId = objectId;
    auto *client = new CHttpFunNew;
    QObject::connect(client, &CHttpFunNew::signal_httpRequestFinished, client,
                     [cachePath](const HttpResponseData &result) {
                         // take removes the entry before the callbacks run. A callback may
                         // therefore ask for the same path again and start a new transfer, and
                         // after a failed download the next show can try again.
                         const QList<Waiter> waiters = downloadsUnderWay().take(cachePath);
                         for (const Waiter &waiter : waiters) {
                             if (waiter.owner)
                                 waiter.downloaded(result);
                         }
                     });
    client->startRequest(request);
}

QString withoutTrailingTmp(const QString &path)
{
    const QString tmp = QStringLiteral(".tmp");
    return path.endsWith(tmp) ? path.left(path.size() - tmp.size()) : path;
}

} // namespace

QString VoteOptionPicture::cacheName(const QString &objectId)
{
    // Only the last dot counts: a.b.png has it at index 3, so ".png" is repeated and the result is
    // a.b.png.256x256.png.
    const int dot = objectId.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return objectId + QStringLiteral(".jpg.256x256.jpg");
    return objectId + QStringLiteral(".256x256") + objectId.mid(dot);
}

QString VoteOptionPicture::cacheFolder()
{
    return QFileInfo(UserSettingData::instance()->strUserDir + QStringLiteral("/votePic"))
        .absoluteFilePath();
}

QString VoteOptionPicture::cachePath(const QString &objectId)
{
    // Never ending in ".tmp": finish takes such a path for the transfer's
    // temporary file.
    return cacheFolder() + QLatin1Char('/') + safeDownloadName(cacheName(objectId));
}

QString VoteOptionPicture::placeholderPath()
{
    // The relative path is resolved against the working directory at the time of the call.
    return QFileInfo(QStringLiteral("Resources/images/icon/keim_ic_vote_background.png"))
        .absoluteFilePath();
}

bool VoteOptionPicture::isGif(const QString &path)
{
    return path.endsWith(QLatin1String(".gif")) || path.endsWith(QLatin1String(".GIF"));
}

QString VoteOptionPicture::styleSheet(Display display, const QString &path, bool stretched)
{
    // A label ignores `stretched`, since border-image scales the picture to the widget.
    if (display == Display::Label)
        return QStringLiteral("QLabel#piclbl{border-image:url('%1');}").arg(path);
    if (stretched)
        return QStringLiteral(
                   "QWidget#widget{border-image:url('%1'); background-repeat: no-repeat;}")
            .arg(path);
    // background-image draws the picture at its own size, which suits a file that resize has
    // already cut to the tile.
    return QStringLiteral(
               "QWidget#widget{background-image:url('%1'); background-repeat: no-repeat;}")
        .arg(path);
}

void VoteOptionPicture::show(QObject *owner, const Target &target, const QString &objectId,
                             QString *picturePath,
                             const std::function<void(const HttpResponseData &)> &downloaded)
{
    const QString ownerClass = QLatin1String(target.ownerClass);
    IMLOG_DEBUG << QStringLiteral("enter fun %1::setVoteItemPic(const QString& strObjectId))")
                       .arg(ownerClass);
    if (objectId.isEmpty()) {
        *picturePath = placeholderPath();
        applyStyleSheet(target.view, styleSheet(target.display, *picturePath, true));
        return;
    }
    *picturePath = cachePath(objectId);
    // The path is stored before the file is known to exist, so during a download the widget holds
    // the name of a file still to come.
    IMLOG_DEBUG << QStringLiteral(" %1::setVoteItemPic    m_strPicPath = ").arg(ownerClass)
                << *picturePath;
    // A cached GIF was never cut to the square and is stretched; other files are expected to have
    // been cut by finish. The length limit counts UTF-8 bytes of the name alone: 100 characters of
    // three bytes make 300, over 255, and start no download.
    if (QFileInfo::exists(*picturePath)) {
        showPicture(target, *picturePath, isGif(*picturePath));
    } else if (QFileInfo(*picturePath).fileName().toUtf8().size() <= kLongestFileName) {
        QList<Waiter> &waiters = downloadsUnderWay()[*picturePath];
        // Queued before the transfer starts, so that even an immediate answer finds its waiter. A
        // size of 1 means nobody was waiting, and later callers only join.
        waiters.append({ owner, downloaded });
        if (waiters.size() == 1)
            startDownload(objectId, *picturePath);
        IMLOG_DEBUG << QStringLiteral(" %1::setVoteItemPic    picObjectId = ").arg(ownerClass)
                    << objectId;
    }
    // A name no file can carry is never fetched: the widget keeps what it shows.
    IMLOG_DEBUG << QStringLiteral("exit fun %1::setVoteItemPic(const QString& strObjectId))")
                       .arg(ownerClass);
}

void VoteOptionPicture::finish(const Target &target, const HttpResponseData &result,
                               QString *picturePath)
{
    const QString ownerClass = QLatin1String(target.ownerClass);
    IMLOG_DEBUG << QStringLiteral(
                       "enter fun %1::slot_downPicDone(const HttpResponseData & repData) ")
                       .arg(ownerClass);
    // After a failed transfer both the stored path and the shown picture stay as they were.
    if (result.errorMsg.isEmpty()) {
        const QString reported = QFileInfo(result.filePath).absoluteFilePath();
        const QString finalPath = withoutTrailingTmp(reported);
        // Widgets sharing a download all get the same reported path. The first renames
        // a1b2.jpg.256x256.jpg.tmp; for the next the .tmp file is gone, so the rename is skipped
        // and both end with the same final path.
        if (finalPath != reported && QFileInfo::exists(reported))
            QFile::rename(reported, finalPath);
        *picturePath = finalPath;
        const bool gif = isGif(finalPath);
        // A pixmap holds a single frame, so a GIF is left as downloaded and stretched by the style
        // sheet instead.
        if (!gif)
            resize(target.ownerClass, finalPath);
        showPicture(target, finalPath, gif);
        IMLOG_DEBUG << QStringLiteral(" %1::slot_downPicDone    m_strPicPath = ").arg(ownerClass)
                    << finalPath;
    }
    IMLOG_DEBUG << QStringLiteral("exit fun %1::slot_downPicDone(const HttpResponseData & repData)")
                       .arg(ownerClass);
}

bool VoteOptionPicture::resize(const char *ownerClass, const QString &filePath)
{
    const QString owner = QLatin1String(ownerClass);
    IMLOG_DEBUG << QStringLiteral("enter fun %1::resizePic(QString strFilePath)").arg(owner);
    const QPixmap picture = BoundedImageReader::readPixmap(filePath);
    // Stays false for an unreadable picture and also for one that already has the right size, so
    // false alone does not mean failure.
    bool saved = false;
    if (!picture.isNull()) {
        IMLOG_DEBUG << QStringLiteral("%1::resizePic  pixmap load success !").arg(owner);
        const QSize target = CommonFun::scaleSizeByDpi(kThumbnailSize);
        // A second widget answered by the same download finds the square made.
        if (picture.size() != target) {
            // Expanding makes the shorter side fit and lets the longer one overhang. At a scale of
            // 1, a 400 x 300 picture becomes 189 x 142; x is (189 - 142) / 2 = 23 and y is 0, so
            // the middle 142 columns are kept. A 300 x 400 picture is cut the same way from top
            // and bottom.
            const QPixmap scaled
                = picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const int x
                = scaled.width() >= scaled.height() ? (scaled.width() - target.width()) / 2 : 0;
            const int y
                = scaled.width() >= scaled.height() ? 0 : (scaled.height() - target.height()) / 2;
            // Replaced only once written: a suffix Qt writes no picture in
            // (".Gif") would otherwise leave an empty file.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            // The chain stops at the first failure, so the file is touched only after the picture
            // was encoded in memory. The format follows the last suffix: "jpg" for
            // a1b2.jpg.256x256.jpg.
            saved = buffer.open(QIODevice::WriteOnly)
                && scaled.copy(QRect(QPoint(x, y), target))
                       .save(&buffer, QFileInfo(filePath).suffix().toLatin1().constData(), 100)
                && writeWholeFile(filePath, bytes);
            IMLOG_DEBUG << QStringLiteral("%1::resizePic  tmpPic save:").arg(owner)
                        << QString::number(saved ? 1 : 0) << QStringLiteral("   strFilePath:")
                        << filePath;
        }
    }
    IMLOG_DEBUG << QStringLiteral("exit fun %1::resizePic(QString strFilePath)").arg(owner);
    return saved;
}
