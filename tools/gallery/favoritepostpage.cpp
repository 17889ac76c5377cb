// The favourites' post page: a favourited colleague-circle post with each card
// kind (topic, service, video, vote, link), the first with its picture grid,
// praise names and comments, and the failure text of a post that is gone.
// Pictures, card pictures, the topic avatar and the video preview lie in the
// user's folders, so nothing is downloaded.
#include "gallery.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "downloads/favoritedownloadpaths.h"
#include "feed/favoritedynamicdialog.h"
#include "feed/favoritedynamicmanager.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/dynamicresponsedata.h"
#include "settings/usersettingdata.h"
#include "webpagewait.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// Draws a square landscape of the given side and creates the folder first. save() gets no format,
// so the suffix of the path decides it; callers use both .jpg and .png.
void drawPostPicture(const QString &path, const QColor &sky, const QColor &ground, int side)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(side, side, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, side);
    gradient.setColorAt(0, sky);
    // The stops at 0.62 and 0.63 lie so close together that the blend looks like a horizon. With a
    // side of 240 the sky ends near 149 and the ground starts near 151.
    gradient.setColorAt(0.62, sky.lighter(130));
    gradient.setColorAt(0.63, ground);
    gradient.setColorAt(1, ground.darker(130));
    painter.fillRect(picture.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 160));
    // Whole-number division throughout: a side of 240 puts the centre at 180, 60 with a radius of
    // 26.
    painter.drawEllipse(QPoint(side * 3 / 4, side / 4), side / 9, side / 9);
    painter.setBrush(ground.darker(160));
    // The base of the hill at five eighths of the side, 150 for 240, sits on the horizon made by
    // the gradient stops; change them together.
    painter.drawPolygon(QPolygon({ QPoint(0, side * 5 / 8), QPoint(side / 3, side / 3),
                                   QPoint(side * 2 / 3, side * 5 / 8) }));
    painter.end();
    picture.save(path);
}

// Fills the fields that all posts share; the caller adds the card that belongs to the type. The
// time is counted back from now, in milliseconds as text, so the post is three hours old whenever
// the gallery runs.
DynamicResponseData galleryPost(const QString &statusId, const QString &type,
                                const QString &content)
{
    DynamicResponseData post;
    post.statusId = statusId;
    post.uid = QStringLiteral("u2");
    post.nick = QStringLiteral("李娜");
    post.content = content;
    post.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3 * 3600 * 1000);
    post.type = type;
    return post;
}

// A comment travels in the same record type as a post, but its text goes into comment and its id
// into commentId. It is one hour old, so it is always later than the post made by galleryPost().
DynamicResponseData galleryComment(const QString &id, const QString &uid, const QString &nick,
                                   const QString &text)
{
    DynamicResponseData comment;
    comment.commentId = id;
    comment.uid = uid;
    comment.nick = nick;
    comment.comment = text;
    comment.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
    comment.replyCMTId = QStringLiteral("0");
    return comment;
}

// Shows posts one after another in the same dialog and saves a picture of each. It only borrows
// the writer and the dialog, so both must outlive it. Its failure count covers posts that never
// appeared, not pictures that could not be saved.
class PostPageShots
{
public:
    PostPageShots(GalleryWriter &writer, FavoriteDynamicDialog *dialog)
        : m_writer(writer)
        , m_dialog(dialog)
    { }

    // Runs a script in the page and returns its value. Without a browser, or when the script does
    // not finish, the result is an invalid QVariant, which reads as an empty string or as false.
    // The callers that poll therefore take it as "not yet" and ask again. The handler is looked up
    // on every call and never kept.
    QVariant run(const QString &script)
    {
        auto *handler = m_dialog->findChild<QCefViewBrowserHandler *>();
        QVariant value;
        if (!handler || !handler->MainBrowser()
            || !WebPageWait::runScript(handler->MainBrowser(), script, &value, 10000))
            return QVariant();
        return value;
    }

    // Renders the post, waits until the page shows it and its pictures
    // settled, and saves the picture.
    void shoot(const DynamicResponseData &post, const QList<DynamicResponseData> &comments,
               const QString &name)
    {
        FavoriteDynamicManager *manager = FavoriteDynamicManager::instance();
        // The post goes through the manager, not straight to the dialog. The manager reaches the
        // dialog by the page provider, which must be set before the first call.
        manager->showDynamic(post, false, false);
        if (!comments.isEmpty())
            manager->showComments(post.statusId, post.statusId, post.uid, comments, false);
        // The page carries the id of the post it shows. Comparing it with the wanted id keeps the
        // previous post, still on the page, from being saved under the new name.
        const QString shown = QStringLiteral("document.getElementById('posts')"
                                             ".getAttribute('data-postid')");
        // A post that does not appear in time is reported and counted, and its picture is left
        // out. The caller goes on with the next post.
        if (!WebPageWait::until([&] { return run(shown).toString() == post.statusId; }, 30000)) {
            std::fprintf(stderr, "gallery favoritepages: post %s not shown\n",
                         qPrintable(post.statusId));
            ++m_failures;
            return;
        }
        WebPageWait::until(
            [&] {
                // document.images is a collection and not an array, so every() is borrowed from
                // Array. It is true at once for a page without images, and complete is also true
                // for an image that failed, so a broken picture does not hold up the wait. The
                // result is not checked: after the time limit the picture is taken as it is.
                return run(QStringLiteral("Array.prototype.every.call(document.images,"
                                          " function (i) { return i.complete; })"))
                    .toBool();
            },
            10000);
        WebPageWait::idle(400);
        m_writer.save(m_dialog, name);
    }

    int failures() const { return m_failures; }

private:
    GalleryWriter &m_writer;
    FavoriteDynamicDialog *m_dialog;
    int m_failures = 0;
};

} // namespace

// Sets up user u1 in the given folder, takes the post pictures and puts the context back. Returns
// 1 if the page did not load, otherwise the number of posts, or the failure text, that did not
// show. Failed saves are left to the writer.
int galleryFavoritePostPage(GalleryWriter &writer, const QString &userDir)
{
    LoginUserInfo account;
    account.userId = QStringLiteral("u1");
    AppContext *context = CommonFun::getAppContext();
    // The context now points to a local object; the last lines of the function must clear it on
    // every path.
    context->setLoginUserInfo(&account);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    context->setUserSettings(settings);

    // The slash at the end matters, as file names are appended directly.
    const QString postPictures = userDir + QStringLiteral("/dynamic/");
    const QList<QPair<QColor, QColor>> scenes {
        { QColor(120, 180, 230), QColor(90, 150, 80) },  { QColor(250, 190, 120), QColor(150, 110, 70) },
        { QColor(90, 120, 200), QColor(60, 110, 120) },  { QColor(170, 210, 240), QColor(200, 200, 190) },
        { QColor(230, 150, 160), QColor(120, 90, 110) }, { QColor(140, 200, 200), QColor(70, 130, 90) },
    };
    QStringList pictures;
    for (int i = 0; i < scenes.size(); ++i) {
        // Gives outing-1 to outing-6. The files end in .jpg, while the post lists the bare ids.
        const QString id = QStringLiteral("outing-%1").arg(i + 1);
        drawPostPicture(postPictures + id + QStringLiteral(".jpg"), scenes.at(i).first,
                        scenes.at(i).second, 240);
        pictures << id;
    }
    // The topic card names this file with its suffix, unlike the post's own pictures.
    drawPostPicture(postPictures + QStringLiteral("topic-hike.png"), QColor(110, 170, 120),
                    QColor(60, 100, 70), 96);
    // Asked for only after the user's settings are set. The service and link cards below refer to
    // these two files without the suffix: "svc-hr" stands for svc-hr.png.
    const QString cardPictures = FavoriteDownloadPaths::pictureDir();
    drawPostPicture(cardPictures + QStringLiteral("svc-hr.png"), QColor(60, 140, 220),
                    QColor(30, 80, 160), 96);
    drawPostPicture(cardPictures + QStringLiteral("link-notes.png"), QColor(240, 200, 90),
                    QColor(200, 120, 60), 96);
    // The video post finds its preview by this file name, in videoInfo.pn.
    drawPostPicture(userDir + QStringLiteral("/VideoMsgRec/outing-clip.jpg"), QColor(40, 60, 90),
                    QColor(20, 30, 40), 320);

    // Whatever reach the manager asks for, it gets the one dialog that is being photographed.
    FavoriteDynamicManager::instance()->setPageProvider(
        [](FavoriteDynamicPage::Reach) -> FavoriteDynamicPage * {
            return FavoriteDynamicDialog::instance();
        });
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    dialog->resize(CommonFun::scaleSizeByDpi(QSize(620, 640)));
    dialog->show();
    int failures = 0;
    if (!WebPageWait::until([dialog] { return dialog->isPageLoaded(); }, 60000)) {
        std::fprintf(stderr, "gallery favoritepages: the post page did not load\n");
        failures = 1;
    } else {
        // Called after the page has loaded and before the first post is shown.
        dialog->changSkin();
        // Lives only in this block, so it is gone before the dialog it points to is deleted.
        PostPageShots shots(writer, dialog);

        DynamicResponseData topic = galleryPost(
            QStringLiteral("9010"), QStringLiteral("1"),
            QStringLiteral("春季徒步活动圆满结束，照片都在这里了，谢谢大家的参与！"));
        topic.pictures = pictures;
        topic.topicCard.topicId = QStringLiteral("hike1");
        topic.topicCard.name = QStringLiteral("徒步");
        topic.topicCard.desc = QStringLiteral("周末一起去走走");
        topic.topicCard.photoId = QStringLiteral("topic-hike.png");
        topic.topicCard.partakeNum = QStringLiteral("28");
        const QList<QPair<QString, QString>> praisers {
            { QStringLiteral("u3"), QStringLiteral("王强") },
            { QStringLiteral("u4"), QStringLiteral("陈晨") },
            { QStringLiteral("u5"), QStringLiteral("赵敏") },
        };
        for (const auto &praiser : praisers) {
            DynamicPraiseData praise;
            praise.uid = praiser.first;
            praise.nick = praiser.second;
            topic.praises << praise;
        }
        // The counts are plain fields and do not follow from the lists. They match the three
        // praisers above and the two comments passed below, so change them together.
        topic.countPraise = 3;
        topic.countComment = 2;
        topic.location.address = QStringLiteral("北京市海淀区香山公园");
        shots.shoot(topic,
                    { galleryComment(QStringLiteral("c1"), QStringLiteral("u3"),
                                     QStringLiteral("王强"), QStringLiteral("照片拍得真好！")),
                      galleryComment(QStringLiteral("c2"), QStringLiteral("u4"),
                                     QStringLiteral("陈晨"), QStringLiteral("下次还要一起去")) },
                    QStringLiteral("favoritedynamicdialog-topic"));

        // This post and the three after it pass no comments, so shoot() skips showComments() for
        // them.
        DynamicResponseData service = galleryPost(QStringLiteral("9011"), QStringLiteral("2"),
                                                  QStringLiteral("转发一下人事通知，大家留意。"));
        service.serviceCard.title = QStringLiteral("年假安排通知");
        service.serviceCard.img = QStringLiteral("svc-hr");
        service.serviceCard.hlink = QStringLiteral("https://hr.tovane.test/leave");
        shots.shoot(service, {}, QStringLiteral("favoritedynamicdialog-service"));

        DynamicResponseData video = galleryPost(QStringLiteral("9012"), QStringLiteral("3"),
                                                QStringLiteral("出发前的合影视频"));
        // Only the name in pn has a file behind it, the outing-clip.jpg drawn above; no clip is
        // written.
        video.videoInfo.id = QStringLiteral("outing-clip-video");
        video.videoInfo.n = QStringLiteral("outing-clip.mp4");
        video.videoInfo.pid = QStringLiteral("outing-clip-preview");
        video.videoInfo.pn = QStringLiteral("outing-clip.jpg");
        shots.shoot(video, {}, QStringLiteral("favoritedynamicdialog-video"));

        // The vote card is text only, so it needs no file in the user's folders.
        DynamicResponseData vote = galleryPost(QStringLiteral("9013"), QStringLiteral("4"),
                                               QStringLiteral("下次团建去哪里？快来投票"));
        vote.voteCard.vid = QStringLiteral("vote-outing");
        vote.voteCard.t = QStringLiteral("团建地点投票");
        vote.voteCard.n = QStringLiteral("王强");
        vote.voteCard.uid = QStringLiteral("u3");
        shots.shoot(vote, {}, QStringLiteral("favoritedynamicdialog-vote"));

        DynamicResponseData link = galleryPost(QStringLiteral("9014"), QStringLiteral("5"),
                                               QStringLiteral("新版本的发布说明"));
        link.linkCard.t = QStringLiteral("TovaneIM 发布说明");
        link.linkCard.img = QStringLiteral("link-notes");
        link.linkCard.hlk = QStringLiteral("https://docs.tovane.test/release-notes");
        shots.shoot(link, {}, QStringLiteral("favoritedynamicdialog-link"));

        // A post that is gone: the page is emptied and the failure text shown.
        dialog->initPage();
        // Goes straight to the dialog, with an id that no earlier post used.
        dialog->showDynamicResult(QString(), QStringLiteral("9015"), false, QString(), false);
        // The computed style is read instead of the element's own, so hiding by a style sheet
        // counts too.
        const QString info = QStringLiteral("getComputedStyle(document.getElementById('info'))"
                                            ".display !== 'none'");
        if (WebPageWait::until([&] { return shots.run(info).toBool(); }, 30000)) {
            WebPageWait::idle(300);
            writer.save(dialog, QStringLiteral("favoritedynamicdialog-failed"));
        } else {
            std::fprintf(stderr, "gallery favoritepages: the failure text did not show\n");
            ++failures;
        }
        // Adds the posts that shoot() gave up on to the failure text's own count.
        failures += shots.failures();
    }
    // The dialog goes while the context is still filled. Then the provider is withdrawn, so that
    // the manager no longer asks for the dialog, and at last the pointers to the settings and to
    // the local account are cleared.
    delete dialog;
    FavoriteDynamicManager::instance()->setPageProvider(nullptr);
    context->setUserSettings(nullptr);
    context->setLoginUserInfo(nullptr);
    return failures;
}
