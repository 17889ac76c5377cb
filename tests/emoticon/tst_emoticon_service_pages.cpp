// The emoticon panel's service pages: the cloud page's merge of the local
// list with the service's, its load and re-sync, the manager's cloud signals;
// the promotion button's picture and page; the pack buttons, the pack page,
// its download progress and retry. A fresh panel per case, a real
// basicInfo.db and "emojis.db", the service stand-in with its object store.
#include "basicinfo/dbcloudimg.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "core/safebasename.h"
#include "cpushbttonwithmenu.h"
#include "custom/cemoticonmanager.h"
#include "dbtestkit.h"
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojipackettransfer.h"
#include "emojipack/emojiplatform.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "emoticontestkit.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "records/contacts/myprofiledata.h"
#include "servicereplies.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"
#include "picturebomb.h"
#include "testmain.h"
#include "workers/basicinfodboperatethread.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace ServiceReplies;

namespace {

// The one signed-in user of the whole run: the databases are opened and the profile is filled
// under this id.
constexpr char kPagesUser[] = "u88";

// Makes a small valid PNG whose colour depends only on the seed, so the same seed gives the same
// bytes and a downloaded file can be compared with a second call. The product wraps at 32 bits and
// its top 24 bits become the colour: seed 1 gives 0x9E3779B1, shifted to 0x9E3779; seed 0 gives
// black.
QByteArray squarePng(int seed)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | (quint32(seed) * 2654435761u >> 8))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds a record as the local list holds it. The explain text, "ra kept" for id "ra", has no
// counterpart in the entries from listed(), so after a merge it shows whether the local record was
// carried over or replaced.
GIFEMOTICON listedRecord(const QString &path, const QString &requestId, const QString &time)
{
    GIFEMOTICON record;
    record.imagePath = path;
    record.requestId = requestId;
    record.imageTime = time;
    record.explain = requestId + QStringLiteral(" kept");
    return record;
}

// Builds an entry as the service's list delivers it: path, id and time only. A record made from
// such an entry alone has an empty explain.
CloudEmotionData listed(const QString &path, const QString &requestId, const QString &time)
{
    CloudEmotionData entry;
    entry.imagePath = path;
    entry.requestId = requestId;
    entry.time = time;
    return entry;
}

// Returns the request ids in row order, so a comparison checks both which pictures are shown and
// their order. Cells without an id are left out, and an empty grid gives an empty list.
QStringList cellIds(CImageTable *grid)
{
    QStringList ids;
    for (int row = 0; row < grid->itemModel()->rowCount(); ++row) {
        // The cloud grid's add cell ("0") is no picture of the set.
        const QString id
            = grid->itemModel()->index(row, 0).data(CImageTable::RequestIdRole).toString();
        if (!id.isEmpty() && id != QLatin1String("0"))
            ids.append(id);
    }
    return ids;
}

// Looks the cell up by request id, not by row, so it still finds a picture after the grid was
// reordered. An unknown id gives an empty string, which fails a comparison with a real path.
QString pathOfCell(CImageTable *grid, const QString &id)
{
    for (int row = 0; row < grid->itemModel()->rowCount(); ++row) {
        const QModelIndex cell = grid->itemModel()->index(row, 0);
        if (cell.data(CImageTable::RequestIdRole).toString() == id)
            return cell.data(CImageTable::PathRole).toString();
    }
    return QString();
}

} // namespace

class TestEmoticonServicePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void mergeWaitsForBothHalves_data();
    void mergeWaitsForBothHalves();
    void mergeFollowsTheServiceList();
    void failedListShowsTheLocalSet_data();
    void failedListShowsTheLocalSet();
    void cloudPageLoadsOnceAndResyncsInFull();
    void managerSignalsReachTheCloudGrid();
    void promotionPicture();
    void promotionPageAsksOnce();
    void ownPackAnswerMakesButtons();
    void reducedKindsHaveNoPackButtons();
    void checkedPackAcrossAnswers();
    void packPageShowsThePack();
    void packNotDownloadedOffersRetry();

private:
    CEmoticonManager *manager() { return CEmoticonManager::instance(); }
    // Finds a widget at any depth below the panel by type and object name, and gives null if there
    // is none. The names used in the cases must therefore match the object names the panel sets.
    template<typename T> T *part(const char *name) const
    {
        return m_panel->findChild<T *>(QLatin1String(name));
    }
    // Names the page a stack shows. A missing stack or one without a current page gives an empty
    // string, so the comparison in the case fails instead of following a null pointer.
    QString pageOf(const char *stack) const
    {
        auto *widget = part<QStackedWidget>(stack);
        return widget && widget->currentWidget() ? widget->currentWidget()->objectName()
                                                 : QString();
    }
    QString cloudFolder() { return manager()->cloudFolder(); }
    QString listFile() { return cloudFolder() + QStringLiteral("/UserDefine.xml"); }
    void seedCloudSet(const QList<GIFEMOTICON> &records);
    void waitForWorkers();
    void clickSet(const char *name);
    // Picks the cloud-list requests out of the service's log. Since init() clears that log, the
    // count covers the running case alone.
    QList<FakeRequest> cloudListRequests()
    {
        return m_service.requests(hostOf(getUrlCenterEmojiOperateDownloadAllEmoji()),
                                  pathOf(getUrlCenterEmojiOperateDownloadAllEmoji()));
    }
    void serveCloudList(const QList<CloudEmotionData> &entries, bool gated = false);
    EmojiPacketDetail makePack(const QString &id, int emojis);
    void storeOwnPack(EmojiPacketDetail pack, int downloadStatus);

    std::unique_ptr<DBTestKit::Environment> m_db;
    CPassportLoginServer m_holder;
    FakeService m_service;
    // Declared before the store that keeps its files in it: members are destroyed in reverse
    // order, so the store goes before its folder does.
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<FakeObjectStore> m_store;
    std::unique_ptr<EmojiPlatformDatabaseInterface> m_packStore;
    // A plain pointer owned by the running case: init() gets it from instance() and cleanup()
    // deletes it.
    CImageSelect *m_panel = nullptr;
};

void TestEmoticonServicePages::initTestCase()
{
    // Qt can carry a list type through a queued signal or a QVariant only if the type is
    // registered, so this comes before any object that might emit one.
    qRegisterMetaType<QList<GIFEMOTICON>>("QList<GIFEMOTICON>");
    qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
    // The program's pictures are named relative to its folder.
    QVERIFY(QDir::setCurrent(QFileInfo(TestSupport::resourcesDir()).absolutePath()));
    m_db = std::make_unique<DBTestKit::Environment>();
    const QString root = TestSupport::makeCaseDir(QStringLiteral("db"));
    m_db->signIn(QString::fromLatin1(kPagesUser), root);
    // The user's folder has to exist before the database is opened, which is done with the same
    // user and root.
    QVERIFY(QDir().mkpath(m_db->userDir()));
    QVERIFY(DB::openDB(QString::fromLatin1(kPagesUser), root, true));
    UserSettingData::instance()->strUserDir = m_db->userDir();
    AppContext *context = m_db->context();
    context->setPassportLoginServer(&m_holder);
    MyProfileData profile;
    profile.card.userId = QString::fromLatin1(kPagesUser);
    context->setMyProfile(profile);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    context->setEnvironmentType(2);
    HttpTestKit::startLog(
        context, TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log"));
    QVERIFY(manager());
    QVERIFY(EmojiPlatform::instance());
    // A connection of the tests' own, used by storeOwnPack() to place packs in the store that the
    // panel reads. Its calls report success with 0.
    m_packStore = std::make_unique<EmojiPlatformDatabaseInterface>();
    QCOMPARE(m_packStore->initialize(), 0);
}

// The object store was installed on the service, so it is dropped before the service stops.
void TestEmoticonServicePages::cleanupTestCase()
{
    m_store.reset();
    m_service.stop();
}

// Brings all shared state back to empty before the panel is created. The databases, the context
// and the manager outlive a case, so whatever one case puts there would otherwise show up in the
// next one's grids and request counts.
void TestEmoticonServicePages::init()
{
    // Sets the values a case relies on again, whatever the previous case left behind.
    m_db->context()->setEnvironmentType(2);
    CommonFun::setConnected(true);
    m_service.releaseGate();
    m_service.clearReplies();
    m_service.clearLog();
    // The old store goes first because its files lie in the folder that the next line replaces and
    // so deletes.
    m_store.reset();
    m_sandbox = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral("store")),
                                                hostOf(getUrlCenterImDownloadObject()));
    m_store->install(&m_service);
    AppContext *context = m_db->context();
    context->setCloudEmoticonList({});
    context->setCloudPathList({});
    context->setPromotionEmoticonList({});
    context->setGroupListMap({});
    // Removing the folders also removes UserDefine.xml and stored promotion pictures.
    // seedCloudSet() waits for the list file to appear, and an old one would end that wait too
    // early.
    QDir(cloudFolder()).removeRecursively();
    QDir(manager()->promotionFolder()).removeRecursively();
    // The pack tables are emptied rather than the file deleted, as the connection stays open for
    // the whole run.
    QSqlQuery query(QSqlDatabase::database(EmojiPlatformDatabaseInterface::connectionName()));
    for (const char *table :
         { "version", "emojis", "emoji_packets", "emoji_packets_download_status" })
        QVERIFY(query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    // Comes last, so that the panel is built on the emptied context, folders and tables.
    m_panel = CImageSelect::instance();
}

// Lets everything the case started run out before the next one begins. The gate is opened first
// because a held answer could never finish; then the panel goes, and the waits cover transfers,
// download jobs and list-file writes, which would otherwise reach into the next case.
void TestEmoticonServicePages::cleanup()
{
    m_service.releaseGate();
    delete m_panel;
    m_panel = nullptr;
    EMOTICON_WAIT_VERIFY(EmojiPacketTransfer::inFlight() == 0
                         && EmojiPacketDownloader::instance()->registeredJobs() == 0);
    waitForWorkers();
}

// Waits for background work in two steps: a fixed 100 ms, during which events are still handled,
// for the list-file threads, then an exact wait for the database thread. Call it before checking
// that a file did not change, or before leaving a case that triggered a save.
void TestEmoticonServicePages::waitForWorkers()
{
    // The list-file jobs run on threads of their own and delete themselves.
    QTest::qWait(100);
    // The empty function is queued behind the work already posted to that object, and the call
    // returns once it has run. The object must live in another, running thread; a blocking call
    // into the caller's own thread would deadlock.
    QMetaObject::invokeMethod(
        BasicInfoDBOperateThread::instance(), [] {}, Qt::BlockingQueuedConnection);
}

// Puts the same pictures in each place a local cloud set is read from: the files, the context's
// map and path list, and the list file. Cases that compare the local half with the service's list
// call it before reporting the local read as done.
void TestEmoticonServicePages::seedCloudSet(const QList<GIFEMOTICON> &records)
{
    QMap<QString, GIFEMOTICON> table;
    QList<QString> paths;
    for (const GIFEMOTICON &record : records) {
        // The hash of the id serves as the seed, so different ids normally get different colours.
        EmoticonTestKit::writeFile(record.imagePath, squarePng(qHash(record.requestId)));
        // The map sorts by request id, while the path list keeps the order of the records; display
        // order can thus be read only from the latter.
        table.insert(record.requestId, record);
        paths.append(record.imagePath);
    }
    m_db->context()->setCloudEmoticonList(table);
    m_db->context()->setCloudPathList(paths);
    // The save is done in the background, hence the wait below. Existence alone does not show that
    // the file is complete, so waitForWorkers() follows.
    manager()->saveCloudEmoticons(records, QStringLiteral("3"));
    EMOTICON_WAIT_COMPARE(QFileInfo::exists(listFile()), true);
    waitForWorkers();
}

// Clicks a set button by object name. The click handlers run before click() returns, so callers
// can check the page at once. A failed check here leaves only this helper, and the calling case
// carries on.
void TestEmoticonServicePages::clickSet(const char *name)
{
    auto *button = part<QAbstractButton>(name);
    QVERIFY2(button, name);
    button->click();
}

// Sets the service's answer for the cloud list, and a later call replaces it. A gated answer is
// held until releaseGate(), which lets a case look at the page while it is still loading.
void TestEmoticonServicePages::serveCloudList(const QList<CloudEmotionData> &entries, bool gated)
{
    QJsonArray datalist;
    // The service sends bare file names: "/…/n.png" goes out as "n.png", and the folder has to be
    // added on the receiving side.
    for (const CloudEmotionData &entry : entries)
        datalist.append(QJsonObject { { "fileName", QFileInfo(entry.imagePath).fileName() },
                                      { "requestId", entry.requestId },
                                      { "time", entry.time } });
    FakeReply reply = answer(QJsonObject { { "version", 12 }, { "datalist", datalist } });
    if (gated)
        reply.setGated();
    m_service.setReply(hostOf(getUrlCenterEmojiOperateDownloadAllEmoji()),
                       pathOf(getUrlCenterEmojiOperateDownloadAllEmoji()), reply);
}

// Builds a pack and puts its pictures in the object store, but writes nothing to disk or to the
// database. For "pa" with 2 emojis the ids are pa-e0, pa-e1, pa-t0 and pa-t1 plus cover, diagram
// and background, 7 objects in all. Cases that want a local file write it themselves.
EmojiPacketDetail TestEmoticonServicePages::makePack(const QString &id, int emojis)
{
    EmojiPacketDetail pack;
    pack.packetId = id;
    pack.name = id + QStringLiteral(" name");
    pack.coverId = id + QStringLiteral("-cover");
    pack.coverName = QStringLiteral("cover.png");
    pack.diagramId = id + QStringLiteral("-diagram");
    pack.diagramName = QStringLiteral("diagram.png");
    pack.backgroundId = id + QStringLiteral("-bg");
    pack.backgroundName = QStringLiteral("bg.png");
    for (int i = 0; i < emojis; ++i) {
        EmojiDetail emoji;
        emoji.index = i;
        emoji.packetId = id;
        emoji.emojiId = QStringLiteral("%1-e%2").arg(id).arg(i);
        emoji.emojiName = QStringLiteral("%1-%2.png").arg(id).arg(i);
        emoji.thumbnailId = QStringLiteral("%1-t%2").arg(id).arg(i);
        emoji.thumbnailName = QStringLiteral("%1-%2-t.png").arg(id).arg(i);
        pack.emojis.append(emoji);
    }
    QStringList objects { pack.coverId, pack.diagramId, pack.backgroundId };
    for (const EmojiDetail &emoji : qAsConst(pack.emojis))
        objects << emoji.emojiId << emoji.thumbnailId;
    // Seeds run from 1 upward, so each object of a pack has its own picture.
    for (int i = 0; i < objects.size(); ++i)
        m_store->putObject(objects.at(i), squarePng(i + 1));
    return pack;
}

// Stores the pack as one the user owns. It works on a copy, so the caller's pack keeps its own
// status. The download status is also written through its own call; status 1 makes the panel show
// the pack's pictures, status 2 its failure page.
void TestEmoticonServicePages::storeOwnPack(EmojiPacketDetail pack, int downloadStatus)
{
    pack.status = 1;
    pack.downloadStatus = downloadStatus;
    QCOMPARE(m_packStore->addEmojiPacket(pack), 0);
    QCOMPARE(m_packStore->updateDownloadStatus(pack.packetId, downloadStatus), 0);
}

// ---- cloud -------------------------------------------------------------------------

void TestEmoticonServicePages::mergeWaitsForBothHalves_data()
{
    // Both orders must end in the same state, because the local read and the service's answer
    // arrive independently.
    QTest::addColumn<bool>("listFirst");
    QTest::newRow("the list before the local read") << true;
    QTest::newRow("the list after the local read") << false;
}

// Feeds the two halves one at a time: after the first the grid is still empty, after the second
// the merged set appears. Only "ra" is known locally, so "rb" can come from the service's list
// alone.
void TestEmoticonServicePages::mergeWaitsForBothHalves()
{
    QFETCH(bool, listFirst);
    CImageTable *grid = part<CImageTable>("cloudImageTable");
    seedCloudSet({ listedRecord(cloudFolder() + "/a.png", "ra", "1") });
    const QList<CloudEmotionData> list { listed(cloudFolder() + "/a.png", "ra", "1"),
                                         listed(cloudFolder() + "/b.png", "rb", "2") };

    if (listFirst) {
        m_panel->slot_getCloudEmotionListFinished(true, 0, list, QStringLiteral("12"));
        QCOMPARE(cellIds(grid), QStringList());
        m_panel->slot_loadedLocalCloudEmotion();
    } else {
        m_panel->slot_loadedLocalCloudEmotion();
        QCOMPARE(cellIds(grid), QStringList());
        m_panel->slot_getCloudEmotionListFinished(true, 0, list, QStringLiteral("12"));
    }
    // The picture with the later time is on top: rb with time 2 comes before ra with time 1,
    // although the service listed ra first.
    QCOMPARE(cellIds(grid), (QStringList { "rb", "ra" }));
    QCOMPARE(pageOf("cloudstackedWidget"), QStringLiteral("showPage"));
    QCOMPARE(manager()->cloudPageState(), CEmoticonManager::CloudPageLoaded);
    // Map keys come sorted by id, so this checks which pictures are kept and not their order.
    QCOMPARE(manager()->getCloudEmoticonMap().keys(), (QStringList { "ra", "rb" }));

    // Once per pair: a further answer merges nothing.
    m_panel->slot_getCloudEmotionListFinished(true, 0, { list.first() }, QStringLiteral("13"));
    m_panel->slot_loadedLocalCloudEmotion();
    // Had the second pair been merged, its list with ra alone would have removed rb.
    QCOMPARE(cellIds(grid), (QStringList { "rb", "ra" }));
    EMOTICON_WAIT_VERIFY(EmoticonTestKit::readFile(listFile()).contains("rb"));
    waitForWorkers();
}

// The service's list decides which pictures remain, while local details survive. Local ra, rb, rc
// meet rd, rb, ra from the service: rc goes, rd is added, rb takes the newer time 5 in place of 2,
// and ra stays as it was.
void TestEmoticonServicePages::mergeFollowsTheServiceList()
{
    CImageTable *grid = part<CImageTable>("cloudImageTable");
    seedCloudSet({ listedRecord(cloudFolder() + "/a.png", "ra", "1"),
                   listedRecord(cloudFolder() + "/b.png", "rb", "2"),
                   listedRecord(cloudFolder() + "/c.png", "rc", "3") });
    m_panel->slot_loadedLocalCloudEmotion();

    m_panel->slot_getCloudEmotionListFinished(true, 0,
                                              { listed(cloudFolder() + "/d.png", "rd", "9"),
                                                listed(cloudFolder() + "/b.png", "rb", "5"),
                                                listed(cloudFolder() + "/a.png", "ra", "1") },
                                              QStringLiteral("12"));

    const QMap<QString, GIFEMOTICON> merged = manager()->getCloudEmoticonMap();
    QCOMPARE(merged.keys(), (QStringList { "ra", "rb", "rd" }));
    QCOMPARE(merged.value("ra").imageTime, QStringLiteral("1"));
    QCOMPARE(merged.value("ra").explain, QStringLiteral("ra kept"));
    QCOMPARE(merged.value("rb").imageTime, QStringLiteral("5"));
    // The time came from the service but the text from the local record, so the entry was updated
    // in place and not built anew.
    QCOMPARE(merged.value("rb").explain, QStringLiteral("rb kept"));
    QCOMPARE(merged.value("rd").imagePath, cloudFolder() + "/d.png");
    QCOMPARE(merged.value("rd").imageTime, QStringLiteral("9"));
    QVERIFY(merged.value("rd").explain.isEmpty());
    // The path list follows the order of the service's list: d, b, a.
    QCOMPARE(m_db->context()->getCloudPathList(),
             (QList<QString> { cloudFolder() + "/d.png", cloudFolder() + "/b.png",
                               cloudFolder() + "/a.png" }));
    QCOMPARE(cellIds(grid).size(), 3);
    QVERIFY(!cellIds(grid).contains("rc"));
    // The list file is rewritten without the picture the service dropped.
    EMOTICON_WAIT_VERIFY(EmoticonTestKit::readFile(listFile()).contains("rd"));
    // Once rd is in the file the rewrite has happened; only then does the absence of rc mean
    // anything.
    waitForWorkers();
    QVERIFY(!EmoticonTestKit::readFile(listFile()).contains("rc"));
}

void TestEmoticonServicePages::failedListShowsTheLocalSet_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    // The second row reports success, yet code 4 means no list came with it, so it has to be
    // treated like the failure.
    QTest::newRow("failure") << false << 500;
    QTest::newRow("code 4: no list sent") << true << 4;
}

// Without a usable list the local set is shown and nothing is saved. The answer carries a picture
// "rz" all the same, to show that its entries are ignored and that ra and rb are not dropped for
// being absent from it.
void TestEmoticonServicePages::failedListShowsTheLocalSet()
{
    QFETCH(bool, ok);
    QFETCH(int, code);
    CImageTable *grid = part<CImageTable>("cloudImageTable");
    seedCloudSet({ listedRecord(cloudFolder() + "/a.png", "ra", "1"),
                   listedRecord(cloudFolder() + "/b.png", "rb", "2") });
    const QByteArray before = EmoticonTestKit::readFile(listFile());
    m_panel->slot_loadedLocalCloudEmotion();

    m_panel->slot_getCloudEmotionListFinished(
        ok, code, { listed(cloudFolder() + "/z.png", "rz", "1") }, QStringLiteral("12"));

    QCOMPARE(cellIds(grid).size(), 2);
    QCOMPARE(manager()->getCloudEmoticonMap().keys(), (QStringList { "ra", "rb" }));
    // Gives an unwanted save time to happen, so that the byte comparison below would catch it.
    waitForWorkers();
    QCOMPARE(EmoticonTestKit::readFile(listFile()), before);
}

// Follows the page through the real request: loading while the answer is held, loaded after
// release, then a second request by resetCloudPage(). The held answer is what makes the loading
// state visible for long enough to check.
void TestEmoticonServicePages::cloudPageLoadsOnceAndResyncsInFull()
{
    serveCloudList({}, true);
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 0);

    clickSet("btnCloud");
    QCOMPARE(pageOf("stackedWidget"), QStringLiteral("cloudEmotionPage"));
    QCOMPARE(pageOf("cloudstackedWidget"), QStringLiteral("synchroPage"));
    QCOMPARE(manager()->cloudPageState(), CEmoticonManager::CloudPageLoading);
    // One held answer means that the request has reached the service, so the log is ready to be
    // counted.
    EMOTICON_WAIT_COMPARE(m_service.gateHeld(), 1);
    // Leaving and coming back while it loads starts nothing new.
    clickSet("btnDefault");
    clickSet("btnCloud");
    QCOMPARE(pageOf("cloudstackedWidget"), QStringLiteral("synchroPage"));
    QCOMPARE(cloudListRequests().size(), 1);
    // The ordinary first load does not ask for the full list, which is what version -1 requests
    // further down.
    QVERIFY(formField(cloudListRequests().first(), "version") != QStringLiteral("-1"));

    m_service.releaseGate();
    // The served list is empty, so the page loads with no pictures and the local set is still
    // empty for the re-sync.
    EMOTICON_WAIT_COMPARE(pageOf("cloudstackedWidget"), QStringLiteral("showPage"));
    QCOMPARE(manager()->cloudPageState(), CEmoticonManager::CloudPageLoaded);
    waitForWorkers();

    // A re-sync with the local set empty asks for the full list.
    serveCloudList({ listed(cloudFolder() + "/n.png", "rn", "4") });
    m_panel->resetCloudPage();
    QCOMPARE(pageOf("cloudstackedWidget"), QStringLiteral("synchroPage"));
    EMOTICON_WAIT_COMPARE(cloudListRequests().size(), 2);
    QCOMPARE(formField(cloudListRequests().last(), "version"), QStringLiteral("-1"));
    // The local half stays done: the answer merges at once.
    EMOTICON_WAIT_COMPARE(cellIds(part<CImageTable>("cloudImageTable")), QStringList { "rn" });
    waitForWorkers();
}

// Emits the manager's signals by hand, so that just the panel's reactions are tested, without a
// service or a download. The panel reacts during the emit, and each check can follow directly.
void TestEmoticonServicePages::managerSignalsReachTheCloudGrid()
{
    CImageTable *grid = part<CImageTable>("cloudImageTable");
    CImageTable *promotion = part<CImageTable>("promotionImageTable");
    seedCloudSet({ listedRecord(cloudFolder() + "/a.png", "ra", "1") });
    m_panel->slot_loadedLocalCloudEmotion();
    // A failed list completes the pair with the local read, so the grid starts with ra alone.
    m_panel->slot_getCloudEmotionListFinished(false, 500, {}, QString());
    promotion->setData({ listedRecord(manager()->promotionFolder() + "/p.png", "pp", "1") });

    const QString added = cloudFolder() + "/b.png";
    EmoticonTestKit::writeFile(added, squarePng(3));
    emit manager()->signal_addCloudEmotionFinished({ listedRecord(added, "rb", "2") });
    QCOMPARE(cellIds(grid), (QStringList { "rb", "ra" }));
    // The record comes with a newer time, 3 against rb's 2, and moves to the top without a second
    // cell being made.
    emit manager()->signal_moveCloudEmotionFinished(
        { listedRecord(cloudFolder() + "/a.png", "ra", "3") });
    QCOMPARE(cellIds(grid), (QStringList { "ra", "rb" }));
    const QString moved = cloudFolder() + "/a2.png";
    EmoticonTestKit::writeFile(moved, squarePng(4));
    // The last argument chooses the grid: 0 updates the cloud table, 1 the promotion table below.
    emit manager()->signal_upadteImagePath(QStringLiteral("ra"), moved, 0);
    QCOMPARE(pathOfCell(grid, QStringLiteral("ra")), moved);
    emit manager()->signal_upadteImagePath(QStringLiteral("pp"), moved, 1);
    QCOMPARE(pathOfCell(promotion, QStringLiteral("pp")), moved);
    emit manager()->signal_deleteCloudEmotionFinished({ QStringLiteral("rb") });
    QCOMPARE(cellIds(grid), QStringList { "ra" });
    emit manager()->signal_isCloudTableMenuEnable(false);
    QVERIFY(!grid->isMenuEnabled());
    emit manager()->signal_isCloudTableMenuEnable(true);
    QVERIFY(grid->isMenuEnabled());
    waitForWorkers();
}

// ---- promotion ---------------------------------------------------------------------

void TestEmoticonServicePages::promotionPicture()
{
    // Goes through the sources of the button's picture in turn: disabled, on disk, downloaded, an
    // odd id, a refused picture, a failed download. The steps build on each other, since the last
    // ones check that the previous style sheet is kept.
    auto *button = part<QAbstractButton>("btnPromotion");
    const QString folder = manager()->promotionFolder();
    const QString defaultStyle = button->styleSheet();

    // Switched off: only stored.
    m_panel->setPromotionEmoticon(false, QStringLiteral("icon-a"));
    QCOMPARE(m_panel->promotionIconId(), QStringLiteral("icon-a"));
    QVERIFY(!m_panel->isPromotionEnabled());
    QCOMPARE(button->styleSheet(), defaultStyle);

    // On disk already: no download.
    QVERIFY(EmoticonTestKit::writeFile(folder + "/icon-a.png", squarePng(5)));
    m_panel->setPromotionEmoticon(true, QStringLiteral("icon-a"));
    QVERIFY(button->styleSheet().contains(folder + "/icon-a.png"));
    // The store holds no objects at this point, so the picture can only have come from disk.
    QCOMPARE(m_store->objectIds().isEmpty(), true);

    // Fetched from the store, then shown.
    m_store->putObject(QStringLiteral("icon-b"), squarePng(6));
    m_panel->setPromotionEmoticon(true, QStringLiteral("icon-b"));
    EMOTICON_WAIT_VERIFY(button->styleSheet().contains(folder + "/icon-b.png"));
    // squarePng() gives the same bytes for the same seed, so this proves that the file was stored
    // unchanged.
    QCOMPARE(EmoticonTestKit::readFile(folder + "/icon-b.png"), squarePng(6));

    // An id from the service names a file in the promotion folder only.
    const QString plain = folder + "/" + safeBaseName(QStringLiteral("../escape")) + ".png";
    // The id "../escape" would point one level above the folder if it were used as it stands;
    // after safeBaseName() the file lies directly in it.
    QCOMPARE(QFileInfo(plain).absolutePath(), QDir(folder).absolutePath());
    QVERIFY(EmoticonTestKit::writeFile(plain, squarePng(8)));
    m_panel->setPromotionEmoticon(true, QStringLiteral("../escape"));
    QVERIFY(button->styleSheet().contains(plain));

    // A picture the reader refuses (a GIF hiding a frame of 16000 x 16000) is
    // not handed to the style sheet, which would decode it whole: the button
    // keeps its picture.
    const QString shown = button->styleSheet();
    QVERIFY(EmoticonTestKit::writeFile(folder + "/icon-h.png",
                                       PictureBomb::gifHidingFrameBytes(16000, 16000)));
    // The file is already on disk, so the decision falls within this call and no wait is needed.
    m_panel->setPromotionEmoticon(true, QStringLiteral("icon-h"));
    QCOMPARE(button->styleSheet(), shown);

    // A failed download keeps the picture.
    const QString kept = button->styleSheet();
    m_panel->setPromotionEmoticon(true, QStringLiteral("icon-missing"));
    EMOTICON_WAIT_VERIFY(EmojiPacketTransfer::inFlight() == 0);
    EMOTICON_WAIT_VERIFY(!m_service.requests(m_store->storageHost()).isEmpty()
                         || !m_service.requests(hostOf(getUrlCenterImDownloadObject())).isEmpty());
    // No signal tells that a picture was kept, so events are handled for a while before the style
    // sheet is compared.
    QTest::qWait(200);
    QCOMPARE(button->styleSheet(), kept);
    QVERIFY(!QFileInfo::exists(folder + "/icon-missing.png"));
}

// The first opening of the promotion page loads the list, and later ones show what is there. The
// service sends promo-2, promo-1, promo-3 and the grid shows 1, 2, 3, so the order is made on the
// panel's side.
void TestEmoticonServicePages::promotionPageAsksOnce()
{
    m_service.setReply(hostOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
                       pathOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
                       answer(QJsonObject { { "version", 1 },
                                            { "datalist",
                                              QJsonArray { QJsonObject { { "fileName", "b.gif" },
                                                                         { "requestId", "promo-2" },
                                                                         { "time", "2" } },
                                                           QJsonObject { { "fileName", "a.gif" },
                                                                         { "requestId", "promo-1" },
                                                                         { "time", "1" } },
                                                           QJsonObject { { "fileName", "c.gif" },
                                                                         { "requestId", "promo-3" },
                                                                         { "time", "3" } } } } }));
    // The spy is set up before the click, so that the finish signal cannot be missed.
    QSignalSpy loaded(manager(), &CEmoticonManager::signal_PromEmoLoadedFinish);
    m_panel->setPromotionEmoticon(true, QString());
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 0);

    clickSet("btnPromotion");
    QCOMPARE(pageOf("stackedWidget"), QStringLiteral("promotionPage"));
    EMOTICON_WAIT_COMPARE(loaded.size(), 1);
    QCOMPARE(pageOf("promotionStackedWidget"), QStringLiteral("promotionShowPage"));
    QCOMPARE(cellIds(part<CImageTable>("promotionImageTable")),
             (QStringList { "promo-1", "promo-2", "promo-3" }));

    clickSet("btnDefault");
    clickSet("btnPromotion");
    // Leaves time for an unwanted second request to reach the log before the count is taken.
    QTest::qWait(100);
    QCOMPARE(m_service
                 .requests(hostOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
                           pathOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()))
                 .size(),
             1);
    EMOTICON_WAIT_VERIFY(EmojiPacketTransfer::inFlight() == 0);
    waitForWorkers();
}

// ---- packs -------------------------------------------------------------------------

void TestEmoticonServicePages::ownPackAnswerMakesButtons()
{
    // Three packs for three outcomes: one with a readable diagram on disk, one without a diagram
    // file, one whose diagram is refused.
    const EmojiPacketDetail drawn = makePack("pa", 2);
    const EmojiPacketDetail plain = makePack("pb", 1);
    const EmojiPacketDetail hostile = makePack("pc", 1);
    QVERIFY(EmoticonTestKit::writeFile(EmojiPacketPaths::diagramPath(drawn), squarePng(7)));
    QVERIFY(EmoticonTestKit::writeFile(EmojiPacketPaths::diagramPath(hostile),
                                       PictureBomb::gifHidingFrameBytes(16000, 16000)));
    const int fixedButtons = m_panel->setButtons().size();

    // The first pack is listed twice on purpose: four entries must give three buttons.
    m_panel->slot_GetSelfEmojiPacket(0, { drawn, plain, drawn, hostile });

    const QMap<QString, QWidget *> buttons = m_panel->packButtons();
    QCOMPARE(buttons.keys(), (QStringList { "pa", "pb", "pc" }));
    QCOMPARE(m_panel->setButtons().size(), fixedButtons + 3);
    QVERIFY(buttons.value("pa")->styleSheet().contains(EmojiPacketPaths::diagramPath(drawn)));
    QVERIFY(
        buttons.value("pb")->styleSheet().contains("Resources/images/icon/promotiondefault.png"));
    // A diagram the reader refuses shows the default picture too.
    QVERIFY(
        buttons.value("pc")->styleSheet().contains("Resources/images/icon/promotiondefault.png"));
    // The answer also registers the emojis, so that the pack can be found from an emoji's id.
    QCOMPARE(m_db->context()->findGroupOf(QStringLiteral("pa-e1")), QStringLiteral("pa"));
    QCOMPARE(m_db->context()->findGroupOf(QStringLiteral("pb-e0")), QStringLiteral("pb"));

    // A failed answer changes nothing.
    m_panel->slot_GetSelfEmojiPacket(500, {});
    // The maps hold widget pointers, so equality means the very same buttons are still there and
    // were not rebuilt.
    QCOMPARE(m_panel->packButtons(), buttons);
}

// When the panel is shown with kind 3, an answer makes no pack buttons and clears away the one
// that an earlier kind had.
void TestEmoticonServicePages::reducedKindsHaveNoPackButtons()
{
    const EmojiPacketDetail pack = makePack("pa", 1);
    m_panel->slot_GetSelfEmojiPacket(0, { pack });
    QCOMPARE(m_panel->packButtons().size(), 1);
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 3);
    // Counted while the button of "pa" is still among them, hence one less.
    const int fixedButtons = m_panel->setButtons().size() - 1;

    m_panel->slot_GetSelfEmojiPacket(0, { pack, makePack("pb", 1) });

    QVERIFY(m_panel->packButtons().isEmpty());
    QCOMPARE(m_panel->setButtons().size(), fixedButtons);
}

// Each answer rebuilds the pack buttons, so the checked pack has to be found again by its id and
// not by its old button. The case first keeps the checked pack, then takes it out of the answer.
void TestEmoticonServicePages::checkedPackAcrossAnswers()
{
    const EmojiPacketDetail first = makePack("pa", 1);
    const EmojiPacketDetail second = makePack("pb", 1);
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 0);
    m_panel->slot_GetSelfEmojiPacket(0, { first, second });
    // The map hands out plain widgets; the cast relies on pack buttons being abstract buttons.
    static_cast<QAbstractButton *>(m_panel->packButtons().value("pb"))->click();
    QCOMPARE(m_panel->currentGroup(), QStringLiteral("pb"));
    QCOMPARE(pageOf("stackedWidget"), QStringLiteral("customAddedEmotionPage"));

    // Kept: its new button is checked and the page stays.
    m_panel->slot_GetSelfEmojiPacket(0, { second });
    QCOMPARE(m_panel->checkedButton(), m_panel->packButtons().value("pb"));
    QVERIFY(m_panel->checkedButton()->isChecked());
    QCOMPARE(pageOf("stackedWidget"), QStringLiteral("customAddedEmotionPage"));
    QScrollBar *bar = part<QScrollArea>("scrollArea")->horizontalScrollBar();
    // With one button fewer the scroll range may shrink, and the position has to stay within it.
    QVERIFY(bar->value() <= bar->maximum());

    // Removed elsewhere: back to the default set, the bar at its start.
    m_panel->slot_GetSelfEmojiPacket(0, { first });
    QCOMPARE(m_panel->checkedButton(), part<QAbstractButton>("btnDefault"));
    QVERIFY(m_panel->checkedButton()->isChecked());
    QCOMPARE(pageOf("stackedWidget"), QStringLiteral("defaultEmoticonPage"));
    QCOMPARE(bar->value(), 0);
}

// Opens a pack stored as downloaded and checks that the grid is built from the pack's data: one
// row per emoji, in index order, with paths inside the pack folder. The progress reports are then
// emitted by hand.
void TestEmoticonServicePages::packPageShowsThePack()
{
    EmojiPacketDetail pack = makePack("pd", 6);
    // A name from the service stays inside the pack folder.
    pack.emojis[5].emojiName = QStringLiteral("../../escape.png");
    storeOwnPack(pack, 1);
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 0);
    m_panel->slot_GetSelfEmojiPacket(0, { pack });

    static_cast<QAbstractButton *>(m_panel->packButtons().value("pd"))->click();

    CImageTable *grid = part<CImageTable>("addedEmotionPackageTable");
    QCOMPARE(pageOf("customAddedEmotionStackedWidget"), QStringLiteral("showAddedPackage"));
    QCOMPARE(grid->itemModel()->rowCount(), 6);
    QCOMPARE(grid->groupName(), QStringLiteral("pd"));
    QVERIFY(!grid->isMenuEnabled());
    // Four cells must fit side by side; a grid narrower than 100 has not been laid out to a useful
    // width and is exempt.
    QCOMPARE(grid->getCellSize() * 4 <= grid->width() || grid->width() < 100, true);
    const QModelIndex cell = grid->itemModel()->index(2, 0);
    QCOMPARE(cell.data(CImageTable::PathRole).toString(),
             EmojiPacketPaths::picturePath(pack.emojis.at(2)));
    QCOMPARE(cell.data(CImageTable::RequestIdRole).toString(), QStringLiteral("pd-e2"));
    const QString escaped = grid->itemModel()->index(5, 0).data(CImageTable::PathRole).toString();
    QCOMPARE(QFileInfo(escaped).absolutePath(),
             QDir(EmojiPacketPaths::packFolder("pd")).absolutePath());
    // The folder and the reduced name are joined without a slash, as packFolder() already ends
    // with one.
    QCOMPARE(escaped, EmojiPacketPaths::packFolder("pd") + safeBaseName("../../escape.png"));

    // Reports of another pack change nothing; the shown one's move the bar.
    auto *progress = part<QProgressBar>("progressBar");
    // Starts from 7, a value none of the reports would give, so an unwanted change is noticed.
    progress->setValue(7);
    emit EmojiPlatform::instance()->signal_downloadPackageProgress("other", 50, 200);
    QCOMPARE(progress->value(), 7);
    emit EmojiPlatform::instance()->signal_downloadPackageProgress("pd", 50, 200);
    // The bar shows percent: 50 of 200 gives 25.
    QCOMPARE(progress->value(), 25);
    emit EmojiPlatform::instance()->signal_downloadPackageProgress("pd", 0, 0);
    // A total of 0 cannot be divided by and counts as complete.
    QCOMPARE(progress->value(), 100);
}

// A pack with download status 2 opens on the failure page. makePack() has put its pictures in the
// object store, so the retry can succeed and lead to the normal page.
void TestEmoticonServicePages::packNotDownloadedOffersRetry()
{
    const EmojiPacketDetail pack = makePack("pf", 2);
    storeOwnPack(pack, 2);
    m_panel->showPanel(QStringLiteral("chat@tovane.test"), 0);
    m_panel->slot_GetSelfEmojiPacket(0, { pack });
    static_cast<QAbstractButton *>(m_panel->packButtons().value("pf"))->click();

    QCOMPARE(pageOf("customAddedEmotionStackedWidget"), QStringLiteral("downloading"));
    QCOMPARE(part<QLabel>("infoLabel")->text(), QStringLiteral("添加失败"));
    QCOMPARE(pageOf("stackedWidget_8"), QStringLiteral("buttonWidget"));
    // No cover on disk: the failure picture.
    QVERIFY(part<QLabel>("packCover")->pixmap() && !part<QLabel>("packCover")->pixmap()->isNull());

    // Retry downloads the pack; its end rebuilds the page.
    QSignalSpy finishes(EmojiPlatform::instance(), &EmojiPlatform::signal_downloadPackageFinish);
    part<QAbstractButton>("retryButton")->click();
    EMOTICON_WAIT_COMPARE(finishes.size(), 1);
    // The signal carries the pack id and whether the download succeeded.
    QCOMPARE(finishes.first(), (QList<QVariant> { "pf", true }));
    QCOMPARE(pageOf("customAddedEmotionStackedWidget"), QStringLiteral("showAddedPackage"));
    QCOMPARE(part<CImageTable>("addedEmotionPackageTable")->itemModel()->rowCount(), 2);
}

// The panel consists of widgets, which need a QApplication and not just a core application.
TOVANE_TEST_MAIN(TestEmoticonServicePages, QApplication)
#include "tst_emoticon_service_pages.moc"
