/*
 * Runs CImageThread jobs end to end and checks what each one leaves behind: the signals it sent,
 * the entries in the group file and the picture files on disk. A Job creates one worker and
 * attaches the spies, a test starts one operation on it, and done() keeps the event loop turning
 * until the worker object is gone. The spies are read after that, because a signal may arrive at
 * any time while the loop runs. Group files are read back through EmoticonGroupFile or compared
 * byte for byte, and expected messages are looked up by key with the Chinese catalogue installed.
 * Two further tests drive ImageExportDialog, one by calling its slots directly and one by closing
 * it while an export is held up.
 */
#include "custom/cimagethread.h"
#include "custom/emoticongroupfile.h"
#include "custom/groupfilelocks.h"
#include "custom/imageexportdialog.h"
#include "emoticontestkit.h"
#include "picturebomb.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QFileInfo>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTranslator>

#include <quazip/quazip.h>

using EmoticonTestKit::pngBytes;
using EmoticonTestKit::readFile;
using EmoticonTestKit::writeFile;
using NodeMap = EmoticonGroupFile::NodeMap;

namespace {

// Gives the digest as 32 upper-case hex digits. The tests append the suffix to get the name a
// stored picture must have, and those comparisons are case-sensitive, so the upper-casing matters.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Returns the image names in element order, duplicates included. An entry without an image value
// gives an empty string and so still takes up a place in the list. The status of the read is not
// passed on; callers compare the list itself.
QStringList imagesOf(const QString &groupFile)
{
    QList<NodeMap> entries;
    EmoticonGroupFile::readEntries(groupFile, &entries);
    QStringList images;
    for (const NodeMap &entry : qAsConst(entries))
        images.append(entry.value(QStringLiteral("image")));
    return images;
}

// Counts hidden dialogs as well as visible ones, because topLevelWidgets() lists both. A count of
// 0 therefore means that the dialogs are destroyed, not merely closed. Each comparison adds 0 or
// 1.
int exportDialogs()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<ImageExportDialog *>(widget) != nullptr;
    return count;
}

// One worker with its signals recorded; the group is "g" in `folder`.
struct Job
{
    // The spies are attached before setParam() and before any operation starts, so no signal can
    // be missed. The count and the names are whatever the caller states about the group and need
    // not match the folder, which lets a test claim 499 pictures for an empty one. Without
    // groupFile the file is UserDefine.xml inside the folder.
    Job(const QString &folder, int existingCount = 0, const QStringList &existingNames = {},
        const QString &groupFile = QString())
        : worker(new CImageThread)
        , file(groupFile.isEmpty() ? folder + QStringLiteral("/UserDefine.xml") : groupFile)
        , added(worker, &CImageThread::signal_addEmoticon)
        , finished(worker, &CImageThread::signal_addEmoFinished)
        , deleted(worker, &CImageThread::signal_deleteEmoFinished)
        , moved(worker, &CImageThread::signal_moveEmoToFirstFinished)
        , copied(worker, &CImageThread::signal_moveToGroupFinished)
        , exported(worker, &CImageThread::signal_imageExportFinished)
        , exportFailed(worker, &CImageThread::signal_imageExportFailed)
        , version(worker, &CImageThread::signal_updateVersion)
        , promVersion(worker, &CImageThread::signal_updatePromVersion)
        , watch(worker)
    {
        worker->setParam(QStringLiteral("g"), file, folder, existingCount, existingNames);
    }
    // Waits until the worker has deleted itself.
    bool done()
    {
        // qWait() processes events, so queued signals and a deferred deletion can reach this
        // thread; a plain sleep would hold them back. The limit of 60000 ms turns a stuck worker
        // into a false result instead of a hang.
        QElapsedTimer waited;
        waited.start();
        while (!watch.isNull() && waited.elapsed() < 60000)
            QTest::qWait(5);
        return watch.isNull();
    }
    // Each emission of signal_addEmoticon is one batch: argument 0 is the group and argument 1 the
    // list of records, so its length is the batch size.
    QList<int> batchSizes() const
    {
        QList<int> sizes;
        for (const QList<QVariant> &batch : added)
            sizes.append(batch.at(1).value<QList<GIFEMOTICON>>().size());
        return sizes;
    }
    // Joins all batches into one list in the order they were sent. Only the file name of each path
    // is kept, so the result can be compared directly with imagesOf().
    QStringList addedNames() const
    {
        QStringList names;
        for (const QList<QVariant> &batch : added) {
            for (const GIFEMOTICON &record : batch.at(1).value<QList<GIFEMOTICON>>())
                names.append(QFileInfo(record.imagePath).fileName());
        }
        return names;
    }
    // Reads the first finished signal only and gives a null string if there was none, so a test
    // that cares about the number of signals has to check finished.size() itself.
    QString tips() const { return finished.isEmpty() ? QString() : finished.at(0).at(0).toString(); }

    // The worker deletes itself and Job never does. Once done() has returned true this pointer
    // dangles, and only the spies, file and watch may still be used.
    CImageThread *worker;
    QString file;
    // These must stay declared after worker: members are initialised in declaration order and each
    // spy takes the worker pointer in its constructor. The recorded signals remain readable after
    // the worker is gone.
    QSignalSpy added, finished, deleted, moved, copied, exported, exportFailed, version, promVersion;
    // Becomes null by itself when the worker is destroyed, which is the condition done() waits
    // for.
    QPointer<CImageThread> watch;
};

// Fills just the three fields the cloud jobs write out; path is a full path, of which the cloud
// document keeps only the file name.
GIFEMOTICON timedRecord(const QString &path, const QString &time, const QString &id)
{
    GIFEMOTICON record;
    record.imagePath = path;
    record.imageTime = time;
    record.requestId = id;
    return record;
}

// Builds the exact bytes a cloud job is expected to write, indentation and line ends included, so
// a change in the writer's layout fails the comparison. Every entry needs three items in the order
// name, time, request id.
QByteArray cloudDocument(const QList<QList<QByteArray>> &entries, const QByteArray &root = "emotions")
{
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
    for (const auto &entry : entries)
        body += "    <emoticon>\n        <imagename>" + entry.at(0) + "</imagename>\n        <imagetime>"
            + entry.at(1) + "</imagetime>\n        <requestId>" + entry.at(2)
            + "</requestId>\n    </emoticon>\n";
    return body + "</" + root + ">\n";
}

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase() first and
// cleanupTestCase() last. The tests that touch the disk each ask for a case folder of a different
// name, so none relies on files left by another.
class TestEmoticonWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addsInBatches();
    void groupLimit();
    void pictureSizeLimit();
    void samePictureTwice();
    void suffixFollowsContent();
    void emptyPictureFails();
    void oversizedPictureFails();
    void tips_data();
    void tips();
    void exportsInElementOrder();
    void failedExportIsReported();
    void exportKeepsToTheGroupFolder();
    void deleteAndMoveToFirst();
    void copyIntoAnotherGroup();
    void cloudJobs();
    void emptyResetLeavesTheFile();
    void largeCloudUpdateReadsTheFileOnce();
    void addsOnOneFileKeepBoth();
    void exportDialogProgress();
    void exportDialogClosedByHand();

private:
    // The seed decides both the file name and the content, while the suffix changes the name
    // alone. Seed 7 with suffix gif gives p7.gif holding PNG data, which is how the tests make a
    // misnamed picture.
    QString picture(const QString &dir, int seed, const QString &suffix = QStringLiteral("png"));
    // A member because installTranslator() keeps a pointer to it: the object has to live until
    // cleanupTestCase() removes it.
    QTranslator m_catalogue;
};

// If the catalogue does not load, the failed check here makes Qt Test skip all the tests, rather
// than let each message comparison run on untranslated text.
void TestEmoticonWorker::initTestCase()
{
    QVERIFY(m_catalogue.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_catalogue);
}

void TestEmoticonWorker::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_catalogue);
}

QString TestEmoticonWorker::picture(const QString &dir, int seed, const QString &suffix)
{
    const QString path = dir + QStringLiteral("/p%1.").arg(seed) + suffix;
    writeFile(path, pngBytes(seed));
    return path;
}

void TestEmoticonWorker::addsInBatches()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("batches"));
    QStringList sources;
    QStringList expected;
    for (int i = 0; i < 30; ++i) {
        sources.append(picture(root + "/src", i));
        expected.append(md5Of(pngBytes(i)) + ".png");
    }
    Job job(root + "/group");
    job.worker->addEmo(sources);
    QVERIFY(job.done());
    // 30 pictures arrive as one full batch of 24 and a rest of 6, so the remainder has to be sent
    // although it does not fill a batch.
    QCOMPARE(job.batchSizes(), (QList<int> { 24, 6 }));
    QCOMPARE(job.finished.size(), 1);
    QCOMPARE(job.tips(), EmoticonTestKit::workerText("emoAlreadyAdd").arg(30));
    QCOMPARE(job.finished.at(0).at(1).toString(), QStringLiteral("g"));
    // The order of the sources must survive both in the signals and in the group file, hence two
    // comparisons with the same unsorted list.
    QCOMPARE(job.addedNames(), expected);
    QCOMPARE(imagesOf(job.file), expected);
    QCOMPARE(readFile(root + "/group/" + expected.at(3)), pngBytes(3));
}

void TestEmoticonWorker::groupLimit()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("limit"));
    // The folder is empty, so the limit can only come from the count passed in. 499 plus one
    // picture reaches 500; the other picture is left out and the limit text is appended to the
    // normal success text.
    Job job(root + "/group", 499);
    job.worker->addEmo({ picture(root, 1), picture(root, 2) });
    QVERIFY(job.done());
    QCOMPARE(job.addedNames().size(), 1);
    QCOMPARE(job.tips(),
             EmoticonTestKit::workerText("emoAlreadyAdd").arg(1)
                 + EmoticonTestKit::workerText("emoSizeMaxTip"));

    // With 500 already there nothing is added, no batch is sent, and the message is a different
    // one that stands alone.
    Job full(root + "/group", 500);
    full.worker->addEmo({ picture(root, 3) });
    QVERIFY(full.done());
    QVERIFY(full.added.isEmpty());
    QCOMPARE(full.tips(), EmoticonTestKit::workerText("emoGrpMaxSize"));
}

void TestEmoticonWorker::pictureSizeLimit()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("size"));
    QByteArray exact = pngBytes(1);
    // Zero bytes after the end of the PNG data bring the file to exactly the limit while the
    // picture in front of them stays intact. The cast to int is there because the byte array is
    // sized with an int.
    exact.append(QByteArray(int(CImageThread::kMaxPictureBytes) - exact.size(), '\0'));
    QByteArray over = pngBytes(2);
    over.append(QByteArray(int(CImageThread::kMaxPictureBytes) + 1 - over.size(), '\0'));
    QVERIFY(writeFile(root + "/exact.png", exact));
    QVERIFY(writeFile(root + "/over.png", over));
    Job job(root + "/group");
    job.worker->addEmo({ root + "/exact.png", root + "/over.png" });
    QVERIFY(job.done());
    // The limit is inclusive: a file of exactly kMaxPictureBytes is stored with its padding, and
    // one byte more is refused. The refused file has its own counter in the message, apart from
    // the failed ones.
    QCOMPARE(job.addedNames(), QStringList { md5Of(exact) + ".png" });
    QCOMPARE(QFileInfo(root + "/group/" + md5Of(exact) + ".png").size(), CImageThread::kMaxPictureBytes);
    QCOMPARE(job.tips(), EmoticonTestKit::workerText("addExpressSucc6M").arg(1).arg(1));
    QVERIFY(!QFileInfo::exists(root + "/group/" + md5Of(over) + ".png"));
}

void TestEmoticonWorker::samePictureTwice()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("twice"));
    const QString source = picture(root, 5);
    Job first(root + "/group");
    first.worker->addEmo({ source });
    QVERIFY(first.done());
    const QStringList names = first.addedNames();

    // The names from the first job are what makes the source count as existing here. One picture
    // is then new and one existing, in that order in the message.
    Job second(root + "/group", 1, names);
    second.worker->addEmo({ source, picture(root, 6) });
    QVERIFY(second.done());
    QCOMPARE(second.tips(),
             EmoticonTestKit::workerText("successaddAndExistofExpression").arg(1).arg(1));

    // names still holds only the first picture although the count is now 2. That is enough,
    // because only this picture is offered again.
    Job third(root + "/group", 2, names);
    third.worker->addEmo({ source });
    QVERIFY(third.done());
    QCOMPARE(third.tips(), EmoticonTestKit::workerText("expressFailSomeExist").arg(1));
    QCOMPARE(imagesOf(first.file).size(), 2);

    // Within one add, and for a picture stored under its real suffix that
    // arrives again under a wrong one: no second element.
    const QString misnamed = picture(root, 8, QStringLiteral("gif"));
    // The same path is given twice. The first is stored under the png name, and the second must be
    // matched against that corrected name, so a job has to remember what it has just added itself.
    Job once(root + "/other");
    once.worker->addEmo({ misnamed, misnamed });
    QVERIFY(once.done());
    QCOMPARE(once.addedNames(), QStringList { md5Of(pngBytes(8)) + ".png" });
    QCOMPARE(once.tips(),
             EmoticonTestKit::workerText("successaddAndExistofExpression").arg(1).arg(1));
    Job later(root + "/other", 1, once.addedNames());
    later.worker->addEmo({ misnamed });
    QVERIFY(later.done());
    QCOMPARE(later.tips(), EmoticonTestKit::workerText("expressFailSomeExist").arg(1));
    QCOMPARE(imagesOf(once.file), once.addedNames());
    // entryList() sorts by name by default. The digest starts with a hex digit, which sorts before
    // the U of UserDefine.xml, so the expected order is fixed without a separate sort.
    QCOMPARE(QDir(root + "/other").entryList(QDir::Files),
             (QStringList { md5Of(pngBytes(8)) + ".png", "UserDefine.xml" }));
}

void TestEmoticonWorker::suffixFollowsContent()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("suffix"));
    Job job(root + "/group");
    job.worker->addEmo({ picture(root, 7, QStringLiteral("gif")) });
    QVERIFY(job.done());
    const QString name = md5Of(pngBytes(7)) + ".png";
    QCOMPARE(job.addedNames(), QStringList { name });
    QCOMPARE(imagesOf(job.file), QStringList { name });
    // The listing also shows that no copy with the gif suffix is left beside the renamed one.
    QCOMPARE(QDir(root + "/group").entryList(QDir::Files), (QStringList { name, "UserDefine.xml" }));
}

void TestEmoticonWorker::emptyPictureFails()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("empty"));
    QVERIFY(writeFile(root + "/empty.png", QByteArray()));
    Job job(root + "/group");
    // One source is empty and the other does not exist; both count as failed.
    job.worker->addEmo({ root + "/empty.png", root + "/missing.png" });
    QVERIFY(job.done());
    QVERIFY(job.added.isEmpty());
    QCOMPARE(job.tips(), EmoticonTestKit::workerText("failToAddExpression"));
    // Nothing was added, so not even a group file may appear. The list is also empty if the folder
    // itself was never created.
    QCOMPARE(QDir(root + "/group").entryList(QDir::Files), QStringList());
}

// A picture whose header declares 46000 x 46000 pixels is not kept: every
// view of the group would try to decode it whole.
void TestEmoticonWorker::oversizedPictureFails()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("oversized"));
    QVERIFY(writeFile(root + "/bomb.png", PictureBomb::pngBytes(46000, 46000)));
    QVERIFY(writeFile(root + "/good.png", pngBytes(1)));
    Job job(root + "/group");
    // The refused picture comes first, so the test also shows that it does not stop the ones after
    // it.
    job.worker->addEmo({ root + "/bomb.png", root + "/good.png" });
    QVERIFY(job.done());
    const QString good = md5Of(pngBytes(1)) + ".png";
    QCOMPARE(job.addedNames(), QStringList { good });
    // It is counted as failed and not as too large, since that second counter is about the size in
    // bytes.
    QCOMPARE(job.tips(),
             EmoticonTestKit::workerText("successAndFailToAddExpression").arg(1).arg(1));
    QStringList stored = QDir(root + "/group").entryList(QDir::Files);
    stored.sort();
    QCOMPARE(stored, (QStringList { good, "UserDefine.xml" }));
}

void TestEmoticonWorker::tips_data()
{
    // The rows use a different number for each counter (4 failed, 5 existing, 2 added, 3 too
    // large), so a swapped argument in buildAddTips() changes the text and is noticed.
    QTest::addColumn<QList<int>>("counts"); // failed, existing, added, too large, existing count
    QTest::addColumn<QString>("tips");
    auto text = [](const char *key) { return EmoticonTestKit::workerText(key); };
    QTest::newRow("added, large") << QList<int> { 0, 0, 2, 3, 0 } << text("addExpressSucc6M").arg(2).arg(3);
    // arg() fills the lowest-numbered placeholder that is left, so the order of the calls is part
    // of the expectation: 2 added, then 4 failed, then 3 too large.
    QTest::newRow("added, large, failed")
        << QList<int> { 4, 0, 2, 3, 0 } << text("addExpressSuccExist6MHasFailure").arg(2).arg(4).arg(3);
    QTest::newRow("added, large, existing")
        << QList<int> { 0, 5, 2, 3, 0 } << text("addExpressSuccExist6M").arg(2).arg(5).arg(3);
    QTest::newRow("added, large, existing, failed")
        << QList<int> { 4, 5, 2, 3, 0 } << text("addExpressSuccExistFail6M").arg(2).arg(5).arg(4).arg(3);
    QTest::newRow("added") << QList<int> { 0, 0, 2, 0, 0 } << text("emoAlreadyAdd").arg(2);
    QTest::newRow("added, failed")
        << QList<int> { 4, 0, 2, 0, 0 } << text("successAndFailToAddExpression").arg(2).arg(4);
    QTest::newRow("added, existing")
        << QList<int> { 0, 5, 2, 0, 0 } << text("successaddAndExistofExpression").arg(2).arg(5);
    QTest::newRow("added, existing, failed")
        << QList<int> { 4, 5, 2, 0, 0 } << text("expressAddSomeSuccessExsit").arg(2).arg(5).arg(4);
    // 498 existing plus 2 added makes 500, so the limit text follows the success text even though
    // no picture was turned away.
    QTest::newRow("added to the limit")
        << QList<int> { 0, 0, 2, 0, 498 } << text("emoAlreadyAdd").arg(2) + text("emoSizeMaxTip");
    // With nothing added and the group at 500, the full-group text wins over the failed, existing
    // and too-large counts, which are all non-zero in this row.
    QTest::newRow("none, group full") << QList<int> { 4, 5, 0, 3, 500 } << text("emoGrpMaxSize");
    // When nothing was added the failed count is not mentioned as long as there are existing or
    // too-large pictures to report; the 4 failed ones appear in neither this text nor the next
    // two.
    QTest::newRow("none, existing, large")
        << QList<int> { 4, 5, 0, 3, 0 } << text("addExpressFailExist6M").arg(5).arg(3);
    QTest::newRow("none, large") << QList<int> { 4, 0, 0, 3, 0 } << text("addExpressFail6M").arg(3);
    QTest::newRow("none, existing") << QList<int> { 4, 5, 0, 0, 0 } << text("expressFailSomeExist").arg(5);
    QTest::newRow("none") << QList<int> { 4, 0, 0, 0, 0 } << text("failToAddExpression");
}

void TestEmoticonWorker::tips()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, tips);
    QCOMPARE(CImageThread::buildAddTips(counts.at(0), counts.at(1), counts.at(2), counts.at(3), counts.at(4)),
             tips);
    // Both sides are built from the same catalogue texts, so a placeholder left unfilled on both
    // would still compare equal. Looking for a percent sign catches that.
    QVERIFY(!tips.contains(QLatin1Char('%')));
}

void TestEmoticonWorker::exportsInElementOrder()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("export"));
    const QString group = root + "/group";
    QVERIFY(writeFile(group + "/B.png", pngBytes(2)));
    QVERIFY(writeFile(group + "/A.png", pngBytes(1)));
    QVERIFY(EmoticonGroupFile::createXmlFile(group + "/UserDefine.xml", "emoticons"));
    // The entries are deliberately not in alphabetical order, and gone.png has no file. The zip
    // must follow the entries, leave the missing picture out without reporting a failure, and end
    // with the group file.
    for (const char *name : { "B.png", "gone.png", "A.png" }) {
        QVERIFY(EmoticonGroupFile::appendNode(group + "/UserDefine.xml", "emoticon",
                                              { { "image", QString::fromLatin1(name) } }));
    }
    Job job(group);
    job.worker->imageExport(root + "/out.zip");
    // Checked before any event is processed, so the dialog has to exist by the time imageExport()
    // returns.
    QCOMPARE(exportDialogs(), 1);
    QVERIFY(job.done());
    QCOMPARE(job.exported.size(), 1);
    QVERIFY(job.exportFailed.isEmpty());
    QuaZip zip(root + "/out.zip");
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QCOMPARE(zip.getFileNameList(), (QStringList { "B.png", "A.png", "UserDefine.xml" }));
    // The dialog may outlive the worker by a few events, so this retries while the loop runs
    // instead of checking once.
    QTRY_COMPARE(exportDialogs(), 0);
}

void TestEmoticonWorker::failedExportIsReported()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("export-failed"));
    // A group file that cannot be read, and a zip path whose folder is a file.
    // The earlier export at the chosen path is the user's: a failure keeps it.
    QVERIFY(writeFile(root + "/old.zip", "an earlier export"));
    // The folder none is never created, so there is no group file to read.
    Job unreadable(root + "/none");
    unreadable.worker->imageExport(root + "/old.zip");
    QVERIFY(unreadable.done());
    QCOMPARE(unreadable.exportFailed.size(), 1);
    // signal_imageExportFinished is sent for a failed export too. It marks the end of a job, not
    // its success; only signal_imageExportFailed tells the two apart.
    QCOMPARE(unreadable.exported.size(), 1);
    QCOMPARE(readFile(root + "/old.zip"), QByteArray("an earlier export"));
    QTRY_COMPARE(exportDialogs(), 0);

    const QString group = root + "/group";
    QVERIFY(writeFile(group + "/A.png", pngBytes(1)));
    QVERIFY(EmoticonGroupFile::createXmlFile(group + "/UserDefine.xml", "emoticons"));
    QVERIFY(EmoticonGroupFile::appendNode(group + "/UserDefine.xml", "emoticon", { { "image", "A.png" } }));
    // A plain file takes the place of the folder, so no zip can be created beneath it. The group
    // itself is in order this time, which leaves the output path as the only cause of failure.
    QVERIFY(writeFile(root + "/blocker", "a file where a folder should be"));
    Job unwritable(group);
    unwritable.worker->imageExport(root + "/blocker/out.zip");
    QVERIFY(unwritable.done());
    QCOMPARE(unwritable.exportFailed.size(), 1);
    QCOMPARE(unwritable.exported.size(), 1);
    QTRY_COMPARE(exportDialogs(), 0);
}

// Names in the group file that lead out of the group folder are not packed,
// as the loader does not take them either.
void TestEmoticonWorker::exportKeepsToTheGroupFolder()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("export-outside"));
    const QString group = root + "/user/group";
    QVERIFY(writeFile(root + "/canary/file", "outside the group"));
    QVERIFY(writeFile(group + "/A.png", pngBytes(1)));
    QVERIFY(EmoticonGroupFile::createXmlFile(group + "/UserDefine.xml", "emoticons"));
    // From user/group the first name leads to canary/file, which does exist, so its absence from
    // the zip is not just a missing file. The last name would lead back to A.png, yet the zip must
    // list that picture once.
    for (const char *name : { "../../canary/file", "A.png", "../../../../etc/passwd", "/etc/passwd",
                              "..", "sub/../A.png" }) {
        QVERIFY(EmoticonGroupFile::appendNode(group + "/UserDefine.xml", "emoticon",
                                              { { "image", QString::fromLatin1(name) } }));
    }
    Job job(group);
    job.worker->imageExport(root + "/out.zip");
    QVERIFY(job.done());
    // Names that are left out do not turn the export into a failure.
    QVERIFY(job.exportFailed.isEmpty());
    QuaZip zip(root + "/out.zip");
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QCOMPARE(zip.getFileNameList(), (QStringList { "A.png", "UserDefine.xml" }));
    QTRY_COMPARE(exportDialogs(), 0);
}

void TestEmoticonWorker::deleteAndMoveToFirst()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("delete"));
    const QString group = root + "/group";
    const QString file = group + "/UserDefine.xml";
    // A.png is listed twice on purpose, so that the delete below shows how many entries one call
    // removes. B.png carries a shortcut and an explanation to show what a move does with them.
    QVERIFY(writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emoticons>\n"
                            "<emoticon><image>A.png</image></emoticon>\n"
                            "<emoticon><image>B.png</image><shortcut>/:b</shortcut><explain>bee</explain></emoticon>\n"
                            "<emoticon><image>A.png</image></emoticon>\n</emoticons>\n"));
    QVERIFY(writeFile(group + "/A.png", pngBytes(1)));
    QVERIFY(writeFile(group + "/B.png", pngBytes(2)));

    Job moveJob(group);
    moveJob.worker->moveEmoToFirst(group + "/B.png");
    QVERIFY(moveJob.done());
    QCOMPARE(moveJob.moved.size(), 1);
    QCOMPARE(moveJob.moved.at(0), (QList<QVariant> { "g", group + "/B.png" }));
    QList<NodeMap> entries;
    EmoticonGroupFile::readEntries(file, &entries);
    // Rebuilt: the shortcut and explanation are gone, the preview is the picture.
    QCOMPARE(entries.at(0), (NodeMap { { "explain", "" }, { "image", "B.png" }, { "shortcut", "" },
                                       { "showimage", "B.png" } }));
    // Only B.png changes its place; both entries for A.png stay, in their old order.
    QCOMPARE(imagesOf(file), (QStringList { "B.png", "A.png", "A.png" }));

    Job deleteJob(group);
    deleteJob.worker->deleteEmo(group + "/A.png");
    QVERIFY(deleteJob.done());
    QCOMPARE(deleteJob.deleted.at(0), (QList<QVariant> { "g", group + "/A.png" }));
    // One delete removes one of the two A.png entries, while the picture file itself goes at once.
    // The other entry stays in the list without a file behind it.
    QCOMPARE(imagesOf(file), (QStringList { "B.png", "A.png" }));
    QVERIFY(!QFileInfo::exists(group + "/A.png"));
}

void TestEmoticonWorker::copyIntoAnotherGroup()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("copy"));
    const QString source = root + "/src/P.png";
    QVERIFY(writeFile(source, pngBytes(4)));
    const QString name = md5Of(pngBytes(4)) + ".png";

    Job copy(root + "/src");
    // The job belongs to source group g, and the target group t is passed with its own folder and
    // group file.
    copy.worker->moveToGroup("t", root + "/target", source, root + "/target/UserDefine.xml");
    QVERIFY(copy.done());
    QCOMPARE(copy.copied.at(0), (QList<QVariant> { true, "g", source }));
    QCOMPARE(copy.addedNames(), QStringList { name });
    // The batch is addressed to the target group t, while the finished signal names the source
    // group g and has an empty text on success. Receivers have to read the group from the signal
    // they handle.
    QCOMPARE(copy.added.at(0).at(0).toString(), QStringLiteral("t"));
    QCOMPARE(copy.finished.at(0), (QList<QVariant> { QString(), "g" }));
    QCOMPARE(readFile(root + "/target/" + name), pngBytes(4));
    QList<NodeMap> entries;
    EmoticonGroupFile::readEntries(root + "/target/UserDefine.xml", &entries);
    QCOMPARE(entries, (QList<NodeMap> { { { "explain", "" }, { "image", name }, { "shortcut", "" },
                                         { "showimage", name } } }));
    QVERIFY(QFileInfo::exists(source)); // the manager removes it from the source group

    // Here the names stand for what the target already holds. The digest of the source matches, so
    // the copy is refused and the copied signal carries false with two empty strings.
    Job existing(root + "/src", 0, { name });
    existing.worker->moveToGroup("t", root + "/target", source, root + "/target/UserDefine.xml");
    QVERIFY(existing.done());
    QCOMPARE(existing.copied.at(0), (QList<QVariant> { false, QString(), QString() }));
    QCOMPARE(existing.finished.at(0),
             (QList<QVariant> { EmoticonTestKit::workerText("expressionExist"), "g" }));
    QVERIFY(existing.added.isEmpty());

    QVERIFY(writeFile(root + "/blocker", "a file"));
    // The parent of the target folder is a plain file, so the folder cannot be made. This ends
    // with both a false copied signal and a failure text.
    Job blocked(root + "/src");
    blocked.worker->moveToGroup("t", root + "/blocker/sub", source, root + "/blocker/sub/UserDefine.xml");
    QVERIFY(blocked.done());
    QCOMPARE(blocked.copied.at(0), (QList<QVariant> { false, QString(), QString() }));
    QCOMPARE(blocked.finished.at(0),
             (QList<QVariant> { EmoticonTestKit::workerText("failToAddExpression"), "g" }));

    // With a missing source only the false copied signal is sent and no finished signal, unlike
    // the two refusals above. Code waiting for the end of a copy must therefore rely on
    // signal_moveToGroupFinished.
    Job gone(root + "/src");
    gone.worker->moveToGroup("t", root + "/target", root + "/src/none.png", root + "/target/UserDefine.xml");
    QVERIFY(gone.done());
    QCOMPARE(gone.copied.at(0), (QList<QVariant> { false, QString(), QString() }));
    QVERIFY(gone.finished.isEmpty());
}

void TestEmoticonWorker::cloudJobs()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("cloud"));
    const QString folder = root + "/cloud";
    const QString file = folder + "/UserDefine.xml";
    const QList<GIFEMOTICON> first { timedRecord(folder + "/a.png", "t1", "r1"),
                                     timedRecord(folder + "/b.png", "t2", "r2") };

    // The jobs from here to the delete share one file and build on each other, so their order
    // matters: reset writes a and b, append adds c, update replaces r1, and delete leaves only c.
    Job reset(folder);
    reset.worker->resetCloudEmo(first, "v1");
    QVERIFY(reset.done());
    QCOMPARE(reset.version.at(0).at(0).toString(), QStringLiteral("v1"));
    QCOMPARE(readFile(file), cloudDocument({ { "a.png", "t1", "r1" }, { "b.png", "t2", "r2" } }));

    Job append(folder);
    append.worker->appendCloudEmo({ timedRecord(folder + "/c.png", "t3", "r3") }, "v2");
    QVERIFY(append.done());
    QCOMPARE(append.version.at(0).at(0).toString(), QStringLiteral("v2"));

    Job update(folder);
    // Entries are matched by request id, not by name. The old r1 entry is removed and its
    // replacement goes to the end, so a, b, c becomes b, c, a2.
    update.worker->updateCloudEmo({ timedRecord(folder + "/a2.png", "t9", "r1") }, "v3");
    QVERIFY(update.done());
    QCOMPARE(update.version.at(0).at(0).toString(), QStringLiteral("v3"));
    QCOMPARE(readFile(file), cloudDocument({ { "b.png", "t2", "r2" }, { "c.png", "t3", "r3" },
                                             { "a2.png", "t9", "r1" } }));

    Job drop(folder);
    // The ids are given in the reverse of their order in the file, which must make no difference.
    drop.worker->deleteCloudEmo({ "r2", "r1" }, "v4");
    QVERIFY(drop.done());
    QCOMPARE(drop.version.at(0).at(0).toString(), QStringLiteral("v4"));
    QCOMPARE(readFile(file), cloudDocument({ { "c.png", "t3", "r3" } }));

    const QString promotion = root + "/promption";
    Job promReset(promotion);
    // The promotion list uses the same document format but reports through its own version signal;
    // the cloud version signal must stay silent.
    promReset.worker->resetPromptionEmo({ timedRecord(promotion + "/r7.gif", "t7", "r7") }, "p1");
    QVERIFY(promReset.done());
    QVERIFY(promReset.version.isEmpty());
    QCOMPARE(promReset.promVersion.at(0).at(0).toString(), QStringLiteral("p1"));
    QCOMPARE(readFile(promotion + "/UserDefine.xml"), cloudDocument({ { "r7.gif", "t7", "r7" } }));

    // A reset replaces whatever the file held, root included.
    QVERIFY(writeFile(file, "<?xml version=\"1.0\"?><emoticons><emoticon/></emoticons>"));
    Job again(folder);
    again.worker->resetCloudEmo({ timedRecord(folder + "/d.png", "t4", "r4") }, "v5");
    QVERIFY(again.done());
    QCOMPARE(readFile(file), cloudDocument({ { "d.png", "t4", "r4" } }));
}

void TestEmoticonWorker::emptyResetLeavesTheFile()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("cloud-empty"));
    const QString file = root + "/UserDefine.xml";
    const QByteArray content = cloudDocument({ { "a.png", "t1", "r1" } });
    QVERIFY(writeFile(file, content));
    Job reset(root);
    reset.worker->resetCloudEmo({}, "v1");
    QVERIFY(reset.done());
    Job append(root);
    append.worker->appendCloudEmo({}, "v2");
    QVERIFY(append.done());
    Job promotion(root);
    promotion.worker->resetPromptionEmo({}, "p1");
    QVERIFY(promotion.done());
    // For an empty list these three jobs report no version at all, so a receiver does not record a
    // version whose entries were never written.
    QVERIFY(reset.version.isEmpty() && append.version.isEmpty() && promotion.promVersion.isEmpty());
    QCOMPARE(readFile(file), content);

    // Deleting nothing is different: the version is still reported although the file keeps its
    // content.
    Job drop(root);
    drop.worker->deleteCloudEmo({}, "v3");
    QVERIFY(drop.done());
    QCOMPARE(drop.version.size(), 1);
    QCOMPARE(readFile(file), content);
}

// Replacing many entries of a long cloud list reads and writes the file
// once, not twice per entry (which takes minutes at this size).
void TestEmoticonWorker::largeCloudUpdateReadsTheFileOnce()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("cloud-large"));
    const QString folder = root + "/cloud";
    const int listed = 5000;
    const int replaced = 1000;
    QList<NodeMap> nodes;
    for (int i = 0; i < listed; ++i) {
        const QString id = QString::number(i);
        nodes.append({ { "imagename", id + ".png" }, { "imagetime", "t" }, { "requestId", id } });
    }
    QVERIFY(EmoticonGroupFile::writeNodeList(folder + "/UserDefine.xml", "emoticon", nodes));
    QList<GIFEMOTICON> updates;
    for (int i = 0; i < replaced; ++i) {
        // Every fifth id is replaced: 0, 5, 10 and so on up to 4995, which makes 1000 of the 5000.
        const QString id = QString::number(i * 5);
        updates.append(timedRecord(folder + "/new" + id + ".png", "u", id));
    }
    Job job(folder);
    QElapsedTimer elapsed;
    elapsed.start();
    job.worker->updateCloudEmo(updates, "v9");
    // The 60-second limit in done() also serves as the time limit of this test.
    QVERIFY(job.done());
    QCOMPARE(job.version.size(), 1);
    QList<NodeMap> entries;
    QCOMPARE(EmoticonGroupFile::readEntries(folder + "/UserDefine.xml", &entries),
             EmoticonGroupFile::ReadOk);
    QCOMPARE(entries.size(), listed);
    // Entry 0 was replaced and moved to the end, so id 1 is now first. The 4000 untouched entries
    // fill indexes 0 to 3999, and the replacements follow from index 4000 in the order they were
    // given, new0 to new4995.
    QCOMPARE(entries.at(0).value("requestId"), QStringLiteral("1"));
    QCOMPARE(entries.at(listed - replaced).value("imagename"), QStringLiteral("new0.png"));
    QCOMPARE(entries.last().value("imagename"), QStringLiteral("new4995.png"));
    qInfo() << "updated" << replaced << "of" << listed << "entries in" << elapsed.elapsed() << "ms";
}

void TestEmoticonWorker::addsOnOneFileKeepBoth()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("together"));
    QStringList left, right;
    // Even numbers go left and odd ones right, 20 pictures each and all different, so no picture
    // counts as a duplicate.
    for (int i = 0; i < 40; ++i)
        (i % 2 ? right : left).append(picture(root + "/src", 100 + i));
    Job first(root + "/group");
    Job second(root + "/group");
    // Both jobs are started before either is waited for, so they can overlap on the same group
    // file. If one wrote back a list it had read before the other's write, entries would be lost
    // and the count would fall below 40.
    first.worker->addEmo(left);
    second.worker->addEmo(right);
    QVERIFY(first.done());
    QVERIFY(second.done());
    QStringList images = imagesOf(first.file);
    QCOMPARE(images.size(), 40);
    QStringList expected = first.addedNames() + second.addedNames();
    // How the two jobs interleave is not fixed, so both lists are sorted and only their contents
    // are compared.
    images.sort();
    expected.sort();
    QCOMPARE(images, expected);
}

void TestEmoticonWorker::exportDialogProgress()
{
    // The dialog deletes itself on close, so a guarded pointer is needed to see it disappear.
    QPointer<ImageExportDialog> dialog(new ImageExportDialog);
    dialog->show();
    QCOMPARE(dialog->objectName(), QStringLiteral("ImageExportDialog"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(dialog->width(), 340);
    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    QList<int> shown;
    // The timer slot is called by hand, and no event loop runs between the calls, so a running
    // timer cannot add ticks of its own.
    for (int tick = 0; tick < 12; ++tick) {
        dialog->slot_timeOut();
        shown.append(bar->value());
    }
    // The first tick still shows 0 and each later one adds 10 up to 90. The next step shows 99
    // instead of 100, and the bar then stays there however many ticks follow.
    QCOMPARE(shown, (QList<int> { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 99 }));
    for (const char *name : { "backWidget", "titleWidget", "macMinMaxWidget", "label", "btnClose", "label_2" })
        QVERIFY2(dialog->findChild<QWidget *>(QString::fromLatin1(name)), name);
    dialog->slot_imageExportFinished();
    QTRY_VERIFY(dialog.isNull());
}

void TestEmoticonWorker::exportDialogClosedByHand()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("closed"));
    const QString group = root + "/group";
    QVERIFY(writeFile(group + "/A.png", pngBytes(1)));
    QVERIFY(EmoticonGroupFile::createXmlFile(group + "/UserDefine.xml", "emoticons"));
    QVERIFY(EmoticonGroupFile::appendNode(group + "/UserDefine.xml", "emoticon", { { "image", "A.png" } }));
    // Hold the group file so the job cannot end before the window is closed.
    Job job(group);
    QPointer<ImageExportDialog> dialog;
    {
        // The lock must be the one for the very path the job uses, which is the same string as
        // job.file. imageExport() has to return without waiting for it, because this thread holds
        // it.
        QMutexLocker hold(GroupFileLocks::lockFor(group + "/UserDefine.xml"));
        job.worker->imageExport(root + "/out.zip");
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<ImageExportDialog *>(widget))
                dialog = found;
        }
        QVERIFY(dialog);
        // The scope ends right after this, which releases the lock. It must be free before done()
        // is called, or the worker could not finish and the wait would run to its limit.
        dialog->close();
    }
    QTRY_VERIFY(dialog.isNull());
    QVERIFY(job.done());
    // Closing the window does not cancel the job: it still reports its end, and the zip is
    // written.
    QCOMPARE(job.exported.size(), 1);
    QVERIFY(QFileInfo::exists(root + "/out.zip"));
}

// QApplication is required because the export tests create widgets. The moc file is included below
// since a class with Q_OBJECT is defined in this source file and not in a header.
TOVANE_TEST_MAIN(TestEmoticonWorker, QApplication)
#include "tst_emoticon_worker.moc"
