/*
 * Drives the one emoticon manager through creating, renaming, filling, merging, emptying and
 * deleting groups, and checks that the group list on disk, the group folders and the context's
 * lists agree. Work on whole groups is finished on return, except a merge that has pictures to
 * copy; adding, deleting or moving single pictures and exporting end with a signal, so tests wait
 * on spies. The test functions share one environment and build on groups left by earlier ones. Two
 * cases run in child processes, one under a file-size limit and one to read the stored group list
 * with a new manager.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticongroupfile.h"
#include "custom/emoticongrouplist.h"
#include "emoticontestkit.h"
#include "filesizelimit.h"
#include "testmain.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>


using EmoticonTestKit::pngBytes;
using EmoticonTestKit::writeFile;

namespace {

// Set as the manager's owner key; the deletion and tip signals checked below carry it as their
// first argument.
const QString kOwner = QStringLiteral("chat@tovane.test");

// The name under which the manager stores a picture: the upper-case hex MD5 of its bytes plus
// .png. The same seed therefore gives the same name in whichever group it lands.
QString md5Name(int seed)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(pngBytes(seed), QCryptographicHash::Md5).toHex().toUpper())
        + QStringLiteral(".png");
}

// Tests read this INI file directly, so that a change held only in the manager's memory does not
// pass as stored.
QString groupListFile()
{
    return CEmoticonManager::instance()->userFolder() + QStringLiteral("/UserAddGroup.ini");
}

// Keeps the order of the records, which the move-to-front checks rely on, and drops the folder
// part, which depends on when the group was created.
QStringList imageNames(const QString &group)
{
    QStringList names;
    for (const GIFEMOTICON &record : CEmoticonManager::getEmoticonByGroup(group))
        names.append(QFileInfo(record.imagePath).fileName());
    return names;
}

// Pictures with the given seeds, in a source folder of their own.
QStringList sources(const QString &tag, const QList<int> &seeds)
{
    QStringList paths;
    const QString dir = TestSupport::makeCaseDir(tag);
    for (int seed : seeds) {
        // Named after the seed, so seed 11 gives s11.png; the stored copy gets its name from the
        // content instead.
        const QString path = dir + QStringLiteral("/s%1.png").arg(seed);
        writeFile(path, pngBytes(seed));
        paths.append(path);
    }
    return paths;
}

// Adds pictures to a group through the manager and waits for that add's end.
bool addPictures(const QString &group, const QStringList &files)
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    // Attached before the worker starts, so that a quick finish cannot be missed.
    QSignalSpy finished(manager, &CEmoticonManager::signal_addEmoticonFinished);
    // The files and the group are state of the manager that the worker takes up, so both must be
    // set before startWorker. Job 0 adds pictures.
    manager->setAddFileList(files);
    manager->setCurrentGroup(group);
    manager->startWorker(0);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        // The signal's second argument is the group. An end reported for some other group is
        // passed over and the wait goes on.
        for (const QList<QVariant> &arguments : qAsConst(finished)) {
            if (arguments.at(1).toString() == group)
                return true;
        }
        // Returns at the next signal or after 100 ms. The whole list is then scanned again, so a
        // signal that came between two waits still counts.
        finished.wait(100);
    }
    return false;
}

// A PNG of noise, some tens of kilobytes.
QByteArray noisyPngBytes()
{
    QImage image(96, 96, QImage::Format_RGB32);
    // A constant seed gives the same picture on each run. Noise hardly compresses, so the 96 x 96
    // x 3 = 27648 bytes of colour stay far above the 4096-byte limit. The OR sets the top byte
    // that Format_RGB32 expects to be 0xff.
    QRandomGenerator noise(148);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate() | 0xff000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A picture moved to another group under a file-size limit of 4 KiB: the
// picture larger than that ("picture"), or the target's group file
// ("group file"). Prints what is left as key=value lines.
TOVANE_CHILD_CASE(moveUnderAFileSizeLimit)
{
    // Only the word picture is compared; whatever else is passed selects the group-file variant.
    const bool pictureTooLarge = args.value(0) == QLatin1String("picture");
    // Each variant has its own user id, so neither finds the groups of the other.
    EmoticonTestKit::Environment environment(pictureTooLarge ? QStringLiteral("u1481")
                                                             : QStringLiteral("u1482"));
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->setOwnerKey(kOwner);
    manager->createGroup(QStringLiteral("from"));
    manager->createGroup(QStringLiteral("to"));
    const QByteArray bytes = pictureTooLarge ? noisyPngBytes() : pngBytes(148);
    const QString picked = TestSupport::makeCaseDir(QStringLiteral("limited")) + "/picked.png";
    // The picture is added before the limit applies, so even the large one arrives whole in its
    // group. The codes 10 to 13 tell the parent which step of the setup failed.
    if (!writeFile(picked, bytes) || !addPictures("from", { picked }))
        return 10;
    const QString name
        = QString::fromLatin1(
              QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper())
        + QStringLiteral(".png");
    const QString source = manager->getGroupDir("from") + "/" + name;
    const QString targetFile = manager->getGroupXmlPath("to");
    if (!pictureTooLarge) {
        // A group file past the limit already: the move cannot add to it.
        QList<EmoticonGroupFile::NodeMap> entries;
        // Sixty entries for pictures that need not exist, there only to make the group file long.
        // The size check below confirms that it has passed 4096 bytes.
        for (int i = 0; i < 60; ++i)
            entries.append({ { "explain", "" },
                             { "image", QStringLiteral("P%1.png").arg(i) },
                             { "shortcut", "" },
                             { "showimage", "" } });
        if (!EmoticonGroupFile::createXmlFile(targetFile, QStringLiteral("emoticons"))
            || !EmoticonGroupFile::appendNodeList(targetFile, QStringLiteral("emoticon"), entries)
            || QFileInfo(targetFile).size() <= 4096)
            return 11;
    }
    // Without the source in place, or with a picture that fits the limit, the move would not meet
    // the failure under test.
    if (!QFileInfo::exists(source) || (pictureTooLarge && bytes.size() <= 4096))
        return 12;

    // This signal carries the outcome as its first argument, and a refused move sends false. A
    // move that works is recognised by signal_delemo instead, when the source picture is deleted.
    QSignalSpy failed(manager, &CEmoticonManager::signal_moveToOtherSuccess);
    QSignalSpy deleted(manager, &CEmoticonManager::signal_delemo);
    QSignalSpy tips(manager, &CEmoticonManager::signal_AddEmoTips);
    {
        // The object lives only for this block: it covers the move and the wait for its end, and
        // is destroyed before the report is written.
        FileSizeLimit limit(4096);
        if (!limit.isSet())
            return 13;
        manager->moveToGroup(QStringLiteral("from"), QStringLiteral("to"), source);
        // A failure ends with its tip, a move with the source's deletion.
        QElapsedTimer waited;
        waited.start();
        // Waiting on the tips also runs the event loop for the other spies, so a deletion is
        // noticed within 50 ms.
        while (tips.isEmpty() && deleted.isEmpty() && waited.elapsed() < 30000)
            tips.wait(50);
    }
    // Reads the group file from disk again, because the context's list alone would not show what
    // was really written.
    const auto listedIn = [&name](const QString &groupFile) {
        QList<EmoticonGroupFile::NodeMap> entries;
        EmoticonGroupFile::readEntries(groupFile, &entries);
        for (const EmoticonGroupFile::NodeMap &entry : qAsConst(entries))
            if (entry.value(QStringLiteral("image")) == name)
                return true;
        return false;
    };
    const QString target = manager->getGroupDir("to") + "/" + name;
    QTextStream out(stdout);
    // The two listing values are strict in opposite ways: the source counts as listed only if
    // context and file both have it, the target as soon as either does. So the expected 1 and 0
    // rule out a half-done move on both sides.
    out << "source=" << QFileInfo::exists(source) << '\n'
        << "sourceListed="
        << (imageNames("from").contains(name) && listedIn(manager->getGroupXmlPath("from"))) << '\n'
        << "target=" << QFileInfo::exists(target) << '\n'
        << "targetListed=" << (imageNames("to").contains(name) || listedIn(targetFile)) << '\n'
        << "failure=" << (failed.size() == 1 && !failed.at(0).at(0).toBool() && deleted.isEmpty())
        << '\n'
        << "tip=" << (tips.isEmpty() ? QString() : tips.at(0).at(2).toString()) << '\n';
    return 0;
}

// A fresh manager in a fresh process reads the group list the parent wrote.
TOVANE_CHILD_CASE(freshManagerFindsRenamedGroup)
{
    // Built with the same defaults as the parent's environment. The arguments are the new name,
    // the old name and the folder; exit code 1 means the names are wrong, 2 the path.
    EmoticonTestKit::Environment environment;
    CEmoticonManager *manager = CEmoticonManager::instance();
    const QStringList groups = manager->getGroupList();
    if (!groups.contains(args.value(0)) || groups.contains(args.value(1)))
        return 1;
    const QString expected = manager->userFolder() + QLatin1Char('/') + args.value(2)
        + QStringLiteral("/UserDefine.xml");
    return manager->getGroupXmlPath(args.value(0)) == expected ? 0 : 2;
}

// Qt Test runs the slots in the order declared here, and that order matters: mergeGroup creates
// the target group that later tests use, and groupXmlPath expects the folder made by createGroup.
// Moving a slot, or running one alone, can break these links.
class TestEmoticonManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createGroup();
    void renameKeepsFolderAndPictures();
    void deleteGroup();
    void deleteGroupWithoutFolder();
    void mergeGroup();
    void mergeGroupWithoutFolder();
    void busyRefusesDeletesAndMoves();
    void deletedPictureCanBeAddedAgain();
    void moveToFrontAndToAnotherGroup();
    void moveThatCannotBeWrittenKeepsTheSource_data();
    void moveThatCannotBeWrittenKeepsTheSource();
    void deleteAllEmoticon();
    void recordsByIndex();
    void failedExportTips();
    void groupXmlPath_data();
    void groupXmlPath();

private:
    // Created once for the whole run, so groups pile up on disk and in the context; a new test
    // needs group names of its own.
    std::unique_ptr<EmoticonTestKit::Environment> m_env;
};

void TestEmoticonManager::initTestCase()
{
    m_env = std::make_unique<EmoticonTestKit::Environment>();
    CEmoticonManager::instance()->setOwnerKey(kOwner);
}

void TestEmoticonManager::cleanupTestCase()
{
    // createGroup already switches back to the system clock; repeating it here makes sure that no
    // preset time outlasts the tests.
    DisplayClock::useSystemTime();
}

void TestEmoticonManager::createGroup()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    // With the clock held still the folder names can be predicted, and both groups get the same
    // time stamp, which forces a name clash.
    DisplayClock::setFixedNow(QDateTime(QDate(2024, 5, 3), QTime(10, 15, 7, 42)));
    manager->createGroup(QStringLiteral("first"));
    manager->createGroup(QStringLiteral("second"));
    DisplayClock::useSystemTime();

    const EmoticonGroupList stored = EmoticonGroupList::read(groupListFile());
    QVERIFY(stored.order.endsWith(QStringLiteral("second")));
    // The stamp is year, month, day, hour, minute and milliseconds without the seconds: 24 05 03
    // 10 15 042, with the 7 seconds left out. The second group meets a taken name and gets _2.
    QCOMPARE(stored.folders.value("first"), QStringLiteral("UserAdd2405031015042"));
    QCOMPARE(stored.folders.value("second"), QStringLiteral("UserAdd2405031015042_2"));
    QCOMPARE(manager->getGroupDir("second"), manager->userFolder() + "/UserAdd2405031015042_2");
    // A new group's entry in the map is one empty string, not an empty list, so a size of 1 there
    // does not prove that the group has a picture.
    QCOMPARE(m_env->context()->getEmoticonGroupMap().value("first"), QStringList { QString() });
    QVERIFY(m_env->context()->getEmoticonList().contains("first"));
    QVERIFY(manager->getEmoticonByGroup("first").isEmpty());
}

void TestEmoticonManager::renameKeepsFolderAndPictures()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("old name"));
    // Noted before the rename, since only the display name changes and the new name has to lead to
    // this same folder.
    const QString folder = QFileInfo(manager->getGroupDir("old name")).fileName();
    QVERIFY(addPictures("old name", sources("rename", { 1, 2 })));
    manager->renameGroup(QStringLiteral("old name"), QStringLiteral("new name"));
    QVERIFY(!manager->getGroupList().contains("old name"));
    QVERIFY(manager->getGroupList().contains("new name"));
    QCOMPARE(QFileInfo(manager->getGroupDir("new name")).fileName(), folder);
    QCOMPARE(imageNames("new name"), (QStringList { md5Name(1), md5Name(2) }));
    QVERIFY(!m_env->context()->getEmoticonList().contains("old name"));
    QVERIFY(QFileInfo::exists(manager->getGroupDir("new name") + "/" + md5Name(1)));

    // A new process has only the files to go by, so this shows that the rename reached the disk
    // and not just this manager's memory.
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("freshManagerFindsRenamedGroup"), { "new name", "old name", folder });
    QCOMPARE(child.exitCode, 0);
}

void TestEmoticonManager::deleteGroup()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("doomed"));
    QVERIFY(addPictures("doomed", sources("doomed", { 3, 4 })));
    // Asked for before the deletion, as the name leads to no folder of its own afterwards.
    const QString dir = manager->getGroupDir("doomed");
    QVERIFY(QFileInfo::exists(dir + "/" + md5Name(3)));
    QSignalSpy done(manager, &CEmoticonManager::signal_delEmoGroupFinished);
    manager->deleteGroup(QStringLiteral("doomed"));
    // The signal is there as soon as the call returns, so no wait is needed.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toString(), kOwner);
    QVERIFY(!QFileInfo::exists(dir));
    QVERIFY(!manager->getGroupList().contains("doomed"));
    QVERIFY(!m_env->context()->getEmoticonList().contains("doomed"));
    QVERIFY(!EmoticonGroupList::read(groupListFile()).folders.contains("doomed"));
    QVERIFY(QFileInfo::exists(manager->userFolder()));
}

void TestEmoticonManager::deleteGroupWithoutFolder()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    // If the absent folder name were taken as empty, the folder to delete would be the user folder
    // itself. The sentinel lies there to show that nothing of the kind happens.
    const QString sentinel = manager->userFolder() + "/sentinel.png";
    QVERIFY(writeFile(sentinel, pngBytes(9)));
    // Adds only the name to the list, so the group exists without a folder entry.
    manager->saveGroupList(manager->getGroupList() << QStringLiteral("folderless"));
    QSignalSpy done(manager, &CEmoticonManager::signal_delEmoGroupFinished);
    manager->deleteGroup(QStringLiteral("folderless"));
    QCOMPARE(done.size(), 1);
    QVERIFY(QFileInfo::exists(sentinel));
    QVERIFY(!manager->getGroupList().contains("folderless"));
}

void TestEmoticonManager::mergeGroup()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("source"));
    manager->createGroup(QStringLiteral("target"));
    QVERIFY(addPictures("source", sources("merge", { 11, 12, 13 })));
    const QString sourceDir = manager->getGroupDir("source");
    QSignalSpy added(manager, &CEmoticonManager::signal_addemo);
    QSignalSpy groupDone(manager, &CEmoticonManager::signal_delEmoGroupFinished);
    QList<bool> folderAtAddEnd;
    // As the context object of the connection, probe ends it when the test returns. It is declared
    // after the list and so destroyed before it, which means the lambda cannot run once the list
    // is gone.
    QObject probe;
    connect(manager, &CEmoticonManager::signal_addEmoticonFinished, &probe,
            [&] { folderAtAddEnd.append(QFileInfo::exists(sourceDir)); });
    // The order is the point: the source folder has to stay until the pictures are copied and may
    // go only then. The lambda notes whether it still exists when the add ends.
    manager->mergeGroup(QStringLiteral("source"), QStringLiteral("target"));
    QVERIFY(manager->isBusy());
    QVERIFY(QFileInfo::exists(sourceDir));
    // The group's deletion is the last step of a merge, so waiting for it covers the copying too.
    QVERIFY(groupDone.wait(30000));
    QCOMPARE(folderAtAddEnd, QList<bool> { true });
    QVERIFY(!QFileInfo::exists(sourceDir));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(1).toString(), QStringLiteral("target"));
    // One signal for the whole merge, with the number of pictures as its fourth argument, and not
    // one signal per picture.
    QCOMPARE(added.at(0).at(3).toInt(), 3);
    QStringList merged = imageNames("target");
    // Sorted on both sides, so the test does not depend on the order in which the merge adds the
    // pictures.
    merged.sort();
    QStringList expected { md5Name(11), md5Name(12), md5Name(13) };
    expected.sort();
    QCOMPARE(merged, expected);
    QVERIFY(!manager->getGroupList().contains("source"));
    QVERIFY(!EmoticonGroupList::read(groupListFile()).folders.contains("source"));
}

void TestEmoticonManager::mergeGroupWithoutFolder()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("never filled"));
    // With no pictures to copy, the merge is over when the call returns: the manager is idle and
    // the group has already left the stored list. The target group comes from mergeGroup.
    manager->mergeGroup(QStringLiteral("never filled"), QStringLiteral("target"));
    QVERIFY(!manager->isBusy());
    const EmoticonGroupList stored = EmoticonGroupList::read(groupListFile());
    QVERIFY(!stored.order.contains("never filled"));
    QVERIFY(!stored.folders.contains("never filled"));
}

void TestEmoticonManager::busyRefusesDeletesAndMoves()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("busy"));
    QVERIFY(addPictures("busy", sources("busy-first", { 21, 22 })));
    const QString first = manager->getGroupDir("busy") + "/" + md5Name(21);

    // Sixty pictures, seeds 200 to 259, keep the worker occupied while the calls below are made.
    // The seeds differ from 21 and 22, so none of them repeats a picture already in the group.
    QList<int> seeds;
    for (int i = 0; i < 60; ++i)
        seeds.append(200 + i);
    QSignalSpy finished(manager, &CEmoticonManager::signal_addEmoticonFinished);
    QSignalSpy deleted(manager, &CEmoticonManager::signal_delemo);
    QSignalSpy cleared(manager, &CEmoticonManager::signal_delAllEmo);
    manager->setAddFileList(sources("busy-many", seeds));
    manager->setCurrentGroup("busy");
    manager->startWorker(0);
    QVERIFY(manager->isBusy());
    // Four changes to the group that is being filled. Each must be dropped and not queued, because
    // the checks after the add expect no trace of them.
    manager->deleteEmoticon("busy", first);
    manager->moveEmoToFirst("busy", manager->getGroupDir("busy") + "/" + md5Name(22));
    manager->moveToGroup("busy", "target", first);
    manager->deleteAllEmoticon("busy");
    QVERIFY(finished.wait(30000));
    QVERIFY(!manager->isBusy());
    // Leaves time for a late signal from one of the refused calls before the spies are checked for
    // being empty.
    QTest::qWait(50);
    QVERIFY(deleted.isEmpty());
    QVERIFY(cleared.isEmpty());
    QVERIFY(QFileInfo::exists(first));
    // Picture 21 still comes first, so the request to move 22 to the front had no effect.
    QCOMPARE(imageNames("busy").first(), md5Name(21));

    // The same call that was refused before now works, which shows that only the running job stood
    // in its way.
    manager->deleteEmoticon("busy", first);
    QVERIFY(deleted.wait(30000));
    QCOMPARE(deleted.at(0).at(0).toString(), kOwner);
    QVERIFY(!QFileInfo::exists(first));
    // 2 pictures at the start, plus 60 added, minus 1 deleted, makes 61.
    QCOMPARE(imageNames("busy").size(), 61);
}

void TestEmoticonManager::deletedPictureCanBeAddedAgain()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("again"));
    const QStringList picture = sources("again", { 31 });
    QVERIFY(addPictures("again", picture));
    const QString path = manager->getGroupDir("again") + "/" + md5Name(31);
    QSignalSpy deleted(manager, &CEmoticonManager::signal_delemo);
    manager->deleteEmoticon("again", path);
    QVERIFY(deleted.wait(30000));
    // The name has to leave the group map as well; were it still there, adding the picture again
    // could be taken for a duplicate.
    QVERIFY(!m_env->context()->getEmoticonGroupMap().value("again").contains(md5Name(31)));
    QSignalSpy tips(manager, &CEmoticonManager::signal_AddEmoTips);
    QVERIFY(addPictures("again", picture));
    QCOMPARE(imageNames("again"), QStringList { md5Name(31) });
    QCOMPARE(tips.size(), 1);
    // The expected text goes through translate with the context CImageThread, so it is compared in
    // whatever language is loaded, with the count 1 put in.
    QCOMPARE(tips.at(0).at(2).toString(), QCoreApplication::translate("CImageThread", "emoAlreadyAdd").arg(1));
}

void TestEmoticonManager::moveToFrontAndToAnotherGroup()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("order"));
    manager->createGroup(QStringLiteral("elsewhere"));
    QVERIFY(addPictures("order", sources("order", { 41, 42, 43 })));
    const QString third = manager->getGroupDir("order") + "/" + md5Name(43);
    QSignalSpy moved(manager, &CEmoticonManager::signal_moveToFirst);
    manager->moveEmoToFirst("order", third);
    QVERIFY(moved.wait(30000));
    QCOMPARE(moved.at(0), (QList<QVariant> { "order", third }));
    // The moved picture leads and the others keep their order: 41, 42, 43 becomes 43, 41, 42.
    QCOMPARE(imageNames("order"), (QStringList { md5Name(43), md5Name(41), md5Name(42) }));

    QSignalSpy deleted(manager, &CEmoticonManager::signal_delemo);
    QSignalSpy failed(manager, &CEmoticonManager::signal_moveToOtherSuccess);
    manager->moveToGroup("order", "elsewhere", third);
    // Deleting the source is the last step of a successful move, so the target can be checked as
    // soon as this signal arrives.
    QVERIFY(deleted.wait(30000));
    QVERIFY(failed.isEmpty());
    QCOMPARE(imageNames("order"), (QStringList { md5Name(41), md5Name(42) }));
    QCOMPARE(imageNames("elsewhere"), QStringList { md5Name(43) });
    QVERIFY(!QFileInfo::exists(third));
    QVERIFY(QFileInfo::exists(manager->getGroupDir("elsewhere") + "/" + md5Name(43)));

    // Back again while the picture is already there: refused, reported once.
    QSignalSpy tips(manager, &CEmoticonManager::signal_AddEmoTips);
    manager->moveToGroup("elsewhere", "elsewhere", manager->getGroupDir("elsewhere") + "/" + md5Name(43));
    QVERIFY(failed.wait(30000));
    QCOMPARE(failed.at(0).at(0).toBool(), false);
    // The tip is a separate signal and may already have come during the wait above.
    // QSignalSpy::wait would then wait for another one, so the spy's content is polled instead.
    QTRY_VERIFY_WITH_TIMEOUT(!tips.isEmpty(), 30000);
    QCOMPARE(tips.at(0).at(2).toString(), QStringLiteral("expressionExist"));
}

// A move that cannot be written whole (a full disk: the picture's copy, or
// the target group file's write, fails) keeps the picture in its group,
// listed, leaves nothing in the target group and says it failed.
void TestEmoticonManager::moveThatCannotBeWrittenKeepsTheSource_data()
{
    // The value is handed to the child case as its argument and picks which of the two writes goes
    // past the limit.
    QTest::addColumn<QString>("tooLarge");
    QTest::newRow("the picture cannot be copied") << "picture";
    QTest::newRow("the group file cannot be written") << "group file";
}

void TestEmoticonManager::moveThatCannotBeWrittenKeepsTheSource()
{
    QFETCH(QString, tooLarge);
    // Run as a child, so that the file-size limit does not touch the files this process writes.
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("moveUnderAFileSizeLimit"), { tooLarge });
    // On failure the end of the child's error output becomes the message, cut to the last 4000
    // bytes.
    QVERIFY2(child.exitCode == 0, child.standardError.right(4000).constData());
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QStringList left;
    // QMap walks its keys in sorted order, so the joined line does not depend on the order in
    // which the child printed them. One comparison covers the whole state and shows all of it when
    // something differs.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        left.append(value.key() + QLatin1Char('=') + value.value());
    QCOMPARE(left.join(QLatin1Char(' ')),
             QStringLiteral("failure=1 source=1 sourceListed=1 target=0 targetListed=0 "
                            "tip=failToAddExpression"));
}

void TestEmoticonManager::deleteAllEmoticon()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("emptied"));
    QVERIFY(addPictures("emptied", sources("emptied", { 51, 52 })));
    const QString dir = manager->getGroupDir("emptied");
    QSignalSpy cleared(manager, &CEmoticonManager::signal_delAllEmo);
    manager->deleteAllEmoticon("emptied");
    // Emptying a group is done when the call returns, unlike deleting a single picture.
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(cleared.at(0).at(0).toString(), kOwner);
    // No file at all remains, so the group's own UserDefine.xml is removed along with the
    // pictures, while the group stays in the list.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList());
    QVERIFY(manager->getEmoticonByGroup("emptied").isEmpty());
    QVERIFY(m_env->context()->getEmoticonGroupMap().value("emptied").isEmpty());
    QVERIFY(manager->getGroupList().contains("emptied"));

    // A name that is no group leaves the default group's file alone.
    const QString defaultFile = manager->userFolder() + "/UserDefine.xml";
    QVERIFY(EmoticonGroupFile::createXmlFile(defaultFile, "emoticons"));
    // Names without a folder can resolve to the default group's file, as the classic and emoji
    // rows of groupXmlPath_data show. An unchecked name could thus delete that file.
    manager->deleteAllEmoticon("no such group");
    QVERIFY(QFileInfo::exists(defaultFile));
}

void TestEmoticonManager::recordsByIndex()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("indexed"));
    QVERIFY(addPictures("indexed", sources("indexed", { 61, 62 })));
    QCOMPARE(QFileInfo(CEmoticonManager::getEmoDataByIndex("indexed", 1).imagePath).fileName(), md5Name(62));
    // Indexes count from zero, so with two pictures -1 and 2 lie just outside either end. Both
    // give an empty record.
    for (int index : { -1, 2 }) {
        const GIFEMOTICON record = CEmoticonManager::getEmoDataByIndex("indexed", index);
        QVERIFY(record.imagePath.isEmpty() && record.shortcut.isEmpty() && record.explain.isEmpty());
    }
}

void TestEmoticonManager::failedExportTips()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("unexported"));
    QSignalSpy tips(manager, &CEmoticonManager::signal_AddEmoTips);
    manager->setExportPath(TestSupport::makeCaseDir("export") + "/out.zip");
    manager->setCurrentGroup("unexported");
    // Job 2 exports the current group to the path set above. The group has no pictures, and the
    // test expects the export to fail.
    manager->startWorker(2);
    QVERIFY(tips.wait(30000));
    // Waits a little longer so that a second tip for the same failure would be counted.
    QTest::qWait(50);
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.at(0), (QList<QVariant> { kOwner, "tip", "exportExpressFail" }));
}

void TestEmoticonManager::groupXmlPath_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("path");
    // Ends with a slash, so the file names below are appended directly. The sets lie under the
    // working directory, user groups under the user folder.
    const QString set = QDir::current().absoluteFilePath("Resources/Emotion/");
    // The built-in sets have one XML file per language, so the expected names follow the language
    // in use.
    const QString lang = CommonFun::getLanguage();
    const QString user = m_env->userFolder();
    QTest::newRow("lumex") << "lumexemotion" << set + "Emotcion_" + lang + ".xml";
    QTest::newRow("dragonball") << "dragonballemotion" << set + "dragonball/DragonBallEmotcion_" + lang + ".xml";
    QTest::newRow("default") << "default" << user + "/UserDefine.xml";
    QTest::newRow("mavro") << "mavroemotion" << set + "mavro/MavroEmotcion_" + lang + ".xml";
    QTest::newRow("lionarrive") << "lionarriveemotion" << set + "lionarrive/LionArriveEmotcion_" + lang + ".xml";
    QTest::newRow("pelemoji") << "pelemojiemotion" << set + "pelemoji/peloraEmojiEmotcion_" + lang + ".xml";
    QTest::newRow("cloud") << "cloudImg" << user + "/cloud/UserDefine.xml";
    QTest::newRow("promotion") << "prompImg" << user + "/promption/UserDefine.xml";
    // This set and the emoji set below get no file of their own here; their names lead to the
    // default group's file.
    QTest::newRow("classic") << "classicemotion" << user + "/UserDefine.xml";
    QTest::newRow("emoji") << "emoji" << user + "/UserDefine.xml";
    // Relies on createGroup having made the group under its preset clock, which is where the
    // folder's number comes from.
    QTest::newRow("custom") << "first" << user + "/UserAdd2405031015042/UserDefine.xml";
}

void TestEmoticonManager::groupXmlPath()
{
    QFETCH(QString, group);
    QFETCH(QString, path);
    QCOMPARE(CEmoticonManager::instance()->getGroupXmlPath(group), path);
    // A group's folder is the one that holds its XML file, so a single expected path checks both
    // methods.
    QCOMPARE(CEmoticonManager::instance()->getGroupDir(group), QFileInfo(path).absolutePath());
}

TOVANE_TEST_MAIN(TestEmoticonManager, QApplication)
#include "tst_emoticon_manager.moc"
