#pragma once

// What the feed post tests share: the favourites test bed (a connected user
// in a case folder, FakeService as the object store) with the core stand-ins
// on the bus, TalkCore answering the contact queries for a few known people;
// a fresh feed post manager per case whose page is a recording page.
#include "feed/favoritedynamicpage.h"
#include "records/feed/dynamicresponsedata.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class BusRecorder;
class FavoriteDynamicManager;
namespace FavoriteListTestKit {
class Bed;
}

namespace FeedTestKit {

// The people TalkCore knows (4157): kMe is the logged-in user ("Me", head
// picture on disk); kZhang has a head picture (version 3); kLi has none
// (version 7); kWang has none but is fetched elsewhere (4339 answers true).
// Anyone else gets an empty record.
extern const QString kMe;
extern const QString kZhang;
extern const QString kLi;
extern const QString kWang;

// One call the manager made on the page, its arguments as texts.
struct PageCall
{
    QString name;
    QStringList args;
};

class RecordingPage : public FavoriteDynamicPage
{
public:
    void showDynamicResult(const QString &html, const QString &postId, bool ok, QString lastId,
                           bool noAccess) override;
    void prependMessage(const QString &html) override;
    void appendComment(const QString &key, const QString &html, const QString &elementId,
                       bool flag) override;
    void refreshPic(const QString &name, const QString &url) override;
    void updatePhoto(const QString &url, const QString &name) override;
    void updateVedioImg(const QString &fileId, const QString &path) override;
    void showUserAuthorityError(QString code) override;

    QList<PageCall> calls;
    QList<PageCall> named(const QString &name) const;
};

class FeedBed
{
public:
    FeedBed();
    ~FeedBed();

    bool start(QString *error);

    FavoriteListTestKit::Bed &base() { return *m_base; }
    FavoriteDynamicManager *manager() const;
    RecordingPage &page() { return m_page; }
    // Whether the page counts as shown: a call that may only reach a shown
    // page gets none while it is not.
    void setPageShown(bool shown) { m_pageShown = shown; }
    // Every reach the manager asked the provider for, in order.
    QList<FavoriteDynamicPage::Reach> reaches() const { return m_reaches; }
    void removePageProvider();

    QString headPicture() const { return m_headPicture; }
    QString defaultHeadUrl() const;

    // The stand-ins' events of `code` for `receiver`, their values in order.
    QList<QVariantList> received(const QString &receiver, int code) const;
    // The (user ids, versions) of every vCard request (4159) so far.
    QList<QPair<QStringList, QStringList>> vcardRequests() const;
    void clearReceived();

    // The object ids asked of the object store, in order.
    QStringList downloadedObjects() const;

    // Loads the TalkPanel stand-in, which hosts the picture viewer, and
    // records what it receives.
    void loadTalkPanel();
    // The (clicked picture, all pictures) of every viewer request (4494).
    QList<QPair<QString, QStringList>> viewerRequests() const;

private:
    std::unique_ptr<FavoriteListTestKit::Bed> m_base;
    BusRecorder *m_recorder = nullptr;
    RecordingPage m_page;
    bool m_pageShown = true;
    QList<FavoriteDynamicPage::Reach> m_reaches;
    QString m_headPicture;
};

// A post as the favourites hand it over: id, author and text.
DynamicResponseData post(const QString &statusId, const QString &uid, const QString &nick,
                         const QString &content = QString());
// A comment of a post as the comment readers deliver it.
DynamicResponseData comment(const QString &commentId, const QString &uid, const QString &nick,
                            const QString &text,
                            const QString &replyCommentId = QStringLiteral("0"),
                            const QString &replyUid = QString(),
                            const QString &replyNick = QString());

// Writes a picture of the given size, making its folder.
void writePicture(const QString &path, int width = 32, int height = 32);
// The feed manager's text for `key` (FavoriteDynamicManager's translation context).
QString managerText(const char *key);
// A PNG picture of the given size, as the object store serves it.
QByteArray pictureBytes(int width = 32, int height = 32);

} // namespace FeedTestKit
