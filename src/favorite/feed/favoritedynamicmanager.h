#pragma once

#include "downloads/mediafiletype.h"
#include "feed/favoritedynamicpage.h"
#include "records/feed/dynamicpraisedata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/messages/httpresponsedata.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// The service behind the favourited feed post page. It renders a post, its
// comments and their fragments (picture grid, praise names, folded text) into
// the page's HTML, turns the page's editor HTML back into post text, and
// fetches what a page lacks: post pictures (thumbnails one per second, then
// full size), topic avatars, video previews and card pictures, and the vCards
// of people without a head picture (one per second). It keeps the praise list
// of every rendered post and passes the service's authority error to the page.
//
// One per process (instance), GUI thread only. The manager reaches the page
// only through the page provider; without one, page updates are dropped.
// Names from posts become file names only through safeBaseName, and every
// value put into a page is HTML-escaped; templates are filled in one pass, so
// an inserted value is never read as a placeholder.
class FavoriteDynamicManager : public QObject
{
    Q_OBJECT

public:
    using PageProvider = std::function<FavoriteDynamicPage *(FavoriteDynamicPage::Reach)>;

    static FavoriteDynamicManager *instance();
    ~FavoriteDynamicManager() override;

    void setPageProvider(PageProvider provider);

    // Post rendering: the post's HTML goes to the page (added, or put in
    // front with `prepend`); `isDetail` shows the whole text and comments.
    void showDynamic(const DynamicResponseData &data, bool prepend, bool isDetail);
    QString dynamicTextToHtml(const QString &content);
    static void replaceFriendLinks(QString &text);
    static void replaceTopicLinks(QString &text);
    // Empties the praise cache and the post-detail maps; topics stay.
    void clearCache();

    // Comments: one fragment per comment, appended to the post `key`.
    void showComments(const QString &key, const QString &statusId, const QString &statusUid,
                      QList<DynamicResponseData> comments, bool flag);
    QString commentTextToHtml(const QString &comment);
    static QString replaceImgById(const QString &text);
    QString htmlToDynamicText(QString html);

    // Fragments of the post page.
    QString pictureBoxHtml(const QStringList &pictures);
    QString praiseListHtml(const QList<DynamicPraiseData> &praises, int totalCount);
    QString readTemplateFile(const QString &path);

    // Downloads and people.
    void downloadPic(const QString &picName, bool thumbnail);
    void downloadOriginalPic(const QString &picName);
    void downloadTopicAvatar(const QString &topicId, const QString &photoId);
    void downloadVideoPhoto(const QString &fileId, const QString &filePath);
    QString getHeadUrl(const QString &uid);
    QString getNickName(const QString &uid);
    bool hasMyPraise(const QString &postId) const;

    // Post detail, timeline and post refresh requests; topic lookup.
    void getDynamicById(const QString &statusId, const QString &uid, int count);
    void getHomeTimeline(bool refresh, int count, bool autoFresh);
    void updateDynamic(const QString &key, const QString &uid, const QString &statusId);
    TopicData findTopicByName(const QString &name) const;

    // What tests read.
    QString pageTag() const { return m_pageTag; }
    QStringList pendingPictures() const { return m_pendingPictures; }
    QStringList pendingVcards() const { return m_pendingVcards; }
    QStringList requestedVcards() const { return m_requestedVcards; }
    QList<DynamicPraiseData> cachedPraises(const QString &postId) const
    {
        return m_praiseCache.value(postId);
    }
    QMap<QString, TopicData> topicCache() const { return m_topicCache; }

signals:
    void signal_uploadPictureDone(bool bSucced, QString uploadId = QString(),
                                  QString picId = QString());
    void signal_getTopicClassDone(bool bSucced, QList<TopicClassData> classList,
                                  QList<TopicData> topiclist);
    void signal_getTopicListByIdDone(bool bSucced, QString classId, QList<TopicData> dataList);
    void signal_downTopicAvatarDone(bool bSucced, QString id, QString filePath);
    void signal_updateNoticeCount(int iCount, QString noticeImgId);
    // A video or preview fetched by downloadVideoPhoto has ended: the file is
    // at strFilePath when bPresent.
    void signal_videoDownloadEnded(QString strFilePath, bool bPresent);

protected slots:
    void slot_getCommentContentDone(bool bSucced, QString id, QString statusId,
                                    QString dynamicOwnerUid,
                                    QList<DynamicResponseData> dynamicDataList);
    void slot_downTopicAvatarDone(HttpResponseData responseData);
    void slot_downPicDone(HttpResponseData responseData);
    void slot_downPic();
    void slot_getVcard();
    void slot_getDynamicByIdDone(bool bSucced, DynamicResponseData data);
    QStringList splitContent(QString content);
    void slot_UserAuthorityError(QString strErrorCode);
    void slot_downloadServicePhotoSucess(QString path);
    void slot_downOriginalPicDone(HttpResponseData responseData);
    void slot_downloadFileFinished(bool bSuccess, QString strSessionId, QString strSequenceId,
                                   MediaFileType eType, QString strFilePath, QString strFileId);

private:
    // The local files and object id of a post picture name.
    struct PictureFiles
    {
        QString objectId;
        QString fullSize; // file names in the post picture folder
        QString thumbnail;
    };

    explicit FavoriteDynamicManager(QObject *parent = nullptr);

    FavoriteDynamicPage *page(FavoriteDynamicPage::Reach reach, const char *call) const;
    static PictureFiles pictureFilesOf(const QString &picName);
    static QString postPictureDir();
    static QString topicAvatarPath(const QString &photoId);
    static QString finalPathOf(const HttpResponseData &result);
    void fetchPicture(const QString &picName, bool thumbnail,
                      void (FavoriteDynamicManager::*done)(HttpResponseData));
    void queuePicture(const QString &picName);
    void queueVcard(const QString &uid);
    void requestVcardNow(const QString &uid);
    // A name the service left out: empty, "null" or the user id itself.
    static bool isMissingNick(const QString &nick, const QString &uid);

    // Rendering helpers (feed post and comment pages).
    QString postTemplate();
    QString commentTemplate();
    void fillCards(const DynamicResponseData &data, QHash<QString, QString> &values);
    // The card picture's file URL; a missing one is fetched and the
    // failed-picture image shown meanwhile.
    QString cardPicture(const QString &img, bool *missing);
    QString convertedText(const QString &text);

    PageProvider m_pageProvider;

    QStringList m_pendingPictures;
    QStringList m_retriedPictures;
    QTimer *m_pictureTimer = nullptr;
    QStringList m_pendingVcards;
    QStringList m_requestedVcards;
    QTimer *m_vcardTimer = nullptr;
    QMap<QString, QList<DynamicPraiseData>> m_praiseCache;
    QMap<QString, TopicData> m_topicCache;

    QString m_pageTag;
    QMap<QString, QString> m_lastPostIds;
    QMap<QString, int> m_commentTotals;
    QMap<QString, int> m_commentsReceived;
    QMap<QString, QString> m_lastCommentIds;
    QMap<QString, DynamicResponseData> m_keptPosts;

    // Each template is read once per process (empty when it was missing).
    bool m_postTemplateRead = false;
    QString m_postTemplate;
    bool m_commentTemplateRead = false;
    QString m_commentTemplate;
};
