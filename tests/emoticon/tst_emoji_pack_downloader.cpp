// The emoji-pack downloader against the object store of the service stand-in:
// a complete pack answers before the start returns, a failed pack resumes
// where it stopped, the whole-pack join, aborts, names from the service and
// one transfer per file.
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojipacketdownloadprocess.h"
#include "emojipack/emojipackettransfer.h"
#include "emojipackrig.h"
#include "emoticontestkit.h"
#include "testmain.h"

#include <QDirIterator>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using Progress = QPair<qlonglong, qlonglong>;

namespace {

// The downloader's signals for one pack, as heard.
class PackWatch : public QObject
{
public:
    // Hears the downloader through four signals, each kept only when its pack id matches, so
    // reports of other packs do not mix in. It must exist before the start under test, because a
    // complete pack reports before that call returns. The watch is the context object of each
    // connection, so Qt drops the connections with it and the captured pointer is not used
    // afterwards.
    explicit PackWatch(const QString &packetId)
        : m_packetId(packetId)
    {
        EmojiPacketDownloader *downloader = EmojiPacketDownloader::instance();
        connect(downloader, &EmojiPacketDownloader::signal_downloadPackageProgress, this,
                [this](const QString &id, qlonglong done, qlonglong total) {
                    if (id == m_packetId)
                        progress.append({ done, total });
                });
        connect(downloader, &EmojiPacketDownloader::signal_downloadPackageFinish, this,
                [this](const QString &id, bool success) {
                    if (id == m_packetId)
                        finishes.append(success);
                });
        // The third argument is left unnamed and dropped; the tests look at the success flag and
        // the path.
        connect(downloader, &EmojiPacketDownloader::signal_downloadSinglePackagePictureFinish, this,
                [this](const QString &id, bool success, const QString &, const QString &path) {
                    if (id == m_packetId)
                        pictures.append({ success, path });
                });
        connect(downloader, &EmojiPacketDownloader::signal_downloadPackageCoverFinish, this,
                [this](const QString &id, bool success, const QString &path) {
                    if (id == m_packetId)
                        covers.append({ success, path });
                });
    }

    // Kept in order of arrival with repeats, since the tests compare whole sequences and a doubled
    // step matters.
    QList<Progress> progress;
    // One entry per report, so comparing with a one-element list also catches a pack that reports
    // twice.
    QList<bool> finishes;
    QList<QPair<bool, QString>> pictures;
    QList<QPair<bool, QString>> covers;

private:
    QString m_packetId;
};

// Both ends are included: countUp(1, 4, 4) gives (1,4), (2,4), (3,4), (4,4). A start above the end
// gives an empty list.
QList<Progress> countUp(qlonglong from, qlonglong to, qlonglong total)
{
    QList<Progress> steps;
    for (qlonglong k = from; k <= to; ++k)
        steps.append({ k, total });
    return steps;
}

} // namespace

class TestEmojiPackDownloader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order of declaration, this one once before the rest. A
    // slot ending in _data fills the table of the test with the same name and is not a test
    // itself.
    void initTestCase();
    void init();
    void cleanup();

    void completePackAnswersBeforeTheStartReturns();
    void packWithoutEmojisNeedsItsThreeFiles();
    void startsWithoutIdDoNothing();
    void failedPictureFailsThePackAndTheNextStartResumes();
    void severalFailedPartsReportThePackOnce_data();
    void severalFailedPartsReportThePackOnce();
    void missingThumbnailHoldsTheFinish();
    void abort_data();
    void abort();
    void folderOrEmptyFileIsFetchedAgain();
    void namesFromTheServiceStayInsideThePackFolder();
    void twoJobsForOneFileShareOneTransfer();
    void reportFromAnotherJobLeavesIt_data();
    void reportFromAnotherJobLeavesIt();

private:
    // Started once and shared by all tests, so init() has to reset it before each of them.
    EmojiPackTest::Rig m_rig;
};

// A failure here makes Qt Test skip the test functions, so none of them runs against a service
// that did not start.
void TestEmojiPackDownloader::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
}

// Runs before each test function and before each row of a data-driven one.
void TestEmojiPackDownloader::init()
{
    m_rig.reset();
}

// The gate is opened first: a reply still held there would keep its transfer in flight and the
// first wait could not succeed. Both counts outlive a single test, so work left over here would
// disturb the next one. Qt Test calls this after a failed check too, which is when a gate is most
// likely still closed.
void TestEmojiPackDownloader::cleanup()
{
    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(EmojiPacketTransfer::inFlight(), 0);
    EMOTICON_WAIT_COMPARE(EmojiPacketDownloader::instance()->registeredJobs(), 0);
}

// With all files on disk the answer comes without the event loop, so the checks follow the start
// directly and use no wait.
void TestEmojiPackDownloader::completePackAnswersBeforeTheStartReturns()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("whole"), 4);
    EmojiPackTest::Rig::writePackFiles(pack);
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);

    // Each picture found on disk gives a step, then the start reports the reached count once more:
    // (1,4), (2,4), (3,4), (4,4) and a second (4,4).
    QList<Progress> expected = countUp(1, 4, 4);
    expected.append({ 4, 4 });
    QCOMPARE(watch.progress, expected);
    QCOMPARE(watch.finishes, QList<bool> { true });
    QCOMPARE(EmojiPacketDownloader::instance()->registeredJobs(), 0);
    // The event loop runs for a moment so that a request wrongly queued by the start would reach
    // the service before the count is read.
    QTest::qWait(50);
    QCOMPARE(m_rig.service().requestCount(), 0);
}

// Having no pictures does not make a pack complete: cover, background and diagram are still
// fetched and the finish waits for them.
void TestEmojiPackDownloader::packWithoutEmojisNeedsItsThreeFiles()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("bare"), 0);
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    // There are no picture steps, just the closing report of the start, 0 of 0. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(watch.progress, (QList<Progress> { { 0, 0 } }));
    QVERIFY(watch.finishes.isEmpty());

    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::coverPath(pack)),
             EmojiPackTest::Rig::bytesOf(pack.coverId));
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::backgroundPath(pack)),
             EmojiPackTest::Rig::bytesOf(pack.backgroundId));
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::diagramPath(pack)),
             EmojiPackTest::Rig::bytesOf(pack.diagramId));
    // One fetch for each of the three files, so none is asked for twice.
    QCOMPARE(m_rig.allFetches(), 3);
    // Complete files only: no temporary file stays behind.
    QDirIterator files(EmojiPacketPaths::packFolder(pack.packetId), QDir::Files,
                       QDirIterator::Subdirectories);
    // The walk includes the sub-folders. It would pass on an empty folder, but the three files
    // read above show that there is something to walk over.
    while (files.hasNext())
        QVERIFY2(!files.next().endsWith(QLatin1String(".tmp")), qPrintable(files.filePath()));
}

// Covers three calls that have nothing to work on: a pack without an id, a picture without an id
// and an abort for a pack that was not started. None may signal, register a job or reach the
// service.
void TestEmojiPackDownloader::startsWithoutIdDoNothing()
{
    EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("noid"), 2);
    pack.packetId.clear();
    // A copy, so clearing its id leaves the pack's own first picture as it was.
    EmojiDetail emoji = pack.emojis.first();
    emoji.emojiId.clear();
    // Plain spies are used here because PackWatch filters by pack id, and this pack has none.
    QSignalSpy finishes(EmojiPacketDownloader::instance(),
                        &EmojiPacketDownloader::signal_downloadPackageFinish);
    QSignalSpy progress(EmojiPacketDownloader::instance(),
                        &EmojiPacketDownloader::signal_downloadPackageProgress);
    QSignalSpy pictures(EmojiPacketDownloader::instance(),
                        &EmojiPacketDownloader::signal_downloadSinglePackagePictureFinish);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EmojiPacketDownloader::instance()->downloadEmotionPicture(emoji);
    EmojiPacketDownloader::instance()->abortDownloadEmotionPackage(QStringLiteral("never"));

    QTest::qWait(100);
    // Counts cannot be negative, so a sum of zero means that each of the three is zero.
    QCOMPARE(finishes.count() + progress.count() + pictures.count(), 0);
    QCOMPARE(EmojiPacketDownloader::instance()->registeredJobs(), 0);
    QCOMPARE(m_rig.service().requestCount(), 0);
}

// Pictures are fetched one after the other in pack order. With the third missing on the service,
// the first two are stored, the third fails the pack and the last two are not asked for.
void TestEmojiPackDownloader::failedPictureFailsThePackAndTheNextStartResumes()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("five"), 5);
    const EmojiDetail third = pack.emojis.at(2);
    // Checked, because the fetch would succeed and the test would prove nothing if the object were
    // still there.
    QVERIFY(QFile::remove(m_rig.store().objectPath(third.emojiId)));
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { false });
    // Gives a chain that wrongly went on after the failure time to request the fourth picture.
    QTest::qWait(100);
    QVERIFY(QFileInfo::exists(EmojiPacketPaths::picturePath(pack.emojis.at(0))));
    QVERIFY(QFileInfo::exists(EmojiPacketPaths::picturePath(pack.emojis.at(1))));
    QVERIFY(!QFileInfo::exists(EmojiPacketPaths::picturePath(third)));
    QCOMPARE(m_rig.fetches(pack.emojis.at(3).emojiId), 0);
    QCOMPARE(m_rig.fetches(pack.emojis.at(4).emojiId), 0);

    // The picture is back on the service: the next start goes on from it.
    m_rig.store().putObject(third.emojiId, EmojiPackTest::Rig::bytesOf(third.emojiId));
    // The fetch counts below are meant for the second start alone; without this, the first two
    // pictures would still show their earlier fetch.
    m_rig.service().clearLog();
    watch.progress.clear();
    watch.finishes.clear();
    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    // Read before the event loop runs: one step for each of the two stored pictures, then the
    // reached count again.
    QCOMPARE(watch.progress, (QList<Progress> { { 1, 5 }, { 2, 5 }, { 2, 5 } }));

    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    // Skips the three reports checked above, leaving one step for each picture that was really
    // fetched.
    QCOMPARE(watch.progress.mid(3), (QList<Progress> { { 3, 5 }, { 4, 5 }, { 5, 5 } }));
    QCOMPARE(m_rig.fetches(pack.emojis.at(0).emojiId), 0);
    QCOMPARE(m_rig.fetches(pack.emojis.at(1).emojiId), 0);
    for (int i = 2; i < 5; ++i)
        QCOMPARE(m_rig.fetches(pack.emojis.at(i).emojiId), 1);
}

// The words are plain tokens that the test looks up in the list; a misspelt one would clear no
// name and leave that part intact. Each row names at least two parts, so that one start meets more
// than one failure.
void TestEmojiPackDownloader::severalFailedPartsReportThePackOnce_data()
{
    // The files left without a name: each fails its part as the start runs.
    QTest::addColumn<QStringList>("unnamed");
    QTest::newRow("cover and background") << QStringList { "cover", "background" };
    QTest::newRow("diagram and a thumbnail") << QStringList { "diagram", "thumbnail" };
    QTest::newRow("background and a picture") << QStringList { "background", "picture" };
    QTest::newRow("every part")
        << QStringList { "cover", "background", "diagram", "thumbnail", "picture" };
}

// A pack has one outcome, however many of its parts fail.
void TestEmojiPackDownloader::severalFailedPartsReportThePackOnce()
{
    QFETCH(QStringList, unnamed);
    EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("parts"), 2);
    if (unnamed.contains(QStringLiteral("cover")))
        pack.coverName.clear();
    if (unnamed.contains(QStringLiteral("background")))
        pack.backgroundName.clear();
    if (unnamed.contains(QStringLiteral("diagram")))
        pack.diagramName.clear();
    // Only the first emoji loses a name; the second stays whole, so the pack also has parts that
    // can succeed.
    if (unnamed.contains(QStringLiteral("thumbnail")))
        pack.emojis[0].thumbnailName.clear();
    if (unnamed.contains(QStringLiteral("picture")))
        pack.emojis[0].emojiName.clear();
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    // Read without a wait: a missing name is known without asking the service, so the failure is
    // reported inside the start.
    QCOMPARE(watch.finishes, QList<bool> { false });
    // The parts that do have names may still be loading. Once they have ended the list is compared
    // again, to catch a second report from a late part.
    EMOTICON_WAIT_COMPARE(EmojiPacketTransfer::inFlight(), 0);
    EMOTICON_WAIT_COMPARE(EmojiPacketDownloader::instance()->registeredJobs(), 0);
    QCOMPARE(watch.finishes, QList<bool> { false });
}

// Progress counts pictures only. All three are on disk, so it reads 3 of 3 while the pack is still
// unfinished for want of one thumbnail.
void TestEmojiPackDownloader::missingThumbnailHoldsTheFinish()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("thumb"), 3);
    EmojiPackTest::Rig::writePackFiles(pack);
    const EmojiDetail second = pack.emojis.at(1);
    QVERIFY(QFile::remove(EmojiPacketPaths::thumbnailPath(second)));
    // A gated reply is held by the service until releaseGate(), which keeps this one transfer
    // pending for as long as the test needs.
    m_rig.store().setPacing(second.thumbnailId, FakeReply().setGated());
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    QCOMPARE(watch.progress.last(), Progress(3, 3));
    // Waits until the request is really held; an empty finish list before that would say little.
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    QVERIFY(watch.finishes.isEmpty());

    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::thumbnailPath(second)),
             EmojiPackTest::Rig::bytesOf(second.thumbnailId));
}

// An abort fails the pack while a picture is pending. With all pictures on disk the picture chain
// is already over, so an abort then leaves the success alone, and so does one for another id.
void TestEmojiPackDownloader::abort_data()
{
    QTest::addColumn<bool>("gatePicture"); // else a thumbnail is gated
    // Chooses between the pack's own id and an unrelated one for the abort call.
    QTest::addColumn<bool>("ownId");
    QTest::addColumn<bool>("success");

    QTest::newRow("during a picture") << true << true << false;
    QTest::newRow("after the picture chain") << false << true << true;
    QTest::newRow("of another pack") << true << false << true;
}

// Just one file is missing and its reply is gated, so the abort falls at a known point. The
// outcome is reported when the held transfer ends, not by the abort call itself.
void TestEmojiPackDownloader::abort()
{
    QFETCH(bool, gatePicture);
    QFETCH(bool, ownId);
    QFETCH(bool, success);
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("abort"), 3);
    EmojiPackTest::Rig::writePackFiles(pack);
    const EmojiDetail last = pack.emojis.last();
    const QString gated
        = gatePicture ? EmojiPacketPaths::picturePath(last) : EmojiPacketPaths::thumbnailPath(last);
    // The removed file and the gated object must be the same one, otherwise nothing is held and
    // the gate count stays at zero.
    QVERIFY(QFile::remove(gated));
    m_rig.store().setPacing(gatePicture ? last.emojiId : last.thumbnailId, FakeReply().setGated());
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    EmojiPacketDownloader::instance()->abortDownloadEmotionPackage(
        ownId ? pack.packetId : QStringLiteral("unknown"));
    // Time for a report that the abort might send on its own; none may come while the reply is
    // held.
    QTest::qWait(50);
    QVERIFY(watch.finishes.isEmpty());

    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(watch.finishes.size(), 1);
    QCOMPARE(watch.finishes.first(), success);
    // The transfer ran to its end all the same.
    EMOTICON_WAIT_COMPARE(QFileInfo::exists(gated), true);
    // An abort once the job has reported is harmless.
    EmojiPacketDownloader::instance()->abortDownloadEmotionPackage(pack.packetId);
    // A second report would need a moment to arrive, so the loop runs before the size is checked
    // again.
    QTest::qWait(50);
    QCOMPARE(watch.finishes.size(), 1);
}

// Something at the path is not enough to count as present: a folder in place of the first picture
// and a zero-byte second one must both be fetched.
void TestEmojiPackDownloader::folderOrEmptyFileIsFetchedAgain()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("stale"), 2);
    EmojiPackTest::Rig::writePackFiles(pack);
    const QString folderPath = EmojiPacketPaths::picturePath(pack.emojis.at(0));
    const QString emptyPath = EmojiPacketPaths::picturePath(pack.emojis.at(1));
    // The file has to go first, since a folder cannot be made where a file of that name exists.
    QVERIFY(QFile::remove(folderPath));
    QVERIFY(QDir().mkpath(folderPath));
    QVERIFY(EmojiPackTest::Rig::writeFile(emptyPath, QByteArray()));
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EMOTICON_WAIT_COMPARE(watch.finishes.size(), 1);

    // The folder cannot be replaced by a file: that part fails, the empty
    // file was never asked for since the chain stopped there.
    QCOMPARE(m_rig.fetches(pack.emojis.at(0).emojiId), 1);
    QCOMPARE(watch.finishes.first(), false);

    // With the folder gone the path is free, and the second start can store the picture there.
    QVERIFY(QDir(folderPath).removeRecursively());
    watch.finishes.clear();
    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    QCOMPARE(EmojiPackTest::Rig::readFile(folderPath),
             EmojiPackTest::Rig::bytesOf(pack.emojis.at(0).emojiId));
    QCOMPARE(EmojiPackTest::Rig::readFile(emptyPath),
             EmojiPackTest::Rig::bytesOf(pack.emojis.at(1).emojiId));
}

// Three packs in turn: names containing path separators, names equal to the pack's sub-folders,
// and an empty name. The first two must complete with each file directly in the pack folder, the
// third must fail.
void TestEmojiPackDownloader::namesFromTheServiceStayInsideThePackFolder()
{
    EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("names"), 2);
    // Used as they are, these names would lead to the parent folder and to a sub-folder "a".
    pack.emojis[0].emojiName = QStringLiteral("../x.png");
    pack.emojis[1].emojiName = QStringLiteral("a/b.png");
    const QString folder = EmojiPacketPaths::packFolder(pack.packetId);
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    const QString first = EmojiPacketPaths::picturePath(pack.emojis.at(0));
    const QString second = EmojiPacketPaths::picturePath(pack.emojis.at(1));
    // absolutePath() ends without a slash while packFolder() ends with one, hence the added
    // character.
    QCOMPARE(QFileInfo(first).absolutePath() + '/', folder);
    QCOMPARE(QFileInfo(second).absolutePath() + '/', folder);
    QCOMPARE(EmojiPackTest::Rig::readFile(first),
             EmojiPackTest::Rig::bytesOf(pack.emojis.at(0).emojiId));
    QCOMPARE(EmojiPackTest::Rig::readFile(second),
             EmojiPackTest::Rig::bytesOf(pack.emojis.at(1).emojiId));
    // The folder already ends in a slash, so this is the place beside it where the raw name would
    // have led.
    QVERIFY(!QFileInfo::exists(folder + QLatin1String("../x.png")));

    // The sub-folders' names are no file names of the pack: such pictures
    // lie beside them and the pack completes.
    EmojiPacketDetail reserved = m_rig.makePack(QStringLiteral("reserved"), 3);
    reserved.emojis[0].emojiName = QStringLiteral("cover");
    reserved.emojis[1].emojiName = QStringLiteral("background");
    // A thumbnail name this time, to show that the rule holds for thumbnails as well as for
    // pictures.
    reserved.emojis[2].thumbnailName = QStringLiteral("diagram");
    PackWatch reservedWatch(reserved.packetId);
    EmojiPacketDownloader::instance()->downloadEmotionPacket(reserved, true);
    EMOTICON_WAIT_COMPARE(reservedWatch.finishes, QList<bool> { true });
    const QString reservedFolder = EmojiPacketPaths::packFolder(reserved.packetId);
    // The clash is avoided by a leading underscore: "cover" is stored as "_cover".
    QCOMPARE(EmojiPacketPaths::picturePath(reserved.emojis.at(0)), reservedFolder + "_cover");
    QCOMPARE(EmojiPackTest::Rig::readFile(reservedFolder + "_cover"),
             EmojiPackTest::Rig::bytesOf(reserved.emojis.at(0).emojiId));
    QCOMPARE(EmojiPackTest::Rig::readFile(reservedFolder + "_background"),
             EmojiPackTest::Rig::bytesOf(reserved.emojis.at(1).emojiId));
    QCOMPARE(EmojiPackTest::Rig::readFile(reservedFolder + "_diagram"),
             EmojiPackTest::Rig::bytesOf(reserved.emojis.at(2).thumbnailId));
    // The real cover keeps its own place, so the picture called "cover" has not replaced it.
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::coverPath(reserved)),
             EmojiPackTest::Rig::bytesOf(reserved.coverId));

    // A file without a name fails its part.
    EmojiPacketDetail unnamed = m_rig.makePack(QStringLiteral("unnamed"), 1);
    unnamed.coverName.clear();
    PackWatch unnamedWatch(unnamed.packetId);
    EmojiPacketDownloader::instance()->downloadEmotionPacket(unnamed, true);
    EMOTICON_WAIT_COMPARE(unnamedWatch.finishes.size(), 1);
    QCOMPARE(unnamedWatch.finishes.first(), false);
    EmojiPacketDownloader::instance()->downloadEmotionPacketCover(unnamed);
    // Answered within the call, with an empty path since there is no file to name. The watch has
    // listened since before the pack start, so a single entry also means that the start sent no
    // cover report.
    QCOMPARE(unnamedWatch.covers, (QList<QPair<bool, QString>> { { false, QString() } }));
}

// The pack and a single-picture request want the same file at the same time. One transfer serves
// both, and each still gets its own report.
void TestEmojiPackDownloader::twoJobsForOneFileShareOneTransfer()
{
    const EmojiPacketDetail pack = m_rig.makePack(QStringLiteral("shared"), 1);
    EmojiPackTest::Rig::writePackFiles(pack);
    const EmojiDetail emoji = pack.emojis.first();
    QVERIFY(QFile::remove(EmojiPacketPaths::picturePath(emoji)));
    // The reply is held so that the second request surely arrives while the first transfer is
    // running.
    m_rig.store().setPacing(emoji.emojiId, FakeReply().setGated());
    PackWatch watch(pack.packetId);

    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    EmojiPacketDownloader::instance()->downloadEmotionPicture(emoji);
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    QCOMPARE(EmojiPacketTransfer::inFlight(), 1);

    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(watch.finishes, QList<bool> { true });
    EMOTICON_WAIT_COMPARE(watch.pictures.size(), 1);
    // The pack's result goes to the finish list; this entry belongs to the separate picture
    // request.
    QCOMPARE(watch.pictures.first(), qMakePair(true, EmojiPacketPaths::picturePath(emoji)));
    QCOMPARE(m_rig.fetches(emoji.emojiId), 1);
    QCOMPARE(EmojiPackTest::Rig::readFile(EmojiPacketPaths::picturePath(emoji)),
             EmojiPackTest::Rig::bytesOf(emoji.emojiId));
}

// The tests open no window, so a QCoreApplication is enough.
TOVANE_TEST_MAIN(TestEmojiPackDownloader, QCoreApplication)
void TestEmojiPackDownloader::reportFromAnotherJobLeavesIt_data()
{
    // The columns hold signatures as text, made by SIGNAL and SLOT, so one test body can connect
    // different pairs at run time.
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QByteArray>("relay");
    QTest::newRow("cover")
        << QByteArray(SIGNAL(signal_downloadPackageCoverFinish(QString, bool, QString)))
        << QByteArray(SLOT(slot_downloadPackageCoverFinish(QString, bool, QString)))
        << QByteArray(SIGNAL(signal_downloadPackageCoverFinish(QString, bool, QString)));
    // The names differ along the way: the job's signal_downloadPackagePicturesFinish enters
    // slot_downloadPackageFinish and leaves as signal_downloadPackageFinish.
    QTest::newRow("whole pack") << QByteArray(
        SIGNAL(signal_downloadPackagePicturesFinish(QString, bool)))
                                << QByteArray(SLOT(slot_downloadPackageFinish(QString, bool)))
                                << QByteArray(SIGNAL(signal_downloadPackageFinish(QString, bool)));
}

// The downloader releases the jobs it made, by their own pointer: a job of
// someone else's whose report reaches its slot stays, and the report is
// relayed all the same.
void TestEmojiPackDownloader::reportFromAnotherJobLeavesIt()
{
    QFETCH(QByteArray, report);
    QFETCH(QByteArray, slot);
    QFETCH(QByteArray, relay);
    EmojiPacketDownloader *downloader = EmojiPacketDownloader::instance();
    // Made here and not by the downloader, so the downloader does not hold it among its own jobs.
    auto *job = new EmojiPacketDownloadProcess;
    // Becomes null when the job is deleted, which is how the last check can tell.
    QPointer<EmojiPacketDownloadProcess> watched(job);
    // Frees the job on every way out, a failed check included. Should the downloader have deleted
    // it, the pointer is null and the delete does nothing.
    const auto release = qScopeGuard([&watched] { delete watched.data(); });
    // A text-based connection is resolved at run time, so a mistyped signature shows up only in
    // the returned value.
    QVERIFY(connect(job, report.constData(), downloader, slot.constData()));
    QSignalSpy relayed(downloader, relay.constData());
    if (report.contains("Cover"))
        emit job->signal_downloadPackageCoverFinish(QStringLiteral("p1"), true,
                                                    QStringLiteral("/x"));
    else
        emit job->signal_downloadPackagePicturesFinish(QStringLiteral("p1"), true);
    // Both objects live in this thread, so the slot and the relay have run by the time the emit
    // returns.
    QCOMPARE(relayed.size(), 1);
    // A deleteLater() would take effect only when its event is handled. Sending those events now
    // makes a wrong release visible to the next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched);
}

#include "tst_emoji_pack_downloader.moc"
