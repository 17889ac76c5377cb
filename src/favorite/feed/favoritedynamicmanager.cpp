// FavoriteDynamicManager: the process-wide object, its page, the post
// picture, topic avatar, video preview and card picture downloads, head
// pictures and vCards, and the post-detail, timeline and refresh requests.
#include "feed/favoritedynamicmanager.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoritetransfers.h"
#include "downloads/sharemediadownload.h"
#include "facade/httpmgr.h"
#include "log/clogmanger.h"
#include "records/contacts/frienddata.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/messages/httptransferrequest.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTimer>

namespace {

// Set by the first instance() call and cleared again by the destructor, so a call after
// destruction makes a new object instead of returning a dangling pointer.
FavoriteDynamicManager *g_favoriteDynamicManager = nullptr;

// The queues' tick: one download or vCard request per second.
int feedQueueInterval()
{
    return TimeoutScale::scaled(1000);
}

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole text; "/a/b.jpg" gives "b.jpg"
// and a trailing slash gives an empty name.
QString feedFileNameOfPath(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

FavoriteDynamicManager *FavoriteDynamicManager::instance()
{
    if (!g_favoriteDynamicManager)
        g_favoriteDynamicManager = new FavoriteDynamicManager;
    return g_favoriteDynamicManager;
}

// Both timers are only wired here. queuePicture and queueVcard start them, and the tick slots stop
// them once their queue is empty.
FavoriteDynamicManager::FavoriteDynamicManager(QObject *parent)
    : QObject(parent)
    , m_pictureTimer(new QTimer(this))
    , m_vcardTimer(new QTimer(this))
{
    m_pictureTimer->setObjectName(QStringLiteral("pictureTimer"));
    m_vcardTimer->setObjectName(QStringLiteral("vcardTimer"));
    connect(m_pictureTimer, &QTimer::timeout, this, &FavoriteDynamicManager::slot_downPic);
    connect(m_vcardTimer, &QTimer::timeout, this, &FavoriteDynamicManager::slot_getVcard);
    // The post-detail and comment-page results of HttpMgr carry a request
    // number the slots here do not take, so only the authority error is heard.
    connect(HttpMgr::instance(), &HttpMgr::signal_UserAuthorityError, this,
            &FavoriteDynamicManager::slot_UserAuthorityError);
    clearCache();
}

FavoriteDynamicManager::~FavoriteDynamicManager()
{
    // An object built apart from instance() must not clear the pointer to the shared one.
    if (g_favoriteDynamicManager == this)
        g_favoriteDynamicManager = nullptr;
}

void FavoriteDynamicManager::setPageProvider(PageProvider provider)
{
    m_pageProvider = std::move(provider);
}

// The way to the page for the result slots: the reach goes to the provider unchanged. Without a
// provider or a page the call name is logged and null returned, so callers test the pointer before
// using it.
FavoriteDynamicPage *FavoriteDynamicManager::page(FavoriteDynamicPage::Reach reach,
                                                  const char *call) const
{
    FavoriteDynamicPage *target = m_pageProvider ? m_pageProvider(reach) : nullptr;
    if (!target)
        IMLOG_DEBUG << "FavoriteDynamicManager: no feed post page, " << call << " dropped";
    return target;
}

// Derives the request id and both local names from one picture name. "abc" gives id "abc",
// "abc.jpg" and "abc.jpg.256x256.jpg"; "abc.png" gives id "abc", "abc.png" and
// "abc.png.256x256.png". Only the last dot counts, so "a.b.png" has the id "a.b".
FavoriteDynamicManager::PictureFiles FavoriteDynamicManager::pictureFilesOf(const QString &picName)
{
    PictureFiles files;
    const int dot = picName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        files.objectId = picName;
        files.fullSize = picName + QLatin1String(".jpg");
        files.thumbnail = files.fullSize + QLatin1String(".256x256.jpg");
    } else {
        files.objectId = picName.left(dot);
        files.fullSize = picName;
        files.thumbnail = picName + QLatin1String(".256x256") + picName.mid(dot);
    }
    // Applied last, to the finished names, because fetchPicture appends them directly to the
    // picture folder.
    files.fullSize = safeBaseName(files.fullSize);
    files.thumbnail = safeBaseName(files.thumbnail);
    return files;
}

// Empty when there are no user settings or no user folder. Otherwise the folder is created if
// needed, and the path ends in a slash so that callers can append a file name as it is.
QString FavoriteDynamicManager::postPictureDir()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings || settings->strUserDir.isEmpty())
        return QString();
    const QString dir
        = QFileInfo(settings->strUserDir).absoluteFilePath() + QLatin1String("/dynamic/");
    QDir().mkpath(dir);
    return dir;
}

// "id7" becomes "id7.jpg", while a name with a dot anywhere keeps its own ending.
// downloadTopicAvatar uses the same path both to look for an existing file and as the download
// target, so the two agree.
QString FavoriteDynamicManager::topicAvatarPath(const QString &photoId)
{
    QString name = photoId;
    if (!name.contains(QLatin1Char('.')))
        name += QLatin1String(".jpg");
    return postPictureDir() + safeBaseName(name);
}

QString FavoriteDynamicManager::finalPathOf(const HttpResponseData &result)
{
    const QString reported = QFileInfo(result.filePath).absoluteFilePath();
    const QString finalPath = FavoriteDownloadPaths::finishedPath(reported);
    // If the reported file is gone, for example because an earlier call already moved it, the
    // finished copy must stay. Without this test the next line would delete it with nothing to
    // replace it.
    if (finalPath != reported && QFile::exists(reported)) {
        // QFile::rename does not overwrite an existing file, so an older copy has to go first.
        QFile::remove(finalPath);
        QFile::rename(reported, finalPath);
    }
    return finalPath;
}

// Shared by the thumbnail and full-size downloads, which differ in the file asked for and in the
// member function that receives the result.
void FavoriteDynamicManager::fetchPicture(const QString &picName, bool thumbnail,
                                          void (FavoriteDynamicManager::*done)(HttpResponseData))
{
    const PictureFiles files = pictureFilesOf(picName);
    HttpTransferRequest request;
    request.setType(5);
    request.objectId = files.objectId;
    request.fileName = thumbnail ? files.thumbnail : files.fullSize;
    request.isThumbnail = thumbnail;
    request.localPath = postPictureDir() + request.fileName;
    // The done slots read the picture name back from this field, and the page knows the picture by
    // it, so it must be the name as given and not the derived file name.
    request.transferId = picName;
    FavoriteTransfers::instance()->fetch(
        request, this, [this, done](const HttpResponseData &result) { (this->*done)(result); });
}

void FavoriteDynamicManager::downloadPic(const QString &picName, bool thumbnail)
{
    IMLOG_INFO << "FavoriteDynamicManager::downloadPic " << picName;
    fetchPicture(picName, thumbnail, &FavoriteDynamicManager::slot_downPicDone);
}

void FavoriteDynamicManager::downloadOriginalPic(const QString &picName)
{
    IMLOG_INFO << "FavoriteDynamicManager::downloadOriginalPic " << picName;
    fetchPicture(picName, false, &FavoriteDynamicManager::slot_downOriginalPicDone);
}

void FavoriteDynamicManager::queuePicture(const QString &picName)
{
    // Duplicates are refused only while the name still waits; once taken by slot_downPic it can be
    // queued again.
    if (!m_pendingPictures.contains(picName))
        m_pendingPictures.append(picName);
    // Starting a running timer would restart its interval, so a steady stream of new names could
    // hold back the next download.
    if (!m_pictureTimer->isActive())
        m_pictureTimer->start(feedQueueInterval());
}

// Takes one name per tick, in the order queued. With two names waiting, ticks one and two download
// and tick three finds the queue empty and stops the timer.
void FavoriteDynamicManager::slot_downPic()
{
    if (m_pendingPictures.isEmpty()) {
        m_pictureTimer->stop();
        return;
    }
    downloadPic(m_pendingPictures.takeFirst(), true);
}

// Handles the thumbnail and also its full-size retry. On success the page gets the picture at
// once, and then the original is fetched.
void FavoriteDynamicManager::slot_downPicDone(HttpResponseData responseData)
{
    const QString picName = responseData.transferId;
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "FavoriteDynamicManager::slot_downPicDone error,msg="
                    << responseData.errorMsg << ",name=" << picName;
        // A failed thumbnail is retried once as full size. The name stays in the list, which
        // clearCache does not empty, so a failure of the retry ends here instead of looping.
        if (!m_retriedPictures.contains(picName)) {
            m_retriedPictures.append(picName);
            downloadPic(picName, false);
        }
        return;
    }
    const QString finalPath = finalPathOf(responseData);
    if (FavoriteDynamicPage *target
        = page(FavoriteDynamicPage::Reach::CreateIfMissing, "refreshPic"))
        target->refreshPic(picName, CommonFun::toFileUrl(finalPath));
    downloadOriginalPic(picName);
}

// Decides whether the original should take the thumbnail's place on the page. A failure is only
// logged, as the page already has the picture from slot_downPicDone.
void FavoriteDynamicManager::slot_downOriginalPicDone(HttpResponseData responseData)
{
    const QString picName = responseData.transferId;
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "FavoriteDynamicManager::slot_downOriginalPicDone error,msg="
                    << responseData.errorMsg << ",name=" << picName;
        return;
    }
    const QString finalPath = finalPathOf(responseData);
    const QImage picture = BoundedImageReader::read(finalPath);
    // Only a readable picture with both sides under 256 goes on: 200x150 replaces the thumbnail,
    // while 300x100 or 256x40 leaves it in place.
    if (picture.isNull() || picture.width() >= 256 || picture.height() >= 256)
        return;
    if (FavoriteDynamicPage *target
        = page(FavoriteDynamicPage::Reach::CreateIfMissing, "refreshPic"))
        target->refreshPic(picName, CommonFun::toFileUrl(finalPath));
    // A dot counts as the start of the extension only after the last slash, so a dot in a folder
    // name is not mistaken for one. "/d/abc.png" leads to "/d/abc.png.256x256.png", the thumbnail
    // name built by pictureFilesOf, which the page no longer needs.
    const int dot = finalPath.lastIndexOf(QLatin1Char('.'));
    const QString extension
        = dot > finalPath.lastIndexOf(QLatin1Char('/')) ? finalPath.mid(dot) : QString();
    QFile::remove(finalPath + QLatin1String(".256x256") + extension);
}

// With the file already on disk, the cache is updated and the signal emitted before this returns,
// so listeners must be connected beforehand. Otherwise slot_downTopicAvatarDone reports the result
// later.
void FavoriteDynamicManager::downloadTopicAvatar(const QString &topicId, const QString &photoId)
{
    const QString localPath = topicAvatarPath(photoId);
    if (QFileInfo(localPath).isFile()) {
        // value() gives a copy, or a default TopicData for an unknown topic, so the changed copy
        // has to be inserted again. Fields already cached are kept.
        TopicData topic = m_topicCache.value(topicId);
        topic.photoid = localPath;
        topic.avatarPhotoId = photoId;
        m_topicCache.insert(topicId, topic);
        emit signal_downTopicAvatarDone(true, topicId, localPath);
        return;
    }
    const int dot = photoId.lastIndexOf(QLatin1Char('.'));
    HttpTransferRequest request;
    request.setType(5);
    request.objectId = dot < 0 ? photoId : photoId.left(dot);
    request.fileName = photoId;
    request.isThumbnail = false;
    request.localPath = localPath;
    // Carries the topic and not the photo, since the done slot needs it to find the cache entry
    // and to name the topic in its signal.
    request.transferId = topicId;
    FavoriteTransfers::instance()->fetch(request, this, [this](const HttpResponseData &result) {
        slot_downTopicAvatarDone(result);
    });
}

// Failure leaves the cached topic untouched and still emits the signal, with false and an empty
// path, so a waiting listener hears of the end either way.
void FavoriteDynamicManager::slot_downTopicAvatarDone(HttpResponseData responseData)
{
    const QString topicId = responseData.transferId;
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "FavoriteDynamicManager::slot_downTopicAvatarDone error,msg="
                    << responseData.errorMsg << ",topic=" << topicId;
        emit signal_downTopicAvatarDone(false, topicId, QString());
        return;
    }
    const QString finalPath = finalPathOf(responseData);
    TopicData topic = m_topicCache.value(topicId);
    topic.photoid = finalPath;
    m_topicCache.insert(topicId, topic);
    if (FavoriteDynamicPage *target
        = page(FavoriteDynamicPage::Reach::CreateIfMissing, "updatePhoto"))
        target->updatePhoto(CommonFun::toFileUrl(finalPath), feedFileNameOfPath(finalPath));
    emit signal_downTopicAvatarDone(true, topicId, finalPath);
}

void FavoriteDynamicManager::downloadVideoPhoto(const QString &fileId, const QString &filePath)
{
    auto *download = new ShareMediaDownload;
    connect(download, &ShareMediaDownload::singal_downloadFinished, this,
            &FavoriteDynamicManager::slot_downloadFileFinished);
    // The preview is requested as a picture, the type slot_downloadFileFinished expects of a
    // successful download before it updates the page.
    download->download(QString(), QString(), MediaFilePicture, filePath, fileId);
}

void FavoriteDynamicManager::slot_downloadFileFinished(bool bSuccess, QString strSessionId,
                                                       QString strSequenceId, MediaFileType eType,
                                                       QString strFilePath, QString strFileId)
{
    Q_UNUSED(strSessionId)
    Q_UNUSED(strSequenceId)
    const bool present = QFileInfo(strFilePath).isFile();
    // Emitted for each finished download, failed ones included; whether the file is there is
    // checked on disk rather than taken from bSuccess.
    emit signal_videoDownloadEnded(strFilePath, present);
    if (!present || (bSuccess && eType != MediaFilePicture))
        return;
    if (FavoriteDynamicPage *target
        = page(FavoriteDynamicPage::Reach::CreateIfMissing, "updateVedioImg"))
        target->updateVedioImg(strFileId, strFilePath);
}

void FavoriteDynamicManager::slot_downloadServicePhotoSucess(QString path)
{
    // Uses IfShown where the other result slots ask for CreateIfMissing: a service photo alone is
    // no reason to make the page.
    if (FavoriteDynamicPage *target = page(FavoriteDynamicPage::Reach::IfShown, "updatePhoto"))
        target->updatePhoto(CommonFun::toFileUrl(path), feedFileNameOfPath(path));
}

// Answers at once with a usable picture: the stored head if it can be read, otherwise the default
// one. A missing head of another user may also queue a vCard request, whose result comes too late
// for this call.
QString FavoriteDynamicManager::getHeadUrl(const QString &uid)
{
    const FriendData me = MainEventProcess::getMyFriendData();
    const bool own = uid == me.card.userId;
    const QString candidate
        = own ? me.card.photoPath : MainEventProcess::getFriendData(uid).card.photoPath;
    QString chosen = candidate.isEmpty() ? QString() : QFileInfo(candidate).absoluteFilePath();
    // The file is really decoded, so one that exists but is damaged also falls back to the default
    // head.
    if (chosen.isEmpty() || BoundedImageReader::read(chosen).isNull()) {
        chosen = QCoreApplication::applicationDirPath()
            + QLatin1String("/Resources/images/FriendDetail/defaultHead.png");
        if (!own && !MainEventProcess::queryEvent4339(uid))
            queueVcard(uid);
    }
    return CommonFun::toFileUrl(QFileInfo(chosen).absoluteFilePath());
}

void FavoriteDynamicManager::queueVcard(const QString &uid)
{
    // Checking both lists means the queue asks for each user at most once, however often
    // getHeadUrl is called for the same missing head.
    if (!m_pendingVcards.contains(uid) && !m_requestedVcards.contains(uid))
        m_pendingVcards.append(uid);
    if (!m_vcardTimer->isActive())
        m_vcardTimer->start(feedQueueInterval());
}

void FavoriteDynamicManager::requestVcardNow(const QString &uid)
{
    const FriendData contact = MainEventProcess::getFriendData(uid);
    MainEventProcess::requestVcards({ uid }, { QString::number(contact.card.version) }, true);
}

void FavoriteDynamicManager::slot_getVcard()
{
    if (m_pendingVcards.isEmpty()) {
        m_vcardTimer->stop();
        return;
    }
    const QString uid = m_pendingVcards.takeFirst();
    // Noted as requested before the request goes out, so a queueVcard call made during it does not
    // queue the user again.
    if (!m_requestedVcards.contains(uid))
        m_requestedVcards.append(uid);
    requestVcardNow(uid);
}

QString FavoriteDynamicManager::getNickName(const QString &uid)
{
    const FriendData me = MainEventProcess::getMyFriendData();
    if (uid == me.card.userId)
        return me.card.nickName;
    return MainEventProcess::getFriendData(uid).card.nickName;
}

// A post with no cached praises gives an empty list and so false, which means that no own praise
// is known here, not that the server has none.
bool FavoriteDynamicManager::hasMyPraise(const QString &postId) const
{
    const QString myId = MainEventProcess::getMyFriendData().card.userId;
    const QList<DynamicPraiseData> praises = m_praiseCache.value(postId);
    return std::any_of(praises.cbegin(), praises.cend(),
                       [&myId](const DynamicPraiseData &praise) { return praise.uid == myId; });
}

void FavoriteDynamicManager::slot_UserAuthorityError(QString strErrorCode)
{
    if (FavoriteDynamicPage *target
        = page(FavoriteDynamicPage::Reach::CreateIfMissing, "showUserAuthorityError"))
        target->showUserAuthorityError(strErrorCode);
}

void FavoriteDynamicManager::getDynamicById(const QString &statusId, const QString &uid, int count)
{
    // Marks which page is current. Post "12" of user "u7" gives "DYNAMICDETAIL12&u7".
    // getHomeTimeline uses the tag as its key for the last post id.
    m_pageTag = QLatin1String("DYNAMICDETAIL") + statusId + QLatin1Char('&') + uid;
    DynamicRequestData request;
    request.statusId = statusId;
    request.statusUid = uid;
    request.count = QString::number(count);
    HttpMgr::instance()->getDynamicById(request, 0);
}

void FavoriteDynamicManager::getHomeTimeline(bool refresh, int count, bool autoFresh)
{
    // Must come before the lookup below, which uses the tag as its key. A request for a single
    // post leaves the current tag alone.
    if (count != 1)
        m_pageTag = QStringLiteral("MOMENTS");
    DynamicRequestData request;
    // A refresh sends no last id. Otherwise the id stored for the current tag is sent, which is
    // also empty when none has been stored.
    if (!refresh)
        request.lastId = m_lastPostIds.value(m_pageTag);
    request.count = QString::number(count);
    HttpMgr::instance()->getHomeTimeline(request, autoFresh, 0);
}

void FavoriteDynamicManager::updateDynamic(const QString &key, const QString &uid,
                                           const QString &statusId)
{
    DynamicRequestData request;
    // The post comes first, then the user, the reverse of the parameter order: post "12" of user
    // "u7" gives "12:u7".
    request.reservedText2 = statusId + QLatin1Char(':') + uid;
    request.statusUid = uid;
    request.requestKey = key;
    HttpMgr::instance()->updateDynamic(request, 0);
}

// Compares the whole name, case included, and returns a copy of the first match. No match gives a
// default TopicData, so callers have to check its fields.
TopicData FavoriteDynamicManager::findTopicByName(const QString &name) const
{
    for (auto it = m_topicCache.cbegin(); it != m_topicCache.cend(); ++it) {
        if (it->name == name)
            return *it;
    }
    return TopicData();
}

// Failure reaches the page as an empty result with ok false. On success the post is kept and
// shown, then its comments, and the counts that slot_getCommentContentDone works with are set up.
void FavoriteDynamicManager::slot_getDynamicByIdDone(bool bSucced, DynamicResponseData data)
{
    const QString statusId = data.statusId;
    if (!bSucced) {
        if (FavoriteDynamicPage *target
            = page(FavoriteDynamicPage::Reach::CreateIfMissing, "showDynamicResult"))
            target->showDynamicResult(QString(), statusId, false, QString(), false);
        return;
    }
    m_keptPosts.insert(statusId, data);
    showDynamic(data, false, true);
    if (data.replies.isEmpty())
        return;
    showComments(statusId, statusId, data.uid, data.replies, false);
    // Total and received count are recorded only if absent, so a repeated detail result does not
    // reset the progress made by later comment pages. clearCache makes room for new values.
    if (!m_commentTotals.contains(statusId))
        m_commentTotals.insert(statusId, data.countComment);
    if (!m_commentsReceived.contains(statusId))
        m_commentsReceived.insert(statusId, data.replies.size());
    m_lastCommentIds.insert(statusId, data.replies.constLast().commentId);
}

// Adds one more page of comments and cuts rows beyond the recorded total. With 15 received, a
// total of 18 and 5 arriving, the count becomes 20, the last 2 are dropped and 3 are shown.
void FavoriteDynamicManager::slot_getCommentContentDone(bool bSucced, QString id, QString statusId,
                                                        QString dynamicOwnerUid,
                                                        QList<DynamicResponseData> dynamicDataList)
{
    if (!bSucced)
        return;
    const int received = m_commentsReceived.value(id) + dynamicDataList.size();
    m_commentsReceived.insert(id, received);
    // An id without a recorded total counts as 0, so its whole list is dropped.
    const int total = m_commentTotals.value(id);
    for (int excess = received - total; excess > 0 && !dynamicDataList.isEmpty(); --excess)
        dynamicDataList.removeLast();
    if (dynamicDataList.isEmpty())
        return;
    // Taken after the cut, so it names the last comment actually shown; when nothing is left the
    // earlier id stays.
    m_lastCommentIds.insert(id, dynamicDataList.constLast().commentId);
    showComments(id, statusId, dynamicOwnerUid, dynamicDataList, false);
}

// Forgets posts, praises and paging positions, so the next detail result records its counts
// afresh. Cached topics, waiting downloads and the lists of retried pictures and requested vCards
// are kept.
void FavoriteDynamicManager::clearCache()
{
    m_praiseCache.clear();
    m_commentTotals.clear();
    m_commentsReceived.clear();
    m_lastCommentIds.clear();
    m_keptPosts.clear();
    m_lastPostIds.clear();
}
