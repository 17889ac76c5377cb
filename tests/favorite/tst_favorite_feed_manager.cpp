// The feed post manager against the object store of the service stand-in:
// the thumbnail queue (one per tick, the timer stopping on an empty queue),
// the one full-size retry, small full-size pictures replacing thumbnails, the
// picture naming, topic avatars and the topic cache, video previews, head
// pictures and the vCard queue, names, the authority error, the requests
// nothing in the program sends yet and the post-detail and comment-page
// results. The queues' timers run at a 100 s tick here: the cases drive the
// ticks themselves.
#include "allocationcounter.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/timeoutscale.h"
#include "downloads/favoritetransfers.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicmanager.h"
#include "feedtestkit.h"
#include "httptestkit.h"
#include "picturebomb.h"
#include "records/contacts/myprofiledata.h"
#include "testmain.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace FeedTestKit;

namespace {

struct Download
{
    QString objectId;
    QString fileName;
    QString thumbnail;
};

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

} // namespace

class TestFavoriteFeedManager : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void thumbnailsOnePerTick();
    void failedThumbnailRetriedOnceAtFullSize();
    void retriedPictureShownAndFetchedAgain();
    void fullSizePicture_data();
    void fullSizePicture();
    void pictureNaming_data();
    void pictureNaming();
    void topicAvatar();
    void videoPreviewRefresh_data();
    void videoPreviewRefresh();
    void videoPreviewDownload();
    void headPictures();
    void vcardTicks();
    void nickNames();
    void praiseOfUnrenderedPost();
    void authorityError();
    void uncalledRequests();
    void detailAndCommentPages();
    void detailFailure();
    void topicLookupAndClearCache();
    void signalsAndSlotsInOrder();

private:
    QList<Download> downloads() const;
    QStringList thumbnailRequests() const;
    void tick(const char *slot);
    QTimer *timer(const char *name) const;

    std::unique_ptr<FeedBed> m_bed;
};

void TestFavoriteFeedManager::init()
{
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
}

void TestFavoriteFeedManager::cleanup()
{
    // Waits for the shared transfers to end before the bed goes; a late one would otherwise finish
    // against a destroyed manager or be counted in the next case.
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    m_bed.reset();
}

// Builds the list anew from the recorded requests at each call, so the QTRY macros can poll it. An
// index such as at(1) means the second download request of the case.
QList<Download> TestFavoriteFeedManager::downloads() const
{
    QList<Download> found;
    for (const FakeRequest &request : m_bed->base().service().requests(
             m_bed->base().centreHost(), QStringLiteral("/center/im/downloadObject.do"))) {
        const QUrlQuery query(request.query);
        // Full decoding is needed for ids such as "../../x", so that they compare equal to the
        // plain text in the data tables.
        found.append({ query.queryItemValue("objectId", QUrl::FullyDecoded),
                       query.queryItemValue("fileName", QUrl::FullyDecoded),
                       query.queryItemValue("isThumbnail") });
    }
    return found;
}

// Filters out the full-size requests, which may arrive between the thumbnails and would upset a
// comparison of the order.
QStringList TestFavoriteFeedManager::thumbnailRequests() const
{
    QStringList asked;
    for (const Download &download : downloads()) {
        if (download.thumbnail == QLatin1String("true"))
            asked << download.objectId;
    }
    return asked;
}

// Runs one turn of a queue at once, in place of its timer. A failed check leaves only this helper;
// the failure is recorded, but the calling case goes on.
void TestFavoriteFeedManager::tick(const char *slot)
{
    QVERIFY(QMetaObject::invokeMethod(m_bed->manager(), slot, Qt::DirectConnection));
}

// Finds the manager's timer by its object name. An unknown name gives null, so the names used here
// must match those the manager sets.
QTimer *TestFavoriteFeedManager::timer(const char *name) const
{
    return m_bed->manager()->findChild<QTimer *>(QString::fromLatin1(name));
}

// Five missing pictures are queued by one build of the grid. The first request must wait for the
// first tick, and each tick may take exactly one name from the front.
void TestFavoriteFeedManager::thumbnailsOnePerTick()
{
    const QStringList names { "q1", "q2", "q3", "q4", "q5" };
    // At 300 x 300 the full-size pictures are too large to replace their thumbnails, which keeps
    // the page calls at one per picture further down.
    for (const QString &name : names)
        m_bed->base().store().putObject(name, pictureBytes(300, 300));
    m_bed->manager()->pictureBoxHtml(names);
    QVERIFY(timer("pictureTimer")->isActive());
    QCOMPARE(timer("pictureTimer")->interval(), TimeoutScale::scaled(1000));
    QVERIFY(downloads().isEmpty());

    for (int i = 1; i <= 5; ++i) {
        tick("slot_downPic");
        // After tick i the queue holds the names from position i on: after the second tick q3, q4
        // and q5.
        QCOMPARE(m_bed->manager()->pendingPictures(), names.mid(i));
        QTRY_COMPARE(thumbnailRequests(), names.mid(0, i));
        // Holds after the fifth tick too, when the queue is already empty. Only the next tick
        // finds nothing to do and stops the timer.
        QVERIFY(timer("pictureTimer")->isActive());
    }
    // Each thumbnail went to the page, then its full size was asked for.
    QTRY_COMPARE(downloads().size(), 10);
    QTRY_COMPARE(m_bed->page().named("refreshPic").size(), 5);
    // The thumbnails download side by side: the page hears of them in the
    // order they arrive, not the order they were asked for.
    QStringList q1Refresh;
    for (const auto &call : m_bed->page().named("refreshPic")) {
        if (call.args.value(0) == QLatin1String("q1"))
            q1Refresh = call.args;
    }
    // The page gets the name without extension and the file as a URL, while the file name on disk
    // carries the added ".jpg".
    QCOMPARE(q1Refresh,
             QStringList({ "q1", "file:///" + m_bed->base().dynamicDir() + "q1.jpg.256x256.jpg" }));
    tick("slot_downPic");
    QVERIFY(!timer("pictureTimer")->isActive());
    QCOMPARE(downloads().size(), 10);
}

// The store holds no r1, so the thumbnail fails, one full-size request follows and fails as well,
// and the page hears nothing.
void TestFavoriteFeedManager::failedThumbnailRetriedOnceAtFullSize()
{
    m_bed->manager()->downloadPic("r1", true);
    QTRY_COMPARE(downloads().size(), 2);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    QCOMPARE(downloads().at(0).thumbnail, QString("true"));
    QCOMPARE(downloads().at(1).thumbnail, QString("false"));
    QCOMPARE(downloads().at(1).fileName, QString("r1.jpg"));
    // Once per process: a later failure of the same name is dropped.
    m_bed->manager()->downloadPic("r1", true);
    QTRY_COMPARE(downloads().size(), 3);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    // Checked once all transfers have ended: the second failure added only its own thumbnail
    // request, 2 + 1 = 3, and no further full-size one.
    QCOMPARE(downloads().size(), 3);
    QVERIFY(m_bed->page().calls.isEmpty());
}

// A retry that succeeds goes on like a thumbnail that arrived: the page is shown the picture, then
// the full size is fetched once more. That makes three requests, one thumbnail and two full size,
// and two page calls with the same file.
void TestFavoriteFeedManager::retriedPictureShownAndFetchedAgain()
{
    // The store has no thumbnails: only full-size requests are served.
    FakeService &service = m_bed->base().service();
    const QString centre = m_bed->base().centreHost();
    // A name of its own keeps this case independent of the retry already spent on r1. At 100 x 100
    // the picture is small enough for the second fetch to refresh the page again.
    m_bed->base().store().putObject("r2", pictureBytes(100, 100));
    // The responder keeps this pointer, which is valid as long as the bed that owns the store.
    FakeObjectStore *store = &m_bed->base().store();
    service.removeReply(centre, "/center/im/downloadObject.do");
    service.setResponder(
        centre, "/center/im/downloadObject.do", [store](const FakeRequest &request) {
            const QUrlQuery query(request.query);
            if (query.queryItemValue("isThumbnail") == "true")
                return FakeReply().setStatus(404);
            // A full-size request is answered with a redirect to the store, where the picture
            // itself is fetched.
            return FakeReply().setStatus(302).addHeader(
                "Location", store->signedUrl(query.queryItemValue("objectId")).toUtf8());
        });
    m_bed->manager()->downloadPic("r2", true);
    QTRY_COMPARE(downloads().size(), 3);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    QCOMPARE(downloads().at(1).thumbnail, QString("false"));
    QCOMPARE(downloads().at(2).thumbnail, QString("false"));
    const QString full = "file:///" + m_bed->base().dynamicDir() + "r2.jpg";
    const QList<PageCall> shown = m_bed->page().named("refreshPic");
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).args, QStringList({ "r2", full }));
    QCOMPARE(shown.at(1).args, QStringList({ "r2", full }));
}

void TestFavoriteFeedManager::fullSizePicture_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("200 x 200 replaces") << 200 << 200 << true;
    // This row and the next are large in one direction only. Both sides have to be small for the
    // thumbnail to be replaced.
    QTest::newRow("200 x 300 does not") << 200 << 300 << false;
    QTest::newRow("300 x 200 does not") << 300 << 200 << false;
}

// Once the thumbnail is shown, the full size is fetched behind it. If it is small, the page is
// refreshed with it and the thumbnail file is removed; otherwise the thumbnail stays and the page
// hears nothing more.
void TestFavoriteFeedManager::fullSizePicture()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, replaces);

    // Stored under "big" although "big.png" is asked for, because the object id is the name
    // without its extension.
    m_bed->base().store().putObject("big", pictureBytes(width, height));
    m_bed->manager()->downloadPic("big.png", true);
    QTRY_COMPARE(downloads().size(), 2);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    const QString dir = m_bed->base().dynamicDir();
    const QList<PageCall> shown = m_bed->page().named("refreshPic");
    QCOMPARE(shown.size(), replaces ? 2 : 1);
    QCOMPARE(shown.first().args.last(), "file:///" + dir + "big.png.256x256.png");
    if (replaces)
        QCOMPARE(shown.last().args.last(), "file:///" + dir + "big.png");
    QCOMPARE(QFileInfo::exists(dir + "big.png.256x256.png"), !replaces);
    // The full-size file stays on disk in every row, whether or not it was shown.
    QVERIFY(QFileInfo::exists(dir + "big.png"));
}

void TestFavoriteFeedManager::pictureNaming_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("thumbnail");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("file");

    QTest::newRow("abc thumbnail") << "abc" << true << "abc"
                                   << "abc.jpg.256x256.jpg";
    QTest::newRow("abc full size") << "abc" << false << "abc"
                                   << "abc.jpg";
    QTest::newRow("abc.png thumbnail") << "abc.png" << true << "abc"
                                       << "abc.png.256x256.png";
    QTest::newRow("abc.png full size") << "abc.png" << false << "abc"
                                       << "abc.png";
    // The object id keeps its separators, but in the file name each slash becomes an underscore,
    // so the file lies directly in the post picture folder.
    QTest::newRow("a path as name") << "../../x.png" << false << "../../x"
                                    << ".._.._x.png";
    // Only a trailing ".tmp" is the transfer's own.
    QTest::newRow(".tmp inside the name") << "y.tmp.png" << false << "y.tmp"
                                          << "y.tmp.png";
}

// Checks for one name the object id sent, the file name sent and the file that ends up on disk.
void TestFavoriteFeedManager::pictureNaming()
{
    QFETCH(QString, name);
    QFETCH(bool, thumbnail);
    QFETCH(QString, objectId);
    QFETCH(QString, file);

    // The size matters for the thumbnail rows: a small full-size picture would remove the
    // thumbnail file that the last check looks for.
    m_bed->base().store().putObject(objectId, pictureBytes(300, 300));
    if (thumbnail)
        m_bed->manager()->downloadPic(name, true);
    else
        m_bed->manager()->downloadOriginalPic(name);
    QTRY_VERIFY(!downloads().isEmpty());
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    // Only the first request is compared, since a thumbnail that arrives is followed by a second
    // request for the full size.
    const Download first = downloads().first();
    QCOMPARE(first.objectId, objectId);
    QCOMPARE(first.fileName, file);
    QCOMPARE(first.thumbnail, thumbnail ? QString("true") : QString("false"));
    QVERIFY(QFileInfo(m_bed->base().dynamicDir() + file).isFile());
}

// Takes the three ways an avatar can end: found on disk, fetched, or failed. Each reports through
// the signal with the topic id, which tells the results apart.
void TestFavoriteFeedManager::topicAvatar()
{
    QSignalSpy done(m_bed->manager(), &FavoriteDynamicManager::signal_downTopicAvatarDone);
    const QString dir = m_bed->base().dynamicDir();

    // On disk: reported at once, kept with its picture id, nothing fetched.
    FeedTestKit::writePicture(dir + "have.png");
    m_bed->manager()->downloadTopicAvatar("t1", "have.png");
    // Compared without waiting, because a file found on disk is reported before
    // downloadTopicAvatar() returns.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first(), QVariantList({ true, "t1", dir + "have.png" }));
    // For a file found on disk the cache holds the whole path in photoid and the id asked for in
    // avatarPhotoId. A fetched avatar leaves avatarPhotoId empty, as checked further down.
    QCOMPARE(m_bed->manager()->topicCache().value("t1").photoid, dir + "have.png");
    QCOMPARE(m_bed->manager()->topicCache().value("t1").avatarPhotoId, QString("have.png"));
    QVERIFY(downloads().isEmpty());
    QVERIFY(m_bed->page().calls.isEmpty());

    // Fetched: the page and the cache get it; ".jpg" is added to an id
    // without extension.
    m_bed->base().store().putObject("fresh", pictureBytes());
    m_bed->manager()->downloadTopicAvatar("t2", "fresh");
    QTRY_COMPARE(done.size(), 2);
    QCOMPARE(done.last(), QVariantList({ true, "t2", dir + "fresh.jpg" }));
    QCOMPARE(downloads().last().objectId, QString("fresh"));
    QCOMPARE(m_bed->page().named("updatePhoto").size(), 1);
    // The page gets a file URL and the bare file name, whereas the signal and the cache carry the
    // plain path.
    QCOMPARE(m_bed->page().named("updatePhoto").first().args,
             QStringList({ "file:///" + dir + "fresh.jpg", "fresh.jpg" }));
    QCOMPARE(m_bed->manager()->topicCache().value("t2").photoid, dir + "fresh.jpg");
    QCOMPARE(m_bed->manager()->topicCache().value("t2").avatarPhotoId, QString());

    // Failed: reported without path, the cache unchanged, the page untouched.
    m_bed->manager()->downloadTopicAvatar("t3", "gone.png");
    QTRY_COMPARE(done.size(), 3);
    QCOMPARE(done.last(), QVariantList({ false, "t3", QString() }));
    QCOMPARE(downloads().last().objectId, QString("gone"));
    QVERIFY(!m_bed->manager()->topicCache().contains("t3"));
    // Still the one call made for t2.
    QCOMPARE(m_bed->page().named("updatePhoto").size(), 1);
}

// After a success the page is refreshed only for kind 3 with the file present. After a failure the
// kind does not matter and the file alone decides.
void TestFavoriteFeedManager::videoPreviewRefresh_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("refreshed");

    QTest::newRow("picture fetched") << true << 3 << true << true;
    QTest::newRow("picture fetched, no file") << true << 3 << false << false;
    QTest::newRow("another kind fetched") << true << 1 << true << false;
    QTest::newRow("failed, file there all the same") << false << 3 << true << true;
    QTest::newRow("failed, another kind, file there") << false << 2 << true << true;
    QTest::newRow("failed, no file") << false << 3 << false << false;
}

// Calls the slot directly with a made-up result, so each mix of outcome, kind and file can be
// tried without a transfer.
void TestFavoriteFeedManager::videoPreviewRefresh()
{
    QFETCH(bool, success);
    QFETCH(int, type);
    QFETCH(bool, present);
    QFETCH(bool, refreshed);

    const QString path = m_bed->base().videoDir() + "preview.jpg";
    if (present)
        FeedTestKit::writePicture(path);
    // Q_ARG matches by type name, so the argument types must be spelled as in the slot's
    // signature. The two empty strings fill parameters that play no part in the result here.
    QVERIFY(QMetaObject::invokeMethod(
        m_bed->manager(), "slot_downloadFileFinished", Qt::DirectConnection, Q_ARG(bool, success),
        Q_ARG(QString, QString()), Q_ARG(QString, QString()),
        Q_ARG(MediaFileType, MediaFileType(type)), Q_ARG(QString, path), Q_ARG(QString, "pv")));
    const QList<PageCall> calls = m_bed->page().named("updateVedioImg");
    QCOMPARE(calls.size(), refreshed ? 1 : 0);
    // The page is given the id and the plain path, not a file URL as for post pictures.
    if (refreshed)
        QCOMPARE(calls.first().args, QStringList({ "pv", path }));
}

// The same refresh through a real download: the file must lie at the path the caller chose, and
// the page call must ask for a page to be created if there is none.
void TestFavoriteFeedManager::videoPreviewDownload()
{
    m_bed->base().store().putObject("pv2", pictureBytes());
    const QString path = m_bed->base().videoDir() + "pv2.jpg";
    m_bed->manager()->downloadVideoPhoto("pv2", path);
    QTRY_COMPARE(m_bed->page().named("updateVedioImg").size(), 1);
    QCOMPARE(m_bed->page().named("updateVedioImg").first().args, QStringList({ "pv2", path }));
    QCOMPARE(m_bed->reaches().last(), FavoriteDynamicPage::Reach::CreateIfMissing);
    QVERIFY(QFileInfo(path).isFile());
}

// Goes through the reasons for showing the default head and checks the vCard queue after each. The
// steps build on one another: li is queued first and stays there, so zhang joins behind it later.
void TestFavoriteFeedManager::headPictures()
{
    FavoriteDynamicManager *manager = m_bed->manager();
    QCOMPARE(manager->getHeadUrl(kZhang), "file:///" + m_bed->headPicture());
    QCOMPARE(manager->getHeadUrl(kMe), "file:///" + m_bed->base().userDir() + "/heads/me.png");
    QVERIFY(!timer("vcardTimer")->isActive());

    // Without a head picture: the default head, the contact queued once.
    QCOMPARE(manager->getHeadUrl(kLi), m_bed->defaultHeadUrl());
    // The second call is deliberate: asking again for a contact that is already waiting must not
    // add a second entry.
    QCOMPARE(manager->getHeadUrl(kLi), m_bed->defaultHeadUrl());
    QCOMPARE(manager->pendingVcards(), QStringList { kLi });
    QVERIFY(timer("vcardTimer")->isActive());
    QCOMPARE(timer("vcardTimer")->interval(), TimeoutScale::scaled(1000));
    // Never when the chat plug-in fetches it (4339), never for the user.
    QCOMPARE(manager->getHeadUrl(kWang), m_bed->defaultHeadUrl());
    // A profile with only a user id takes away the user's own head picture.
    MyProfileData headless;
    headless.card.userId = kMe;
    m_bed->base().environment().context()->setMyProfile(headless);
    QCOMPARE(manager->getHeadUrl(kMe), m_bed->defaultHeadUrl());
    QCOMPARE(manager->pendingVcards(), QStringList { kLi });
    // A picture that does not load counts as none.
    FavoriteListTestKit::writePicture(m_bed->headPicture());
    // Cut to 8 bytes, the file still exists but cannot be read as a picture, so testing for
    // existence alone would not be enough.
    QFile::resize(m_bed->headPicture(), 8);
    QCOMPARE(manager->getHeadUrl(kZhang), m_bed->defaultHeadUrl());
    QCOMPARE(manager->pendingVcards(), QStringList({ kLi, kZhang }));
    // Nothing is sent while no tick has run; getHeadUrl() only fills the queue.
    QVERIFY(m_bed->vcardRequests().isEmpty());
    // A head picture of a few hundred bytes that declares 16000 x 16000
    // pixels counts as none too, without being decoded.
    QVERIFY(QFile::remove(m_bed->headPicture()));
    QFile bomb(m_bed->headPicture());
    QVERIFY(bomb.open(QIODevice::WriteOnly));
    QVERIFY(bomb.write(PictureBomb::pngBytes(16000, 16000, 8, 6)) > 0);
    bomb.close();
    // Created after the file is written, so that it measures only the getHeadUrl() call.
    TestSupport::AllocationCounter counter;
    QCOMPARE(manager->getHeadUrl(kZhang), m_bed->defaultHeadUrl());
    // Even at one byte a pixel, 16000 x 16000 needs 256,000,000 bytes, far above the limit of 1
    // MiB, so decoding the picture would show up as one huge allocation. Builds without the
    // counter skip this check.
    if (TestSupport::AllocationCounter::isAvailable())
        QVERIFY2(counter.largestBytes() < 1024 * 1024,
                 qPrintable(QString::number(counter.largestBytes())));
}

// Two contacts are queued and each tick sends one request, oldest first. A contact moves from the
// pending to the requested list, and a later getHeadUrl() for it no longer queues it.
void TestFavoriteFeedManager::vcardTicks()
{
    FavoriteDynamicManager *manager = m_bed->manager();
    manager->getHeadUrl(kLi);
    manager->getHeadUrl("stranger");
    tick("slot_getVcard");
    QTRY_COMPARE(m_bed->vcardRequests().size(), 1);
    // Contact ids and versions travel as two lists of equal length: li with its known version 7,
    // and later the unknown "stranger" with -1.
    QCOMPARE(m_bed->vcardRequests().first(), qMakePair(QStringList { kLi }, QStringList { "7" }));
    QCOMPARE(manager->requestedVcards(), QStringList { kLi });
    // Requested once per process.
    manager->getHeadUrl(kLi);
    QCOMPARE(manager->pendingVcards(), QStringList { "stranger" });
    tick("slot_getVcard");
    QTRY_COMPARE(m_bed->vcardRequests().size(), 2);
    QCOMPARE(m_bed->vcardRequests().last(),
             qMakePair(QStringList { "stranger" }, QStringList { "-1" }));
    // The queue is empty now, but the timer runs until a tick finds nothing to send, just as with
    // the pictures.
    QVERIFY(timer("vcardTimer")->isActive());
    tick("slot_getVcard");
    QVERIFY(!timer("vcardTimer")->isActive());
    QCOMPARE(m_bed->vcardRequests().size(), 2);
}

// A name lookup has no side effect: for an unknown contact it returns an empty string and, unlike
// getHeadUrl(), queues nothing.
void TestFavoriteFeedManager::nickNames()
{
    QCOMPARE(m_bed->manager()->getNickName(kMe), QString("Me"));
    QCOMPARE(m_bed->manager()->getNickName(kZhang), QString("Zhang San"));
    QCOMPARE(m_bed->manager()->getNickName("stranger"), QString());
    QVERIFY(m_bed->manager()->pendingVcards().isEmpty());
}

// An id that was never shown, or an empty one, counts as not praised.
void TestFavoriteFeedManager::praiseOfUnrenderedPost()
{
    QVERIFY(!m_bed->manager()->hasMyPraise("never"));
    QVERIFY(!m_bed->manager()->hasMyPraise(QString()));
}

// A reply with status 490 to the detail request reaches the page as the text "490", and the page
// call asks for a page to be created if there is none.
void TestFavoriteFeedManager::authorityError()
{
    const QString url = getUrlCenterStatusShowById();
    m_bed->base().service().setReply(QUrl(url).host(), pathOf(url), FakeReply().setStatus(490));
    m_bed->manager()->getDynamicById("9", kZhang, 20);
    QTRY_COMPARE(m_bed->page().named("showUserAuthorityError").size(), 1);
    QCOMPARE(m_bed->page().named("showUserAuthorityError").first().args, QStringList { "490" });
    QCOMPARE(m_bed->reaches().last(), FavoriteDynamicPage::Reach::CreateIfMissing);
}

// Checks the form fields of each request, their order included, and what the call does to the page
// tag.
void TestFavoriteFeedManager::uncalledRequests()
{
    FavoriteDynamicManager *manager = m_bed->manager();
    FakeService &service = m_bed->base().service();
    // Reads the body of the latest request to an endpoint. Before the first request it gives an
    // empty query, so QTRY_VERIFY can poll it until the request arrives.
    auto formOf = [&service](const QString &url) {
        const QList<FakeRequest> requests = service.requests(QUrl(url).host(), pathOf(url));
        return requests.isEmpty() ? QUrlQuery()
                                  : QUrlQuery(QString::fromUtf8(requests.last().body));
    };
    // Turns the form into "name=value" texts in the order sent, fully decoded, so that the colon
    // in "9:zhang" compares as plain text.
    auto fields = [](const QUrlQuery &form) {
        QStringList pairs;
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            pairs << item.first + "=" + item.second;
        return pairs;
    };

    manager->getDynamicById("9", kZhang, 20);
    // The tag is built from the post id and the author's uid, joined by "&".
    QCOMPARE(manager->pageTag(), QString("DYNAMICDETAIL9&zhang"));
    QTRY_VERIFY(!formOf(getUrlCenterStatusShowById()).isEmpty());
    QCOMPARE(fields(formOf(getUrlCenterStatusShowById())),
             QStringList({ "statusId=9", "statusUid=zhang", "count=20", "isForum=false" }));

    // With the last argument false the tag of the detail page stays and no autoFresh field is
    // sent. With true, below, the tag becomes MOMENTS and the field appears.
    manager->getHomeTimeline(false, 1, false);
    QCOMPARE(manager->pageTag(), QString("DYNAMICDETAIL9&zhang"));
    QTRY_COMPARE(service
                     .requests(QUrl(getUrlCenterStatusHomeTimeline()).host(),
                               pathOf(getUrlCenterStatusHomeTimeline()))
                     .size(),
                 1);
    QCOMPARE(fields(formOf(getUrlCenterStatusHomeTimeline())),
             QStringList({ "count=1", "withComments=true", "isForum=false" }));
    manager->getHomeTimeline(false, 20, true);
    QCOMPARE(manager->pageTag(), QString("MOMENTS"));
    // Waiting for the second request matters, because formOf() reads the last one and would
    // otherwise still see the form with count=1.
    QTRY_COMPARE(service
                     .requests(QUrl(getUrlCenterStatusHomeTimeline()).host(),
                               pathOf(getUrlCenterStatusHomeTimeline()))
                     .size(),
                 2);
    QCOMPARE(fields(formOf(getUrlCenterStatusHomeTimeline())),
             QStringList({ "count=20", "withComments=true", "autoFresh=true", "isForum=false" }));

    manager->updateDynamic("k1", kZhang, "9");
    // The post goes out as id and author joined by a colon. The key "k1" is not part of the form.
    QTRY_VERIFY(!formOf(getUrlCenterStatusLatestBatch()).isEmpty());
    QCOMPARE(fields(formOf(getUrlCenterStatusLatestBatch())),
             QStringList({ "statusIds=9:zhang", "nickNum=20" }));
}

// Comment pages are limited by the total the detail named: a page may only fill up what the detail
// left open. The slots are called directly, so each step is complete when the call returns.
void TestFavoriteFeedManager::detailAndCommentPages()
{
    // Makes comments with ids such as a1 to a25. The prefix tells from which list a rendered
    // comment came.
    auto comments = [](const QString &prefix, int count) {
        QList<DynamicResponseData> list;
        for (int i = 1; i <= count; ++i)
            list << comment(prefix + QString::number(i), kZhang, "Zhang San", "c");
        return list;
    };
    auto invokeDetail = [this](const DynamicResponseData &data) {
        QVERIFY(QMetaObject::invokeMethod(m_bed->manager(), "slot_getDynamicByIdDone",
                                          Qt::DirectConnection, Q_ARG(bool, true),
                                          Q_ARG(DynamicResponseData, data)));
    };
    // The id is passed twice because the slot takes two id parameters, and here both name the same
    // post.
    auto invokePage = [this](const QString &id, const QList<DynamicResponseData> &list) {
        QVERIFY(QMetaObject::invokeMethod(
            m_bed->manager(), "slot_getCommentContentDone", Qt::DirectConnection, Q_ARG(bool, true),
            Q_ARG(QString, id), Q_ARG(QString, id), Q_ARG(QString, kZhang),
            Q_ARG(QList<DynamicResponseData>, list)));
    };
    auto appended = [this] { return m_bed->page().named("appendComment"); };

    DynamicResponseData detail = post("9", kZhang, "Zhang", "the post");
    // The total of 30 is more than the 25 replies that come along, which leaves five for later
    // pages.
    detail.countComment = 30;
    detail.replies = comments("a", 25);
    invokeDetail(detail);
    QCOMPARE(m_bed->page().named("showDynamicResult").size(), 1);
    QCOMPARE(m_bed->page().named("showDynamicResult").first().args.at(1), QString("9"));
    QCOMPARE(appended().size(), 25);
    QCOMPARE(appended().last().args.at(0), QString("9"));
    // The third argument is the post id followed by the comment id: "9" and "a25" give "9a25".
    QCOMPARE(appended().last().args.at(2), QString("9a25"));

    // Cleared so that the next count holds only what this page appends: 30 - 25 = 5 of the ten,
    // ending at b5.
    m_bed->page().calls.clear();
    invokePage("9", comments("b", 10));
    QCOMPARE(appended().size(), 5);
    QCOMPARE(appended().last().args.at(2), QString("9b5"));
    m_bed->page().calls.clear();
    invokePage("9", comments("c", 10));
    // The 30 comments are reached, so a further page adds nothing.
    QVERIFY(appended().isEmpty());

    // A post whose detail never came: its total counts as 0.
    invokePage("77", comments("d", 5));
    QVERIFY(appended().isEmpty());
    // Failures render nothing.
    QVERIFY(QMetaObject::invokeMethod(m_bed->manager(), "slot_getCommentContentDone",
                                      Qt::DirectConnection, Q_ARG(bool, false), Q_ARG(QString, "9"),
                                      Q_ARG(QString, "9"), Q_ARG(QString, kZhang),
                                      Q_ARG(QList<DynamicResponseData>, comments("e", 3))));
    QVERIFY(m_bed->page().calls.isEmpty());

    // A second detail renders again but keeps the first totals.
    DynamicResponseData again = post("8", kZhang, "Zhang", "another");
    // The first detail sets a total of 12 with 10 comments shown, leaving two.
    again.countComment = 12;
    again.replies = comments("f", 10);
    invokeDetail(again);
    QCOMPARE(appended().size(), 10);
    again.countComment = 40;
    invokeDetail(again);
    // The calls were not cleared in between, so the second rendering brings the count from 10 to
    // 20.
    QCOMPARE(appended().size(), 20);
    m_bed->page().calls.clear();
    invokePage("8", comments("g", 5));
    // Two of the five fit, because 12 and 10 still hold. With the new total of 40 all five would
    // have been appended, and with 20 counted as shown none would.
    QCOMPARE(appended().size(), 2);
}

// Unlike a failed comment page, a failed detail is passed on: the page gets one call with the post
// id, empty text and "false", and is created if missing.
void TestFavoriteFeedManager::detailFailure()
{
    DynamicResponseData data;
    data.statusId = "5";
    QVERIFY(QMetaObject::invokeMethod(m_bed->manager(), "slot_getDynamicByIdDone",
                                      Qt::DirectConnection, Q_ARG(bool, false),
                                      Q_ARG(DynamicResponseData, data)));
    QCOMPARE(m_bed->page().calls.size(), 1);
    QCOMPARE(m_bed->page().calls.first().args, QStringList({ "", "5", "false", "", "false" }));
    QCOMPARE(m_bed->reaches().last(), FavoriteDynamicPage::Reach::CreateIfMissing);
}

// Looks at what the topic cache can be searched for, then at what clearCache() removes and what it
// leaves.
void TestFavoriteFeedManager::topicLookupAndClearCache()
{
    FavoriteDynamicManager *manager = m_bed->manager();
    FeedTestKit::writePicture(m_bed->base().dynamicDir() + "run.png");
    manager->downloadTopicAvatar("t5", "run.png");
    // Cached avatars carry no name: a name finds nothing.
    const TopicData none = manager->findTopicByName("Run");
    // A miss returns an entry whose classifyId is "none" and whose other checked fields are empty.
    QCOMPARE(none.topicId, QString());
    QCOMPARE(none.classifyId, QString("none"));
    QCOMPARE(none.photoid, QString());
    // The avatar entry of t5 has an empty name, so an empty search text matches it.
    QCOMPARE(manager->findTopicByName(QString()).photoid, m_bed->base().dynamicDir() + "run.png");

    DynamicResponseData data = post("31", kZhang, "Zhang");
    // Showing a post with this flag is what makes hasMyPraise() true for its id.
    data.praiseFlag = true;
    manager->showDynamic(data, false, false);
    QVERIFY(manager->hasMyPraise("31"));
    manager->clearCache();
    QVERIFY(!manager->hasMyPraise("31"));
    QVERIFY(manager->cachedPraises("31").isEmpty());
    // Praises go, topics stay: an avatar found earlier is still known after clearing.
    QVERIFY(manager->topicCache().contains("t5"));
}

// The signals (all but the video download's end emitted by nothing) and the
// slots, as the meta-object lists them.
void TestFavoriteFeedManager::signalsAndSlotsInOrder()
{
    // Counting from methodOffset() leaves out the methods inherited from the base classes.
    const QMetaObject &meta = FavoriteDynamicManager::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    // The meta-object lists signals first, then slots, each in the order of declaration. A
    // parameter with a default value gives an extra entry for each shorter form, which is why one
    // signal name can appear with three, two and one arguments. Adding, moving or renaming a
    // signal or slot has to be followed here.
    QCOMPARE(methods,
             QStringList({
                 "signal_uploadPictureDone(bool,QString,QString)",
                 "signal_uploadPictureDone(bool,QString)",
                 "signal_uploadPictureDone(bool)",
                 "signal_getTopicClassDone(bool,QList<TopicClassData>,QList<TopicData>)",
                 "signal_getTopicListByIdDone(bool,QString,QList<TopicData>)",
                 "signal_downTopicAvatarDone(bool,QString,QString)",
                 "signal_updateNoticeCount(int,QString)",
                 "signal_videoDownloadEnded(QString,bool)",
                 "slot_getCommentContentDone(bool,QString,QString,QString,"
                 "QList<DynamicResponseData>)",
                 "slot_downTopicAvatarDone(HttpResponseData)",
                 "slot_downPicDone(HttpResponseData)",
                 "slot_downPic()",
                 "slot_getVcard()",
                 "slot_getDynamicByIdDone(bool,DynamicResponseData)",
                 "splitContent(QString)",
                 "slot_UserAuthorityError(QString)",
                 "slot_downloadServicePhotoSucess(QString)",
                 "slot_downOriginalPicDone(HttpResponseData)",
                 "slot_downloadFileFinished(bool,QString,QString,MediaFileType,QString,QString)",
             }));
    // The first eight entries are the signals, so the check covers the slots alone. They must stay
    // protected, which is why the cases reach them by name. A new signal moves this offset.
    for (int i = meta.methodOffset() + 8; i < meta.methodCount(); ++i)
        QCOMPARE(meta.method(i).access(), QMetaMethod::Protected);
}

TOVANE_TEST_MAIN(TestFavoriteFeedManager, QApplication)
#include "tst_favorite_feed_manager.moc"
