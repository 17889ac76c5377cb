// The cloud half of the emoticon manager through the HTTP facade against the
// service stand-in (cloud routes and object store), with real files and a
// real basicInfo.db: uploads in batches and their registration, deletions and
// moves, the fetches of both sets, the paced downloads and the changes made
// on another device. Notices are read and answered as a user would.
#include "basicinfo/dbcloudimg.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/db.h"
#include "custom/cemoticonmanager.h"
#include "dbtestkit.h"
#include "emoticontestkit.h"
#include "errormessage.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "records/contacts/myprofiledata.h"
#include "servicereplies.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "workers/basicinfodboperatethread.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrlQuery>


using namespace ServiceReplies;

namespace {

// One id for the sign-in, the database and the profile, which have to agree on the user.
const char kSyncUser[] = "u86";

// Answers every notice the manager shows and keeps its text.
class NoticeWatch : public QObject
{
public:
    NoticeWatch()
    {
        // Polling works where a direct call could not: a modal dialog that blocks its caller still
        // runs an event loop, and the timer fires inside it. The text is read before close(),
        // after which the notice is no longer the active modal widget and is not recorded twice.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *notice = qobject_cast<ErrorMessage *>(QApplication::activeModalWidget());
            if (!notice)
                return;
            const QLabel *label = notice->findChild<QLabel *>(QStringLiteral("msgLabel"));
            // A notice without the label still adds an entry, so the number of texts matches the
            // number of notices.
            texts.append(label ? label->text() : QString());
            notice->close();
        });
        m_timer.start(5);
    }

    QStringList texts;

private:
    QTimer m_timer;
};

// Looks a key up in the manager's own translation context, so expected and shown texts agree
// whether or not a translation is installed. Without one, tr() returns the key itself.
QString tr86(const char *key)
{
    return CEmoticonManager::tr(key);
}

// The picture depends only on size, seed and format, so a test can build the same bytes again to
// compare. The fill comes from the top 24 bits of the seed's 32-bit product, 0x9e3779 for seed 1,
// and the first pixel holds the seed's low 16 bits.
QByteArray pictureBytes(int width, int height, int seed, const char *format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | (quint32(seed) * 2654435761u >> 8))));
    image.setPixel(0, 0, qRgb(seed & 0xff, (seed >> 8) & 0xff, 7));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Form encoding writes a space as '+' and a plus as %2B, so the '+' has to be replaced before the
// escapes are decoded: "a+b%2Bc" becomes "a b+c". The other order would turn real pluses into
// spaces.
QString urlEncodedFormField(const FakeRequest &request, const QString &name)
{
    return QUrlQuery(QString::fromUtf8(request.body).replace('+', ' '))
        .queryItemValue(name, QUrl::FullyDecoded);
}

// The fixed time is one millisecond before the one in notified(), which lets a test see that a
// notice has replaced it.
GIFEMOTICON syncedRecord(const QString &path, const QString &requestId)
{
    GIFEMOTICON record;
    record.imagePath = path;
    record.requestId = requestId;
    record.imageTime = QStringLiteral("1700000000000");
    return record;
}

// Here imagePath holds the bare file name as the service sends it, not a full path as in
// syncedRecord().
CloudEmotionData notified(const QString &fileName, const QString &requestId)
{
    CloudEmotionData data;
    data.imagePath = fileName;
    data.requestId = requestId;
    data.time = QStringLiteral("1700000000001");
    return data;
}

} // namespace

// Drives the one CEmoticonManager instance through all cases, so whatever a case leaves in it
// reaches the next. init() therefore resets the context's lists, the folders, the replies and the
// request log, and cleanup() waits until uploads and workers are done. A case then sets its
// replies, calls the manager and waits for signals or notices. Results are checked in four places:
// the context's table, the files in the cloud folder, the list file and the fake service's log.
class TestCloudEmoticonSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // The first promotion failure of the run loads the local file.
    void promotionNothingNewLoadsTheLocalFileOnce();
    void uploadFillsTheSetInBatchesOfTen();
    void gifSizeLimit_data();
    void gifSizeLimit();
    void picturesAreScaledToSixHundred_data();
    void picturesAreScaledToSixHundred();
    void pictureAlreadyInTheSetIsRefused();
    void uploadNeverTakesAnotherPictureOfTheSameName();
    void unreadablePictureIsRefused();
    void secondAddDuringAnUploadIsRefused();
    void failedRegistrationEndsTheUpload_data();
    void failedRegistrationEndsTheUpload();
    void failedUploadRemovesItsPreparedFile();
    void deleteWhileDownloadingIsRefused();
    void deleteAndMove();
    void deleteAndMoveFailuresChangeNothing();
    void entryNamedAsTheListFileIsNoPicture();
    void forcedFetchAsksWithMinusOne();
    void promotionResultCleansTheFolder();
    void downloadsArePacedAndOrdered();
    void failedDownloadsShowTheFailurePicture();
    void notifications_data();
    void notifications();

private:
    CEmoticonManager *manager() { return CEmoticonManager::instance(); }
    FakeService &service() { return m_service; }
    QString cloudFolder() { return manager()->cloudFolder(); }
    QString listFile() { return cloudFolder() + QStringLiteral("/UserDefine.xml"); }
    QStringList paths(int count, int firstSeed = 1);
    // Registration echoes what it was sent, unless `reply` is given.
    void serveRegistration(int version = 11);
    QList<FakeRequest> registrations();
    QStringList registeredIds(const FakeRequest &request);
    int uploads();
    void fillCloudSet(int count);
    void seedCloudSet(const QList<GIFEMOTICON> &records);
    void waitForWorkers();
    QStringList storageFetchOrder();

    // Owns the application context that the other fixtures are registered with.
    std::unique_ptr<DBTestKit::Environment> m_db;
    CPassportLoginServer m_holder;
    FakeService m_service;
    // Renewed for each case; it holds the picked files under "pick" and the object store's files
    // under "store".
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<FakeObjectStore> m_store;
    QTranslator m_translator;
    // False when the language file was not found. The cases still run, and only the check for
    // numbers inside a translated text is left out.
    bool m_translated = false;
};

void TestCloudEmoticonSync::initTestCase()
{
    // Lets a signal spy hand back the record lists that the signals carry.
    qRegisterMetaType<QList<GIFEMOTICON>>("QList<GIFEMOTICON>");
    m_translated = m_translator.load(TestPaths::inBuildTree(TOVANE_LANGUAGE_DIR "/IM_zh_CN.qm"));
    if (m_translated)
        QCoreApplication::installTranslator(&m_translator);
    m_db = std::make_unique<DBTestKit::Environment>();
    const QString root = TestSupport::makeCaseDir(QStringLiteral("db"));
    m_db->signIn(QString::fromLatin1(kSyncUser), root);
    // The user's folder has to exist before the database is opened in it.
    QVERIFY(QDir().mkpath(m_db->userDir()));
    QVERIFY(DB::openDB(QString::fromLatin1(kSyncUser), root, true));
    AppContext *context = m_db->context();
    context->setPassportLoginServer(&m_holder);
    MyProfileData profile;
    profile.card.userId = QString::fromLatin1(kSyncUser);
    context->setMyProfile(profile);
    // Without the fake service no later case has anything to talk to, so a failed start ends the
    // run here with its error text.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    context->setEnvironmentType(2);
    HttpTestKit::startLog(
        context, TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log"));
    // Comes last, so that the context, the database and the log are in place when this test first
    // asks for the manager.
    QVERIFY(manager());
}

void TestCloudEmoticonSync::cleanupTestCase()
{
    // The store is installed in the service, so it goes first.
    m_store.reset();
    m_service.stop();
}

void TestCloudEmoticonSync::init()
{
    m_db->context()->setEnvironmentType(2);
    // Lets go of replies that a failed case may have left held, before their routes are cleared.
    service().releaseGate();
    service().clearReplies();
    service().clearLog();
    // The old store keeps its files in the old sandbox, and assigning a new sandbox deletes that
    // folder. The store therefore has to go before it.
    m_store.reset();
    m_sandbox = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral("store")),
                                                hostOf(getUrlCenterImUploadEmojiFile()));
    // Installed only after the replies were cleared, so the store's routes are in force when the
    // case begins. A case may still replace one of them.
    m_store->install(&service());
    AppContext *context = m_db->context();
    // Memory and disk are emptied together. A record left in the table would count towards the
    // size of the set, and a file left in the folder would spoil the checks of its contents.
    context->setCloudEmoticonList({});
    context->setCloudPathList({});
    context->setPromotionEmoticonList({});
    QDir(cloudFolder()).removeRecursively();
    QDir(manager()->promotionFolder()).removeRecursively();
    // Notices from another device take effect at once only in this state; notifications() covers
    // the others.
    manager()->setCloudPageState(CEmoticonManager::CloudPageLoaded);
}

void TestCloudEmoticonSync::cleanup()
{
    // A reply still held at the gate would keep the upload running until the wait below times out.
    service().releaseGate();
    // Nothing is left under way.
    EMOTICON_WAIT_COMPARE(manager()->isUploadingCloud(), false);
    waitForWorkers();
}

void TestCloudEmoticonSync::waitForWorkers()
{
    // The list-file jobs run on threads of their own; a short quiet spell
    // after the last one ends is enough, as each deletes itself.
    QTest::qWait(100);
    // An empty call queued to the database worker returns only after the calls queued to it
    // earlier have run, so their writes are finished. It would deadlock if made from the worker's
    // own thread.
    QMetaObject::invokeMethod(
        BasicInfoDBOperateThread::instance(), [] {}, Qt::BlockingQueuedConnection);
}

// The number serves as both file name and seed: paths(2, 50) gives picture-50.png and
// picture-51.png with different contents. The manager refuses contents it already has, so calls
// within one case need ranges that don't overlap.
QStringList TestCloudEmoticonSync::paths(int count, int firstSeed)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path
            = m_sandbox->filePath(QStringLiteral("pick/picture-%1.png").arg(firstSeed + i));
        EmoticonTestKit::writeFile(path, pictureBytes(8, 8, firstSeed + i));
        files.append(path);
    }
    return files;
}

void TestCloudEmoticonSync::serveRegistration(int version)
{
    service().setResponder(
        hostOf(getUrlCenterEmojiOperateAddEmoji()), pathOf(getUrlCenterEmojiOperateAddEmoji()),
        [version](const FakeRequest &request) {
            // A missing or malformed field parses to an empty array. The reply then succeeds
            // without records, which the manager treats as a failed registration.
            const QJsonArray sent
                = QJsonDocument::fromJson(urlEncodedFormField(request, "emojiJsons").toUtf8())
                      .array();
            QJsonArray datalist;
            for (const QJsonValue &item : sent)
                datalist.append(QJsonObject { { "fileName", item["fileName"] },
                                              { "requestId", item["requestId"] },
                                              { "time", "1700000000002" } });
            return answer(QJsonObject { { "version", version }, { "datalist", datalist } });
        });
}

QList<FakeRequest> TestCloudEmoticonSync::registrations()
{
    return service().requests(hostOf(getUrlCenterEmojiOperateAddEmoji()),
                              pathOf(getUrlCenterEmojiOperateAddEmoji()));
}

// Keeps the order in which the ids were sent, which the batch test depends on.
QStringList TestCloudEmoticonSync::registeredIds(const FakeRequest &request)
{
    QStringList ids;
    for (const QJsonValue &item :
         QJsonDocument::fromJson(urlEncodedFormField(request, "emojiJsons").toUtf8()).array())
        ids.append(item["requestId"].toString());
    return ids;
}

int TestCloudEmoticonSync::uploads()
{
    return service()
        .requests(hostOf(getUrlCenterImUploadEmojiFile()), pathOf(getUrlCenterImUploadEmojiFile()))
        .size();
}

// Fills the table in memory only, with no picture files and no path list, which is enough to bring
// the set near its limit. A count of 490 gives old-000 to old-489.
void TestCloudEmoticonSync::fillCloudSet(int count)
{
    QMap<QString, GIFEMOTICON> table;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("old-%1").arg(i, 3, 10, QLatin1Char('0'));
        table.insert(id, syncedRecord(cloudFolder() + "/" + id + ".png", id));
    }
    m_db->context()->setCloudEmoticonList(table);
}

// Brings all the places a synced picture is known in to the same state: its file, the table, the
// path list and the list file. The records' order is the order in which they are saved.
void TestCloudEmoticonSync::seedCloudSet(const QList<GIFEMOTICON> &records)
{
    QMap<QString, GIFEMOTICON> table;
    QList<QString> paths;
    for (const GIFEMOTICON &record : records) {
        EmoticonTestKit::writeFile(record.imagePath, pictureBytes(4, 4, qHash(record.requestId)));
        table.insert(record.requestId, record);
        paths.append(record.imagePath);
    }
    m_db->context()->setCloudEmoticonList(table);
    m_db->context()->setCloudPathList(paths);
    manager()->saveCloudEmoticons(records, QStringLiteral("3"));
    // The file can exist before the worker has finished writing it, hence the second wait. A test
    // that keeps the bytes for a later comparison needs the finished file.
    EMOTICON_WAIT_COMPARE(QFileInfo::exists(listFile()), true);
    waitForWorkers();
}

// Lists the ids of all logged requests to the storage host, in the order of the log, so a picture
// fetched twice appears twice.
QStringList TestCloudEmoticonSync::storageFetchOrder()
{
    QStringList ids;
    for (const FakeRequest &request : service().requests(m_store->storageHost()))
        ids.append(QUrlQuery(request.query).queryItemValue(QStringLiteral("id")));
    return ids;
}

// Qt Test runs the slots in the order they are declared, and this one has to stay first. The
// manager lives for the whole run and reads the local file at its first promotion failure only, so
// an earlier failure would use that up.
void TestCloudEmoticonSync::promotionNothingNewLoadsTheLocalFileOnce()
{
    service().setReply(hostOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
                       pathOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
                       FakeReply::json("{\"code\":4,\"msg\":\"nothing new\"}"));
    QSignalSpy loaded(manager(), &CEmoticonManager::signal_PromEmoLoadedFinish);
    manager()->requestPromotionEmoticons(QString());
    EMOTICON_WAIT_COMPARE(loaded.size(), 1);
    manager()->requestPromotionEmoticons(QString());
    EMOTICON_WAIT_COMPARE(
        service().requests(hostOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji())).size(), 2);
    // Gives a second signal, which would be wrong, the time to arrive before the count is checked.
    QTest::qWait(300);
    QCOMPARE(loaded.size(), 1);
}

// The set starts with 490 entries and ends with 500, so 10 of the 25 picks fit. They are uploaded
// and registered together in one request, and the notice reports 10 added and 15 not.
void TestCloudEmoticonSync::uploadFillsTheSetInBatchesOfTen()
{
    fillCloudSet(490);
    serveRegistration();
    NoticeWatch notices;
    QSignalSpy menu(manager(), &CEmoticonManager::signal_isCloudTableMenuEnable);
    QSignalSpy added(manager(), &CEmoticonManager::signal_addCloudEmotionFinished);

    manager()->addCloudEmoticons(paths(25));
    // The menu is disabled when the upload starts and enabled when it ends. The second signal
    // therefore marks the end, and the checks below need no waits of their own.
    EMOTICON_WAIT_COMPARE(menu.size(), 2);
    QCOMPARE(menu.at(0).at(0).toBool(), false);
    QCOMPARE(menu.at(1).at(0).toBool(), true);
    QCOMPARE(uploads(), 10);
    QCOMPARE(registrations().size(), 1);
    const QStringList ids = registeredIds(registrations().first());
    QCOMPARE(ids.size(), 10);
    // The ids have to be sent in ascending order, whatever order the uploads finished in.
    QStringList sorted = ids;
    sorted.sort();
    QCOMPARE(ids, sorted);
    QCOMPARE(notices.texts, QStringList { tr86("successAndFailToAddExpression").arg(10).arg(15) });
    // Without a translation the text is the bare key, which has no placeholders for the numbers.
    if (m_translated)
        QVERIFY2(notices.texts.first().contains("10") && notices.texts.first().contains("15"),
                 qPrintable(notices.texts.first()));
    QCOMPARE(manager()->getCloudEmoticonMap().size(), 500);
    QCOMPARE(added.size(), 1);
    // Each uploaded picture is in the set under its MD5 name.
    for (const GIFEMOTICON &record : added.first().at(0).value<QList<GIFEMOTICON>>()) {
        QVERIFY(QFileInfo(record.imagePath).isFile());
        QCOMPARE(QFileInfo(record.imagePath).baseName(), CommonFun::fileMd5(record.imagePath));
        QVERIFY(m_store->hasObject(record.requestId));
    }
}

void TestCloudEmoticonSync::gifSizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("uploaded");
    // The limit is inclusive: 1024 * 1024 = 1048576 bytes pass, and one more is refused.
    QTest::newRow("1 MiB") << 1048576 << true;
    QTest::newRow("one byte more") << 1048577 << false;
}

void TestCloudEmoticonSync::gifSizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, uploaded);
    serveRegistration();
    const QString gif = m_sandbox->filePath(QStringLiteral("pick/big.gif"));
    QByteArray bytes = pictureBytes(4, 4, 9, "GIF");
    // Pads with zero bytes to exactly the size under test, so the limit is met to the byte
    // whatever the encoder produced.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    QVERIFY(EmoticonTestKit::writeFile(gif, bytes));
    NoticeWatch notices;

    manager()->addCloudEmoticons({ gif });
    EMOTICON_WAIT_COMPARE(manager()->isUploadingCloud(), false);
    EMOTICON_WAIT_COMPARE(notices.texts.size(), 1);
    QCOMPARE(notices.texts.first(),
             uploaded ? tr86("emoAlreadyAdd").arg(1) : tr86("cloudImgOversize"));
    // An oversized file is turned down before a request is made, and no copy of it stays in the
    // cloud folder.
    QCOMPARE(uploads(), uploaded ? 1 : 0);
    // The picture and, written by a worker, the list file.
    EMOTICON_WAIT_COMPARE(QDir(cloudFolder()).entryList(QDir::Files).size(), uploaded ? 2 : 0);
}

void TestCloudEmoticonSync::picturesAreScaledToSixHundred_data()
{
    QTest::addColumn<QSize>("picked");
    QTest::addColumn<QSize>("sent");
    // The longer side comes down to 600 and the other follows in proportion: 1200 by 800 is halved
    // to 600 by 400.
    QTest::newRow("wide") << QSize(1200, 800) << QSize(600, 400);
    QTest::newRow("tall") << QSize(800, 1200) << QSize(400, 600);
    QTest::newRow("square") << QSize(900, 900) << QSize(600, 600);
    // A picture already within the limit keeps its size and is not enlarged.
    QTest::newRow("small") << QSize(300, 200) << QSize(300, 200);
}

void TestCloudEmoticonSync::picturesAreScaledToSixHundred()
{
    QFETCH(QSize, picked);
    QFETCH(QSize, sent);
    serveRegistration();
    const QString path = m_sandbox->filePath(QStringLiteral("pick/large.png"));
    QVERIFY(EmoticonTestKit::writeFile(path, pictureBytes(picked.width(), picked.height(), 3)));
    QSignalSpy added(manager(), &CEmoticonManager::signal_addCloudEmotionFinished);
    NoticeWatch notices;

    manager()->addCloudEmoticons({ path });
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    const GIFEMOTICON record = added.first().at(0).value<QList<GIFEMOTICON>>().first();
    // The local copy and the uploaded object must both have the reduced size, since other devices
    // receive only the object.
    QCOMPARE(QImage(record.imagePath).size(), sent);
    QCOMPARE(QImage::fromData(m_store->objectBytes(record.requestId)).size(), sent);
    // The picked file itself is left alone.
    QCOMPARE(QImage(path).size(), picked);
}

void TestCloudEmoticonSync::pictureAlreadyInTheSetIsRefused()
{
    serveRegistration();
    const QStringList picked = paths(1, 40);
    QSignalSpy added(manager(), &CEmoticonManager::signal_addCloudEmotionFinished);
    NoticeWatch notices;
    manager()->addCloudEmoticons(picked);
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    // The added signal can come before the upload state is cleared. An add made in between would
    // be refused as a second upload instead of as a duplicate.
    EMOTICON_WAIT_COMPARE(manager()->isUploadingCloud(), false);
    const int uploadsBefore = uploads();

    // The same content under another name.
    const QString copy = m_sandbox->filePath(QStringLiteral("pick/again.png"));
    QVERIFY(QFile::copy(picked.first(), copy));
    manager()->addCloudEmoticons({ copy });
    EMOTICON_WAIT_COMPARE(notices.texts.size(), 2);
    QCOMPARE(notices.texts.last(), tr86("expressionExist"));
    // Leaves time for a wrongly started upload to reach the service before the requests are
    // counted.
    QTest::qWait(100);
    QCOMPARE(uploads(), uploadsBefore);
    EMOTICON_WAIT_COMPARE(QDir(cloudFolder()).entryList(QDir::Files).size(),
                          2); // picture and list file
}

// Guards against reusing a file by name alone. picture-100.png is picked while another picture of
// that name lies in the cloud folder; the store must receive the picked bytes, and the other file
// must stay as it was.
void TestCloudEmoticonSync::uploadNeverTakesAnotherPictureOfTheSameName()
{
    serveRegistration();
    const QStringList picked = paths(1, 100);
    // A different picture under the same name already lies in the cloud folder.
    const QString stranger = cloudFolder() + "/" + QFileInfo(picked.first()).fileName();
    QVERIFY(EmoticonTestKit::writeFile(stranger, pictureBytes(8, 8, 999)));
    QSignalSpy added(manager(), &CEmoticonManager::signal_addCloudEmotionFinished);
    NoticeWatch notices;

    manager()->addCloudEmoticons(picked);
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    const GIFEMOTICON record = added.first().at(0).value<QList<GIFEMOTICON>>().first();
    QCOMPARE(m_store->objectBytes(record.requestId), EmoticonTestKit::readFile(picked.first()));
    QCOMPARE(EmoticonTestKit::readFile(stranger), pictureBytes(8, 8, 999));
}

void TestCloudEmoticonSync::unreadablePictureIsRefused()
{
    NoticeWatch notices;
    QSignalSpy menu(manager(), &CEmoticonManager::signal_isCloudTableMenuEnable);
    manager()->addCloudEmoticons({ m_sandbox->filePath(QStringLiteral("pick/missing.png")) });
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("cloudImgAddFail") });
    // Two menu signals mean that the first add has ended. Without this wait the second add could
    // meet an upload still running and get a different notice.
    EMOTICON_WAIT_COMPARE(menu.size(), 2);
    const QString notAPicture = m_sandbox->filePath(QStringLiteral("pick/text.png"));
    // This file exists but cannot be decoded. It must end with the same notice as the missing one.
    QVERIFY(EmoticonTestKit::writeFile(notAPicture, "no picture"));
    manager()->addCloudEmoticons({ notAPicture });
    EMOTICON_WAIT_COMPARE(notices.texts,
                          (QStringList { tr86("cloudImgAddFail"), tr86("cloudImgAddFail") }));
    QTest::qWait(50);
    QCOMPARE(uploads(), 0);
    // Nothing of them is left in the cloud folder.
    QCOMPARE(QDir(cloudFolder()).entryList(QDir::Files), QStringList());
}

void TestCloudEmoticonSync::secondAddDuringAnUploadIsRefused()
{
    // The gated reply stops the first add at its registration, after both its pictures have gone
    // up. The manager is thus known to be busy when the second add comes, with no timing involved.
    service().setReply(hostOf(getUrlCenterEmojiOperateAddEmoji()),
                       pathOf(getUrlCenterEmojiOperateAddEmoji()), refusal(20020).setGated());
    NoticeWatch notices;
    manager()->addCloudEmoticons(paths(2, 50));
    EMOTICON_WAIT_COMPARE(service().gateHeld(), 1);

    manager()->addCloudEmoticons(paths(1, 60));
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("addingCloudImg") });
    service().releaseGate();
    EMOTICON_WAIT_COMPARE(manager()->isUploadingCloud(), false);
    // Both uploads belong to the first add; the refused one sent none.
    QCOMPARE(uploads(), 2);
}

void TestCloudEmoticonSync::failedRegistrationEndsTheUpload_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("refused (20020)") << refusal(20020);
    QTest::newRow("another code") << refusal(500);
    // Code 0 is not enough: with an empty datalist no picture was registered, so the add has
    // failed.
    QTest::newRow("success without records")
        << answer(QJsonObject { { "version", 2 }, { "datalist", QJsonArray() } });
    // Here 480 is the HTTP status, while the refusals above carry their code in the JSON body.
    QTest::newRow("login expired (480)") << FakeReply().setStatus(480);
    QTest::newRow("dropped connection") << FakeReply::drop();
}

void TestCloudEmoticonSync::failedRegistrationEndsTheUpload()
{
    QFETCH(FakeReply, reply);
    service().setReply(hostOf(getUrlCenterEmojiOperateAddEmoji()),
                       pathOf(getUrlCenterEmojiOperateAddEmoji()), reply);
    NoticeWatch notices;
    QSignalSpy menu(manager(), &CEmoticonManager::signal_isCloudTableMenuEnable);

    manager()->addCloudEmoticons(paths(2, 70));
    EMOTICON_WAIT_COMPARE(menu.size(), 2);
    QCOMPARE(menu.last().at(0).toBool(), true);
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("failToAddExpression") });
    // Both pictures were uploaded by then, but without a registration none of them may enter the
    // set.
    QVERIFY(manager()->getCloudEmoticonMap().isEmpty());
    // The prepared copies are gone.
    QCOMPARE(QDir(cloudFolder()).entryList(QDir::Files), QStringList());

    // The next add starts.
    serveRegistration();
    QSignalSpy added(manager(), &CEmoticonManager::signal_addCloudEmotionFinished);
    manager()->addCloudEmoticons(paths(1, 80));
    EMOTICON_WAIT_COMPARE(added.size(), 1);
}

void TestCloudEmoticonSync::failedUploadRemovesItsPreparedFile()
{
    // Fails the upload itself, one step before registration. With nothing uploaded there is
    // nothing to register, hence no registration request below.
    service().setResponder(hostOf(getUrlCenterImUploadEmojiFile()),
                           pathOf(getUrlCenterImUploadEmojiFile()),
                           [](const FakeRequest &) { return refusal(500); });
    NoticeWatch notices;
    manager()->addCloudEmoticons(paths(1, 90));
    EMOTICON_WAIT_COMPARE(manager()->isUploadingCloud(), false);
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("failToAddExpression") });
    QCOMPARE(QDir(cloudFolder()).entryList(QDir::Files), QStringList());
    QCOMPARE(registrations().size(), 0);
}

void TestCloudEmoticonSync::deleteWhileDownloadingIsRefused()
{
    m_store->putObject(QStringLiteral("slow"), pictureBytes(4, 4, 5));
    // The reply for this object is held at the gate, so the download is under way for as long as
    // the case needs it.
    m_store->setPacing(QStringLiteral("slow"), FakeReply().setGated());
    manager()->downloadCloudPics({ syncedRecord(cloudFolder() + "/slow.png", "slow") });
    EMOTICON_WAIT_COMPARE(service().gateHeld(), 1);
    NoticeWatch notices;

    manager()->deleteCloudEmoticon({ QStringLiteral("slow") });
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("downingCloudImg") });
    QCOMPARE(service()
                 .requests(hostOf(getUrlCenterEmojiOperateDeleteEmoji()),
                           pathOf(getUrlCenterEmojiOperateDeleteEmoji()))
                 .size(),
             0);
    // The held download is let finish within this case, so that its signal and file don't turn up
    // in the next one.
    QSignalSpy done(manager(), &CEmoticonManager::signal_upadteImagePath);
    service().releaseGate();
    EMOTICON_WAIT_COMPARE(done.size(), 1);
}

void TestCloudEmoticonSync::deleteAndMove()
{
    const QList<GIFEMOTICON> records { syncedRecord(cloudFolder() + "/a.png", "ra"),
                                       syncedRecord(cloudFolder() + "/b.png", "rb"),
                                       syncedRecord(cloudFolder() + "/c.png", "rc") };
    seedCloudSet(records);
    // The service's updateTime, "9" here, must replace the time the record had before.
    service().setReply(
        hostOf(getUrlCenterEmojiOperateChangeEmojiOrder()),
        pathOf(getUrlCenterEmojiOperateChangeEmojiOrder()),
        answer(QJsonObject {
            { "version", 7 },
            { "datalist",
              QJsonArray { QJsonObject {
                  { "fileName", "c.png" }, { "requestId", "rc" }, { "updateTime", "9" } } } } }));
    QSignalSpy moved(manager(), &CEmoticonManager::signal_moveCloudEmotionFinished);
    manager()->moveCloudEmoticonToFirst({ QStringLiteral("rc") });
    EMOTICON_WAIT_COMPARE(moved.size(), 1);
    QCOMPARE(manager()->getCloudEmoticonMap().value("rc").imageTime, QStringLiteral("9"));
    // The moved entry is written again at the end of the list file.
    EMOTICON_WAIT_COMPARE(EmoticonTestKit::readFile(listFile()).lastIndexOf("rc")
                              > EmoticonTestKit::readFile(listFile()).lastIndexOf("rb"),
                          true);
    // The list file is written by a worker; the delete below starts from a finished one.
    waitForWorkers();

    service().setReply(hostOf(getUrlCenterEmojiOperateDeleteEmoji()),
                       pathOf(getUrlCenterEmojiOperateDeleteEmoji()),
                       answer(QJsonObject { { "version", 8 } }));
    // The spy stays for both deletes, so the second one is awaited as a count of 2.
    QSignalSpy deleted(manager(), &CEmoticonManager::signal_deleteCloudEmotionFinished);
    manager()->deleteCloudEmoticon({ QStringLiteral("ra") });
    EMOTICON_WAIT_COMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().at(0).toStringList(), QStringList { "ra" });
    // A delete has to reach the picture file, the table, the path list and, through a worker, the
    // list file.
    QVERIFY(!QFileInfo::exists(records.at(0).imagePath));
    QVERIFY(!manager()->getCloudEmoticonMap().contains("ra"));
    QVERIFY(!m_db->context()->getCloudPathList().contains(records.at(0).imagePath));
    EMOTICON_WAIT_COMPARE(EmoticonTestKit::readFile(listFile()).contains("ra"), false);
    waitForWorkers();

    // The last pictures go with the list file and every file of the folder.
    EmoticonTestKit::writeFile(cloudFolder() + "/stray.png", "x");
    // These two are the last of the set. Emptying it clears the whole folder, which also takes the
    // stray file that no record names.
    manager()->deleteCloudEmoticon({ QStringLiteral("rb"), QStringLiteral("rc") });
    EMOTICON_WAIT_COMPARE(deleted.size(), 2);
    QVERIFY(manager()->getCloudEmoticonMap().isEmpty());
    QCOMPARE(QDir(cloudFolder()).entryList(QDir::Files), QStringList());
}

void TestCloudEmoticonSync::deleteAndMoveFailuresChangeNothing()
{
    const QList<GIFEMOTICON> records { syncedRecord(cloudFolder() + "/a.png", "ra"),
                                       syncedRecord(cloudFolder() + "/b.png", "rb") };
    seedCloudSet(records);
    // Kept so that the comparison at the end covers the whole file byte for byte, not just the
    // presence of the two ids.
    const QByteArray listBefore = EmoticonTestKit::readFile(listFile());
    service().setReply(hostOf(getUrlCenterEmojiOperateDeleteEmoji()),
                       pathOf(getUrlCenterEmojiOperateDeleteEmoji()), refusal(500));
    service().setReply(hostOf(getUrlCenterEmojiOperateChangeEmojiOrder()),
                       pathOf(getUrlCenterEmojiOperateChangeEmojiOrder()), refusal(500));
    NoticeWatch notices;

    manager()->deleteCloudEmoticon({ QStringLiteral("ra") });
    EMOTICON_WAIT_COMPARE(notices.texts, QStringList { tr86("cloudImgDeleFail") });
    manager()->moveCloudEmoticonToFirst({ QStringLiteral("rb") });
    EMOTICON_WAIT_COMPARE(notices.texts,
                          (QStringList { tr86("cloudImgDeleFail"), tr86("cloudImgMoveFail") }));
    // A write started by mistake would land by now, so the unchanged file proves something.
    waitForWorkers();
    QCOMPARE(manager()->getCloudEmoticonMap().size(), 2);
    QVERIFY(QFileInfo::exists(records.at(0).imagePath));
    QCOMPARE(EmoticonTestKit::readFile(listFile()), listBefore);
}

// The service can name a picture "UserDefine.xml": that name is the list
// file's, which is neither taken for the picture nor deleted with it.
void TestCloudEmoticonSync::entryNamedAsTheListFileIsNoPicture()
{
    seedCloudSet({ syncedRecord(cloudFolder() + "/a.png", "ra"),
                   syncedRecord(cloudFolder() + "/b.png", "rb") });
    const QByteArray list = EmoticonTestKit::readFile(listFile());
    // The record's path is the list file itself, which exists. A check for the file alone would
    // take the picture as already downloaded.
    const GIFEMOTICON named = syncedRecord(listFile(), "rx");
    QMap<QString, GIFEMOTICON> table = manager()->getCloudEmoticonMap();
    table.insert(named.requestId, named);
    // Goes into the table only, not into the saved list. The two ordinary records remain after the
    // delete, so the rule that empties the folder with the last picture does not apply.
    m_db->context()->setCloudEmoticonList(table);

    QSignalSpy done(manager(), &CEmoticonManager::signal_upadteImagePath);
    manager()->downloadCloudPics({ named });
    EMOTICON_WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(1).toString(),
             QCoreApplication::applicationDirPath()
                 + QStringLiteral("/Resources/images/icon/failed.png"));

    service().setReply(hostOf(getUrlCenterEmojiOperateDeleteEmoji()),
                       pathOf(getUrlCenterEmojiOperateDeleteEmoji()),
                       answer(QJsonObject { { "version", 8 } }));
    QSignalSpy deleted(manager(), &CEmoticonManager::signal_deleteCloudEmotionFinished);
    manager()->deleteCloudEmoticon({ QStringLiteral("rx") });
    EMOTICON_WAIT_COMPARE(deleted.size(), 1);
    waitForWorkers();
    QVERIFY(!manager()->getCloudEmoticonMap().contains("rx"));
    QCOMPARE(EmoticonTestKit::readFile(listFile()), list);
}

void TestCloudEmoticonSync::forcedFetchAsksWithMinusOne()
{
    seedCloudSet({ syncedRecord(cloudFolder() + "/a.png", "ra") });
    QSignalSpy fetched(manager(), &CEmoticonManager::signal_getCloudEmotionListFinished);
    manager()->requestCloudEmoticons(1);
    // Checked before any event is processed, so the list file must be removed within the call
    // itself and not when the answer comes.
    QVERIFY(!QFileInfo::exists(listFile()));
    EMOTICON_WAIT_COMPARE(fetched.size(), 1);
    const QList<FakeRequest> requests
        = service().requests(hostOf(getUrlCenterEmojiOperateDownloadAllEmoji()),
                             pathOf(getUrlCenterEmojiOperateDownloadAllEmoji()));
    QCOMPARE(requests.size(), 1);
    // The saved list has version 3; a forced fetch must ignore it and send -1.
    QCOMPARE(urlEncodedFormField(requests.first(), "version"), QStringLiteral("-1"));
}

// The result names promo-1 and promo-2. Of the four files, the list file stays, promo-1.gif stays
// because its base name is a listed id, and keep-me-button.png stays because its name contains the
// text passed to the request. old.png matches none of these and is removed.
void TestCloudEmoticonSync::promotionResultCleansTheFolder()
{
    const QString folder = manager()->promotionFolder();
    for (const char *name : { "UserDefine.xml", "old.png", "promo-1.gif", "keep-me-button.png" })
        QVERIFY(EmoticonTestKit::writeFile(folder + "/" + name, "x"));
    service().setReply(
        hostOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
        pathOf(getUrlCenterEmojiOperateDownloadAllPromotionEmoji()),
        answer(QJsonObject { { "version", 1 },
                             { "datalist",
                               QJsonArray { QJsonObject { { "fileName", "wave.gif" },
                                                          { "requestId", "promo-1" },
                                                          { "time", "1" } },
                                            QJsonObject { { "fileName", "cheer.gif" },
                                                          { "requestId", "promo-2" },
                                                          { "time", "2" } } } } }));
    QSignalSpy loaded(manager(), &CEmoticonManager::signal_PromEmoLoadedFinish);

    manager()->requestPromotionEmoticons(QStringLiteral("keep-me"));
    EMOTICON_WAIT_COMPARE(loaded.size(), 1);
    QCOMPARE(m_db->context()->getPromotionEmoticonList().keys(),
             (QStringList { "promo-1", "promo-2" }));
    EMOTICON_WAIT_COMPARE(EmoticonTestKit::readFile(folder + "/UserDefine.xml").contains("promo-2"),
                          true);
    waitForWorkers();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList { "UserDefine.xml", "keep-me-button.png", "promo-1.gif" }));
    // The version is stored in the database by a worker, so it may appear after the signal.
    EMOTICON_WAIT_COMPARE(DBCloudImg::getPromotionImgVersion(), QStringLiteral("1"));
}

void TestCloudEmoticonSync::downloadsArePacedAndOrdered()
{
    QList<GIFEMOTICON> cloud;
    QList<GIFEMOTICON> promotion;
    for (const char *id : { "a", "b", "c" }) {
        // The letters' codes serve as seeds: 97 to 99 for the cloud pictures and, with 9 added,
        // 106 to 108 for the promotion ones, so no two pictures are alike.
        m_store->putObject(QString::fromLatin1(id), pictureBytes(4, 4, id[0]));
        cloud.append(syncedRecord(cloudFolder() + "/" + id + ".png", QString::fromLatin1(id)));
        m_store->putObject(QStringLiteral("p-") + id, pictureBytes(4, 4, id[0] + 9));
        promotion.append(syncedRecord(manager()->promotionFolder() + "/p-" + id + ".png",
                                      QStringLiteral("p-") + id));
    }
    QSignalSpy done(manager(), &CEmoticonManager::signal_upadteImagePath);
    QElapsedTimer clock;
    clock.start();
    manager()->downloadCloudPics(cloud);
    EMOTICON_WAIT_COMPARE(done.size(), 3);
    // One start per 200 ms tick.
    QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
    // Cloud pictures are fetched from the end of the list, c before b before a, while the
    // promotion pictures below keep their given order.
    QCOMPARE(storageFetchOrder(), (QStringList { "c", "b", "a" }));
    for (const QList<QVariant> &report : done) {
        // The signal's third argument tells the sets apart, 0 for cloud and 1 for promotion; the
        // second is the path of the picture to show.
        QCOMPARE(report.at(2).toInt(), 0);
        QVERIFY(QFileInfo(report.at(1).toString()).isFile());
    }

    // Log and spy are emptied together, so the next part counts its own fetches and reports.
    service().clearLog();
    done.clear();
    manager()->downloadPromPics(promotion);
    EMOTICON_WAIT_COMPARE(done.size(), 3);
    QCOMPARE(storageFetchOrder(), (QStringList { "p-a", "p-b", "p-c" }));
    QCOMPARE(done.first().at(2).toInt(), 1);

    // A picture already there is reported at once and not fetched again.
    service().clearLog();
    done.clear();
    manager()->downloadCloudPics({ cloud.first() });
    EMOTICON_WAIT_COMPARE(done.size(), 1);
    QCOMPARE(done.first().at(1).toString(), cloud.first().imagePath);
    QCOMPARE(storageFetchOrder(), QStringList());
}

// Three downloads fail in two ways: two objects are not in the store, and one target folder cannot
// be made. Each must still be reported, with the path of the failure picture in place of its own,
// or the page would wait for it without end.
void TestCloudEmoticonSync::failedDownloadsShowTheFailurePicture()
{
    const QString failed = QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/icon/failed.png");
    QSignalSpy done(manager(), &CEmoticonManager::signal_upadteImagePath);
    manager()->downloadCloudPics({ syncedRecord(cloudFolder() + "/gone.png", "gone") });
    manager()->downloadPromPics(
        { syncedRecord(manager()->promotionFolder() + "/p-gone.png", "p-gone") });
    // A picture whose folder cannot be made (a file stands in its way).
    QVERIFY(EmoticonTestKit::writeFile(cloudFolder() + "/blocker", "x"));
    manager()->downloadCloudPics({ syncedRecord(cloudFolder() + "/blocker/x.png", "blocked") });
    EMOTICON_WAIT_COMPARE(done.size(), 3);
    // The reports may come in any order, so the kinds are gathered in a set.
    QSet<int> kinds;
    for (const QList<QVariant> &report : done) {
        QCOMPARE(report.at(1).toString(), failed);
        kinds.insert(report.at(2).toInt());
    }
    QCOMPARE(kinds, (QSet<int> { 0, 1 }));
}

void TestCloudEmoticonSync::notifications_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("applied");

    const int loaded = CEmoticonManager::CloudPageLoaded;
    const int loading = CEmoticonManager::CloudPageLoading;
    const int none = CEmoticonManager::CloudPageNotLoaded;
    // Three types in three page states make nine rows. Only a loaded page takes a notice at once.
    for (int type : { 1, 2, 3 }) {
        const QByteArray name = "type " + QByteArray::number(type);
        QTest::newRow(name + ", loaded") << type << loaded << true;
        QTest::newRow(name + ", loading") << type << loading << false;
        QTest::newRow(name + ", not loaded") << type << none << false;
    }
}

void TestCloudEmoticonSync::notifications()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(bool, applied);
    seedCloudSet({ syncedRecord(cloudFolder() + "/a.png", "ra"),
                   syncedRecord(cloudFolder() + "/b.png", "rb") });
    manager()->setCloudPageState(CEmoticonManager::CloudPageState(state));
    // Type 1 adds a picture, while types 2 and 3 refer to rb, which is already in the set. The
    // added name holds "../" on purpose: only its last part may be used, so the path stays inside
    // the cloud folder.
    const QList<CloudEmotionData> records = type == 1
        ? QList<CloudEmotionData> { notified("../x.png", "rx") }
        : QList<CloudEmotionData> { notified("b.png", "rb") };

    manager()->onCloudEmoticonNotify(type, records, QStringLiteral("ignored"));
    // False for all three types before the notice: rx is missing, rb is present, and rb has the
    // time ending in 0 rather than 1. A true result can therefore come only from the notice.
    const auto effect = [&] {
        const QMap<QString, GIFEMOTICON> table = manager()->getCloudEmoticonMap();
        switch (type) {
        case 1:
            return table.contains("rx");
        case 2:
            return !table.contains("rb");
        default:
            return table.value("rb").imageTime == QStringLiteral("1700000000001");
        }
    };
    QCOMPARE(effect(), applied);
    if (type == 1 && applied)
        QCOMPARE(manager()->getCloudEmoticonMap().value("rx").imagePath,
                 cloudFolder() + QStringLiteral("/x.png"));

    // A notification waiting for the page is applied with the next one.
    manager()->setCloudPageState(CEmoticonManager::CloudPageLoaded);
    // Type 0 with no records changes nothing itself and only sets off what is waiting. A notice
    // that came while the page was loading is applied now, one that came before loading began was
    // dropped, and one for a loaded page has had its effect already.
    manager()->onCloudEmoticonNotify(0, {}, QString());
    QCOMPARE(effect(), state != CEmoticonManager::CloudPageNotLoaded);
    waitForWorkers();
}

// A QApplication is needed because the notices are widgets. The moc output is included below it
// since the Q_OBJECT class is defined in a .cpp file.
TOVANE_TEST_MAIN(TestCloudEmoticonSync, QApplication)
#include "tst_cloud_emoticon_sync.moc"
