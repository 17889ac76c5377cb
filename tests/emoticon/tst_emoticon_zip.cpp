/*
 * Checks two sides of emoticon archives: PackZip writing them from a folder or a file list, and
 * CImageThread importing them into a group folder. The packing tests set the pack's public fields,
 * call zipFolder() or zipFiles(), then reopen the result with QuaZip and compare entries, signals
 * and leftover files. The import tests build an archive, some with forged headers, hand it to
 * runImport() and compare the added names, the final message and the folder on disk. The tests
 * that touch files work in a case folder of their own, and share only the translator installed
 * before the first of them. One pack runs in a child process, where it meets a file-size limit.
 */
#include "custom/cimagethread.h"
#include "custom/emoticongroupfile.h"
#include "custom/packzip.h"
#include "custom/zipentryguard.h"
#include "emoticontestkit.h"
#include "filesizelimit.h"
#include "picturebomb.h"
#include "childprocess.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextStream>
#include <QTranslator>
#include <QtEndian>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

using EmoticonTestKit::pngBytes;
using EmoticonTestKit::readFile;
using EmoticonTestKit::writeFile;

namespace {

// The same seed gives the same bytes on each run, and the content hardly compresses. The generator
// fills whole 32-bit words, so size has to be a multiple of 4: 16 bytes are four words.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Lists the names in archive order. A file that can't be opened gives a marker entry instead of an
// empty list, so a broken archive can't be mistaken for one without entries.
QStringList entryNames(const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip))
        return { QStringLiteral("<unreadable>") };
    return zip.getFileNameList();
}

// A missing entry and an empty one both come back as an empty array, so callers compare with
// content that isn't empty.
QByteArray entryBytes(const QString &zipPath, const QString &name)
{
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Rewrites a 32-bit field of the named entry in its local header and in the
// central directory (offsets from each header's start).
void patchEntry(QByteArray &zip, const QByteArray &name, int localOffset, int centralOffset,
                quint32 value)
{
    // The value is written over the old one in place. The archive keeps its length, so the offsets
    // stored in its directory stay valid.
    auto patchAt = [&](int header, int nameLengthAt, int nameAt, int fieldAt) {
        const int length = qFromLittleEndian<quint16>(zip.constData() + header + nameLengthAt);
        // The signature bytes can also turn up by chance inside packed data, and other entries
        // have headers too. Comparing the name leaves those untouched.
        if (zip.mid(header + nameAt, length) != name)
            return;
        qToLittleEndian<quint32>(value, zip.data() + header + fieldAt);
    };
    // A local header keeps its name length at byte 26 and the name from byte 30; a central
    // directory record keeps them at 28 and 46. Both copies get the same value, so the two headers
    // agree with each other and only the content contradicts them.
    for (int at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        patchAt(at, 26, 30, localOffset);
    for (int at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        patchAt(at, 28, 46, centralOffset);
}

// What an import reported: the closing message and the stored file names in the order they were
// announced. Empty tips mean the import didn't finish in time.
struct ImportResult
{
    QString tips;
    QStringList added;
};

// Runs one import to its end and gathers its signals. The group file is UserDefine.xml inside
// groupFolder, the same folder the pictures go to.
ImportResult runImport(const QString &zipPath, const QString &groupFolder)
{
    auto *worker = new CImageThread;
    worker->setParam(QStringLiteral("g"), groupFolder + QStringLiteral("/UserDefine.xml"), groupFolder, 0,
                     {});
    // Both spies have to listen before importEmo() starts, or an early batch would be missed.
    QSignalSpy finished(worker, &CImageThread::signal_addEmoFinished);
    QSignalSpy batches(worker, &CImageThread::signal_addEmoticon);
    worker->importEmo(zipPath, groupFolder + QLatin1Char('/'));
    ImportResult result;
    // wait() runs an event loop and returns true only for a signal that arrives while it waits.
    // After 60 seconds the result goes back empty, which fails the callers' comparisons.
    if (!finished.wait(60000))
        return result;
    result.tips = finished.at(0).at(0).toString();
    // The pictures may come in several batches, each with its records as the second argument. Only
    // the file name is kept, because the tests compare names within a known folder.
    for (const QList<QVariant> &batch : qAsConst(batches)) {
        for (const GIFEMOTICON &record : batch.at(1).value<QList<GIFEMOTICON>>())
            result.added.append(QFileInfo(record.imagePath).fileName());
    }
    return result;
}

// Where the archive's central directory starts, from its end record.
qint64 centralDirectoryOffset(const QByteArray &zip)
{
    // The end record stands last in the archive, so the search runs backwards. Its fixed part is
    // 22 bytes long; anything shorter is cut off and gives -1.
    const int end = zip.lastIndexOf("PK\x05\x06");
    if (end < 0 || zip.size() < end + 22)
        return -1;
    // The directory's offset is the 32-bit little-endian field at byte 16 of the end record.
    return qFromLittleEndian<quint32>(zip.constData() + end + 16);
}

} // namespace

// Packs the files named on the command line twice: freely, to learn where the
// central directory starts, then under a file-size limit that every entry
// fits in but not that directory, so that closing the archive fails. Prints
// what the second pack reported as key=value lines.
TOVANE_CHILD_CASE(packWhoseCloseFails)
{
    // The first argument is the case folder, the rest are the files to pack. Exit codes 10 to 13
    // each mark a different step of the preparation that failed, apart from the outcome of the
    // pack itself.
    const QString root = args.value(0);
    const QStringList files = args.mid(1);
    qint64 limit = -1;
    {
        // This pack has its own block, so it is gone before the current folder is noted below.
        PackZip measure;
        measure.m_destination = root + "/measure.zip";
        measure.m_fileList = files;
        if (!measure.zipFiles())
            return 10;
        limit = centralDirectoryOffset(readFile(root + "/measure.zip"));
        if (limit <= 0)
            return 11;
    }
    const QString before = QDir::currentPath();
    PackZip pack;
    pack.m_destination = root + "/pack.zip";
    pack.m_fileList = files;
    QSignalSpy errors(&pack, &PackZip::ZipError);
    QSignalSpy ends(&pack, &PackZip::ZipEnd);
    QSignalSpy statuses(&pack, &PackZip::Status);
    if (!QDir::setCurrent(root)) // the pack sets back the folder it started in
        return 13;
    bool packed = false;
    {
        // The entries take up bytes 0 to limit - 1, so a limit equal to the directory's offset
        // lets them all through and stops at the directory's first byte. This holds because both
        // packs get the same files in the same order. The limit object's scope covers only the
        // second pack.
        const FileSizeLimit limited { rlim_t(limit) };
        if (!limited.isSet())
            return 12;
        packed = pack.zipFiles();
    }
    // The pack was created in this folder and then moved away from it. It still exists here, so
    // the folder can only match if the failing zipFiles() call went back by itself.
    const bool folderKept = QDir::currentPath() == before;
    QTextStream out(stdout);
    // Booleans print as 0 or 1. "hundred" counts how often progress 100 was signalled, and
    // "brokenLeft" tells whether a file stands at the destination.
    out << "packed=" << packed << '\n'
        << "errors=" << errors.size() << '\n'
        << "ends=" << ends.size() << '\n'
        << "hundred=" << statuses.count({ QVariant(100) }) << '\n'
        << "folderKept=" << folderKept << '\n'
        << "brokenLeft=" << QFileInfo::exists(pack.m_destination) << '\n';
    // A failed pack is the expected outcome and also exits with 0; the parent judges it by the
    // printed lines.
    return 0;
}

// Qt Test calls the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the one it is named after.
class TestEmoticonZip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void packsAFolder();
    void folderWalkStaysInTheFolder_data();
    void folderWalkStaysInTheFolder();
    void packsAFileList();
    void destinationWithoutSlash();
    void refusesBadInput();
    void failedCloseIsAFailure();
    void sizeTexts_data();
    void sizeTexts();
    void importTrustsNothingDeclared();
    void importSkipsOtherFiles();
    void importRefusesPictureBombs();
    void importDecodesWithinItsBudget();
    void importTellsOfEntriesPastTheBound();

private:
    // Qt keeps only a pointer to an installed translator, so it has to be a member that outlives
    // the tests and is removed before it is destroyed.
    QTranslator m_catalogue;
};

// A failed check here makes Qt Test skip all the test slots, so no message is compared without its
// catalogue.
void TestEmoticonZip::initTestCase()
{
    QVERIFY(m_catalogue.load(TestSupport::resourcesDir() + QStringLiteral("/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&m_catalogue);
}

void TestEmoticonZip::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_catalogue);
}

// The archive is named after the last folder of the source path, so "/a/b/" becomes "b.zip". Entry
// names are relative to that folder, and the b.zip already lying in it must not be packed.
void TestEmoticonZip::packsAFolder()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("folder"));
    QVERIFY(writeFile(root + "/a/b/x/y.png", pngBytes(1)));
    QVERIFY(writeFile(root + "/a/b/z.png", pngBytes(2)));
    QVERIFY(writeFile(root + "/a/b/b.zip", "an earlier pack"));
    QVERIFY(QDir().mkpath(root + "/out"));
    PackZip pack;
    pack.m_sourceFolder = root + "/a/b/";
    pack.m_destination = root + "/out/";
    QSignalSpy ended(&pack, &PackZip::ZipEnd);
    QVERIFY(pack.zipFolder());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), root + "/out/b.zip");
    // Sorted so that the check doesn't depend on the order in which the walk meets files and
    // folders.
    QStringList names = entryNames(root + "/out/b.zip");
    names.sort();
    QCOMPARE(names, (QStringList { "x/y.png", "z.png" }));
    QCOMPARE(entryBytes(root + "/out/b.zip", "x/y.png"), pngBytes(1));
}

// Links to folders are not followed (a loop would recurse without end, a
// link out would pack another folder), nor folders past the depth bound.
void TestEmoticonZip::folderWalkStaysInTheFolder_data()
{
    QTest::addColumn<QString>("link"); // under the packed folder
    QTest::addColumn<QString>("target"); // "@root" the case folder
    QTest::addColumn<int>("depth"); // of the folder chain beside
    QTest::addColumn<QStringList>("extra"); // entries besides "x/y.png", "z.png"

    const QString chain32 = QStringLiteral("d/").repeated(32);
    // A relative target counts from the folder that holds the link, so x/up leads back to the
    // packed folder.
    QTest::newRow("link to the parent") << "x/up"
                                        << ".." << 0 << QStringList();
    QTest::newRow("link to itself") << "self"
                                    << "." << 0 << QStringList();
    // If this link were followed, an entry "out/secret.png" would appear.
    QTest::newRow("link to an outside folder") << "out"
                                               << "@root/outside" << 0 << QStringList();
    // The case folder contains the packed folder, so following this link would both leave it and
    // loop.
    QTest::newRow("link to the case folder") << "x/root"
                                             << "@root" << 0 << QStringList();
    QTest::newRow("32 folders deep") << ""
                                     << "" << 32 << QStringList { chain32 + "f.png" };
    // One folder deeper and f.png is left out, yet the pack as a whole still has to succeed.
    QTest::newRow("33 folders deep") << ""
                                     << "" << 33 << QStringList();
}

void TestEmoticonZip::folderWalkStaysInTheFolder()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(int, depth);
    QFETCH(QStringList, extra);
    const QString root = TestSupport::makeCaseDir(QStringLiteral("walk"));
    const QString source = root + "/pack/";
    QVERIFY(writeFile(source + "x/y.png", pngBytes(1)));
    QVERIFY(writeFile(source + "z.png", pngBytes(2)));
    QVERIFY(writeFile(root + "/outside/secret.png", pngBytes(3)));
    QVERIFY(QDir().mkpath(root + "/out"));
    // Only "@root" is replaced. ".." and "." stay as they are, so those links are relative.
    if (!link.isEmpty())
        QVERIFY(QFile::link(QString(target).replace("@root", root), source + link));
    if (depth > 0)
        QVERIFY(writeFile(source + QStringLiteral("d/").repeated(depth) + "f.png", pngBytes(4)));
    PackZip pack;
    pack.m_sourceFolder = source;
    pack.m_destination = root + "/out/";
    QVERIFY(pack.zipFolder());
    QStringList names = entryNames(root + "/out/pack.zip");
    names.sort();
    QStringList expected = QStringList { "x/y.png", "z.png" } + extra;
    expected.sort();
    QCOMPARE(names, expected);
}

// The destination already holds a file that isn't a zip, and a successful pack has to replace it.
void TestEmoticonZip::packsAFileList()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("files"));
    QVERIFY(writeFile(root + "/g/1.png", pngBytes(3)));
    QVERIFY(writeFile(root + "/g/UserDefine.xml", "<emoticons/>"));
    QVERIFY(writeFile(root + "/out/pack.zip", "an older file, not a zip"));
    PackZip pack;
    pack.m_destination = root + "/out/pack.zip";
    pack.m_fileList = QStringList { root + "/g/1.png", root + "/g/UserDefine.xml" };
    // Both signals write to one list, which checks their order against each other: with two files
    // progress goes 0, 50, 100, and the path follows only after 100.
    QStringList order;
    connect(&pack, &PackZip::Status, this, [&](int percent) { order << QString::number(percent); });
    connect(&pack, &PackZip::ZipEnd, this, [&](const QString &path) { order << path; });
    QVERIFY(pack.zipFiles());
    QCOMPARE(order, (QStringList { "0", "50", "100", root + "/out/pack.zip" }));
    QCOMPARE(pack.m_zipName, QStringLiteral("pack.zip"));
    QCOMPARE(entryNames(root + "/out/pack.zip"), (QStringList { "1.png", "UserDefine.xml" }));
    QCOMPARE(entryBytes(root + "/out/pack.zip", "UserDefine.xml"), QByteArray("<emoticons/>"));
    QuaZip zip(root + "/out/pack.zip");
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QVERIFY(zip.goToFirstFile());
    QuaZipFileInfo64 info;
    QVERIFY(zip.getCurrentFileInfo(&info));
    // Method 8 is deflate, so the picture was compressed and not just stored.
    QCOMPARE(int(info.method), 8);
    // Only the date is compared, since the classic zip time field counts in steps of two seconds.
    QCOMPARE(info.dateTime.date(), QFileInfo(root + "/g/1.png").lastModified().date());
}

void TestEmoticonZip::destinationWithoutSlash()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("relative"));
    QVERIFY(writeFile(root + "/1.png", pngBytes(4)));
    const QString before = QDir::currentPath();
    // Has to come before the pack is created, because the pack goes back to the folder that was
    // current at its creation.
    QVERIFY(QDir::setCurrent(root));
    {
        PackZip pack;
        pack.m_destination = QStringLiteral("pack.zip");
        pack.m_fileList = QStringList { root + "/1.png" };
        QVERIFY(pack.zipFiles());
        QCOMPARE(pack.m_zipPath, QStringLiteral("pack.zip"));
        QCOMPARE(pack.m_zipName, QStringLiteral("pack.zip"));
        QVERIFY(QDir::setCurrent(before)); // the pack sets back its own folder
    }
    // The folder was changed to the earlier one inside the block, so finding root here shows that
    // destroying the pack restored its own folder.
    QCOMPARE(QDir::currentPath(), root);
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(entryNames(root + "/pack.zip"), QStringList { "1.png" });
}

void TestEmoticonZip::refusesBadInput()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("bad"));
    PackZip noSlash;
    // The source has no slash at its end, which zipFolder() must refuse with a single error
    // signal.
    noSlash.m_sourceFolder = root + "/a";
    noSlash.m_destination = root + "/";
    QSignalSpy errors(&noSlash, &PackZip::ZipError);
    QVERIFY(!noSlash.zipFolder());
    QCOMPARE(errors.size(), 1);

    // Each failed pack leaves the file that stood at its destination, and
    // nothing beside it.
    const QByteArray earlierPack("an earlier export");
    // A pack whose file list was never filled.
    PackZip empty;
    empty.m_destination = root + "/empty.zip";
    QVERIFY(writeFile(empty.m_destination, earlierPack));
    QSignalSpy emptyErrors(&empty, &PackZip::ZipError);
    QVERIFY(!empty.zipFiles());
    QCOMPARE(emptyErrors.size(), 1);
    QCOMPARE(readFile(empty.m_destination), earlierPack);

    PackZip gone;
    gone.m_destination = root + "/gone.zip";
    QVERIFY(writeFile(gone.m_destination, earlierPack));
    QVERIFY(writeFile(root + "/1.png", pngBytes(4)));
    // The first file exists and the second doesn't, so the pack fails with a valid entry ahead of
    // the bad one.
    gone.m_fileList = QStringList { root + "/1.png", root + "/no-such.png" };
    QSignalSpy goneErrors(&gone, &PackZip::ZipError);
    QSignalSpy goneEnds(&gone, &PackZip::ZipEnd);
    QVERIFY(!gone.zipFiles());
    QCOMPARE(goneErrors.size(), 1);
    QCOMPARE(goneEnds.size(), 0);
    QCOMPARE(readFile(gone.m_destination), earlierPack);
    // Hidden files are listed as well, so a temporary file with a leading dot would be noticed.
    QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList { "1.png", "empty.zip", "gone.zip" }));
}

// The disk fills while the central directory is written: the archive is
// broken, which the pack must not report as saved.
void TestEmoticonZip::failedCloseIsAFailure()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("close-fails"));
    // Enough entries for a central directory past the file's write buffer.
    QStringList args { root };
    // A directory record takes 46 bytes plus the name. "picture-0007.png" has 16 characters, so
    // 600 records come to at least 600 x 62 = 37200 bytes.
    for (int i = 0; i < 600; ++i) {
        const QString path = root + QStringLiteral("/pictures/picture-%1.png").arg(i, 4, 10, QLatin1Char('0'));
        QVERIFY(writeFile(path, randomBytes(16, quint32(i))));
        args.append(path);
    }
    // The pack runs in a child process because a file-size limit holds for a whole process and
    // would also hit this test's own writes.
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("packWhoseCloseFails"), args);
    QVERIFY2(child.exitCode == 0, child.standardError.right(4000).constData());
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QStringList reported;
    // QMap iterates in key order, so the joined text is alphabetical whatever order the child
    // printed in.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        reported.append(value.key() + QLatin1Char('=') + value.value());
    QCOMPARE(reported.join(QLatin1Char(' ')),
             QStringLiteral("brokenLeft=0 ends=0 errors=1 folderKept=1 hundred=0 packed=0"));
}

// The unit changes only above 1024 of the smaller one: 1048576 bytes are exactly 1024 KiB and stay
// "Kb", while 1049600 bytes are 1025 KiB and become "MB.1". 500 bytes round up to 1, and the last
// row is the largest int.
void TestEmoticonZip::sizeTexts_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Kb.0";
    QTest::newRow("500") << 500 << "Kb.1";
    QTest::newRow("1 MiB") << 1048576 << "Kb.1024";
    QTest::newRow("1 MiB + 1 KiB") << 1049600 << "MB.1";
    QTest::newRow("1 GiB") << 1073741824 << "MB.1024";
    QTest::newRow("2 GiB - 1") << 2147483647 << "GB.1+";
}

void TestEmoticonZip::sizeTexts()
{
    QFETCH(int, bytes);
    QFETCH(QString, text);
    QCOMPARE(PackZip::zipSizeText(bytes), text);
}

// One archive mixes a good picture with entries that each break a different rule. Only the good
// one may be stored, and nothing outside the group folder may change.
void TestEmoticonZip::importTrustsNothingDeclared()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("import"));
    const QString user = root + "/user";
    const QString group = user + "/UserAdd1";
    QVERIFY(writeFile(user + "/sentinel.png", pngBytes(9)));
    // Random content barely shrinks, so this entry is large both packed and unpacked, unlike the
    // 20 MiB of zeros below.
    const QByteArray honestBig = randomBytes(12 * 1024 * 1024, 7);
    const QByteArray understated = randomBytes(3 * 1024 * 1024, 8);
    // The pictures differ in content, so one that slipped through would show up under an MD5 name
    // of its own.
    const QList<QPair<QString, QByteArray>> entries {
        { "good.png", pngBytes(1) },
        { "../x.png", pngBytes(2) },
        { "a/../../x.png", pngBytes(3) },
        { "/abs.png", pngBytes(4) },
        { "C:\\x.png", pngBytes(5) },
        { "..\\x.png", pngBytes(6) },
        { "zeros.png", QByteArray(20 * 1024 * 1024, '\0') },
        { "big.png", honestBig },
        { "under.png", understated },
        { "crc.png", pngBytes(10) },
        { "empty.png", QByteArray() },
    };
    const QString zipPath = root + "/pack.zip";
    QVERIFY(EmoticonTestKit::writeZip(zipPath, entries));
    // A symbolic link entry, as zip keeps it: the link's target as content and
    // the Unix mode in the external attributes.
    {
        QuaZip zip(zipPath);
        // mdAdd appends to the archive just written and keeps its entries.
        QVERIFY(zip.open(QuaZip::mdAdd));
        QuaZipFile file(&zip);
        QuaZipNewInfo info(QStringLiteral("link.png"));
        // The upper 16 bits hold the Unix mode: 0120000 is the file type of a symbolic link, 0777
        // its permissions.
        info.externalAttr = quint32(0120777) << 16;
        QVERIFY(file.open(QIODevice::WriteOnly, info));
        file.write("/etc/passwd");
        file.close();
        zip.close();
    }
    // Read only after the block above has closed the archive, since closing writes the central
    // directory that gets patched here.
    QByteArray bytes = readFile(zipPath);
    // The content is 3 MiB but both headers now claim 1 MiB.
    patchEntry(bytes, "under.png", 22, 24, 1024 * 1024); // uncompressed size
    // The picture itself is intact; only the checksum no longer matches it.
    patchEntry(bytes, "crc.png", 14, 16, 0x12345678); // CRC-32
    QVERIFY(writeFile(zipPath, bytes));

    const ImportResult result = runImport(zipPath, group);
    QVERIFY(!result.tips.isEmpty());

    // Stored pictures are named after the MD5 of their content in upper-case hex, so the name in
    // the archive has no influence on the path.
    const QString goodName = QString::fromLatin1(
        QCryptographicHash::hash(pngBytes(1), QCryptographicHash::Md5).toHex().toUpper()) + ".png";
    QCOMPARE(result.added, QStringList { goodName });
    QStringList stored = QDir(group).entryList(QDir::Files);
    stored.sort();
    QCOMPARE(stored, (QStringList { goodName, "UserDefine.xml" }));
    QList<EmoticonGroupFile::NodeMap> elements;
    QCOMPARE(EmoticonGroupFile::readEntries(group + "/UserDefine.xml", &elements), EmoticonGroupFile::ReadOk);
    QCOMPARE(elements.size(), 1);
    QCOMPARE(elements.at(0).value("image"), goodName);
    // Nothing beside the group folder changed; nothing above it appeared.
    QCOMPARE(QDir(user).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList { "sentinel.png", "UserAdd1" }));
    QCOMPARE(readFile(user + "/sentinel.png"), pngBytes(9));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList { "pack.zip", "user" }));
    QVERIFY(!QFileInfo::exists("/abs.png"));

    // Refused: five names, the link and the uniform filler; too large: the
    // honest 12 MiB; failed: the refused, the understated size, the bad CRC
    // and the empty picture.
    const int refused = 7;
    // The numbers cover all 12 entries: 1 added, 7 + 3 = 10 failed and 1 too large. The refused
    // ones are counted among the failures and then told again in the added sentence.
    const QString expected = EmoticonTestKit::workerText("addExpressSuccExist6MHasFailure")
                                 .arg(1)
                                 .arg(refused + 3)
                                 .arg(1)
        + EmoticonTestKit::workerText("zipEntryRefused").arg(refused);
    QCOMPARE(result.tips, expected);
    // Had the catalogue text no place for the number, arg() would drop it on both sides of the
    // comparison above; this check would notice.
    QVERIFY(result.tips.contains(QStringLiteral("7")));
}

// The text file is passed over without counting as a failure, so the message speaks of two added
// pictures and nothing else.
void TestEmoticonZip::importSkipsOtherFiles()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("import-other"));
    const QString group = root + "/UserAdd2";
    QVERIFY(EmoticonTestKit::writeZip(root + "/pack.zip", { { "notes.txt", "text" },
                                                            { "dir/Second.PNG", pngBytes(2) },
                                                            { "first.gif", pngBytes(1) } }));
    const ImportResult result = runImport(root + "/pack.zip", group);
    const QString md5First = QString::fromLatin1(
        QCryptographicHash::hash(pngBytes(1), QCryptographicHash::Md5).toHex().toUpper());
    const QString md5Second = QString::fromLatin1(
        QCryptographicHash::hash(pngBytes(2), QCryptographicHash::Md5).toHex().toUpper());
    // The suffix follows the content; the folder inside the pack is dropped.
    QCOMPARE(result.added, (QStringList { md5Second + ".PNG", md5First + ".png" }));
    QCOMPARE(result.tips, EmoticonTestKit::workerText("emoAlreadyAdd").arg(2));
    // The entry was called .gif but holds a PNG, so no file with the old suffix may exist.
    QVERIFY(!QFileInfo::exists(group + "/" + md5First + ".gif"));
    QVERIFY(!QFileInfo::exists(group + "/dir"));
}

// 3 KB of zip holding a PNG that declares 46000 x 46000 pixels: refused from
// its header, never decoded nor kept.
void TestEmoticonZip::importRefusesPictureBombs()
{
    // Decoded at 32 bits a pixel, the picture would need 46000 x 46000 x 4 bytes, about 8.5 GB.
    const QString root = TestSupport::makeCaseDir(QStringLiteral("import-bomb"));
    const QString group = root + "/UserAdd3";
    QVERIFY(EmoticonTestKit::writeZip(
        root + "/pack.zip",
        { { "bomb.png", PictureBomb::pngBytes(46000, 46000) }, { "good.png", pngBytes(1) } }));
    // Makes sure the archive really is tiny, so its size can't be what gets the picture refused.
    QVERIFY(QFileInfo(root + "/pack.zip").size() < 4096);
    const ImportResult result = runImport(root + "/pack.zip", group);
    const QString good
        = QString::fromLatin1(
              QCryptographicHash::hash(pngBytes(1), QCryptographicHash::Md5).toHex().toUpper())
        + ".png";
    QCOMPARE(result.added, QStringList { good });
    // The picture counts as an ordinary failure here; the sentence about refused entries isn't
    // part of the message.
    QCOMPARE(result.tips,
             EmoticonTestKit::workerText("successAndFailToAddExpression").arg(1).arg(1));
    QStringList stored = QDir(group).entryList(QDir::Files);
    stored.sort();
    QCOMPARE(stored, (QStringList { good, "UserDefine.xml" }));
}

// Pictures each within the bounds but together past the import's decoding
// budget: once it is spent, the larger ones are refused undecoded, while a
// small one after them still fits.
void TestEmoticonZip::importDecodesWithinItsBudget()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("import-budget"));
    QList<QPair<QString, QByteArray>> entries;
    const int large = 8;
    qint64 declared = 0;
    // Each picture is one row shorter than the one before, which gives it different content and so
    // a different MD5 name.
    for (int i = 0; i < large; ++i) {
        // 8192 x (8192 - i) pixels, 256 MiB a picture once decoded at 32 bits.
        entries.append({ QStringLiteral("large%1.png").arg(i),
                         PictureBomb::pngBytes(8192, quint32(8192 - i)) });
        declared += qint64(8192) * (8192 - i) * 4;
    }
    // The eight pictures add up to 2146566144 bytes. If the budget were raised to that or beyond,
    // none would be refused and the test would lose its point.
    QVERIFY(declared > CImageThread::kDecodeBudgetBytes);
    entries.append({ QStringLiteral("small.png"), pngBytes(1) });
    QVERIFY(EmoticonTestKit::writeZip(root + "/pack.zip", entries));
    const ImportResult result = runImport(root + "/pack.zip", root + "/UserAdd5");
    // The first four take 1073545216 bytes. The test expects the budget to cover them but not a
    // fifth of about 256 MiB, with enough left for the small picture.
    const int fitting = 4;
    QCOMPARE(result.added.size(), fitting + 1);
    // The four undecoded pictures appear twice: as failures and in the sentence about refused
    // entries.
    QCOMPARE(result.tips,
             EmoticonTestKit::workerText("successAndFailToAddExpression")
                     .arg(fitting + 1)
                     .arg(large - fitting)
                 + EmoticonTestKit::workerText("zipEntryRefused").arg(large - fitting));
}

// A pack with more entries than one walk looks at: what was never looked at
// is told as such, not folded into a plain failure.
void TestEmoticonZip::importTellsOfEntriesPastTheBound()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("import-many"));
    const QString zipPath = root + "/pack.zip";
    // The picture is the first entry and the loop adds kMaxEntries + past - 1 more, so exactly
    // three lie beyond the bound.
    const int past = 3;
    {
        QuaZip zip(zipPath);
        QVERIFY(zip.open(QuaZip::mdCreate));
        QuaZipFile file(&zip);
        QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("good.png"))));
        file.write(pngBytes(1));
        file.close();
        // Stored, empty entries: the walk's bound, not the bytes, is the point.
        for (int i = 1; i < ZipEntryGuard::kMaxEntries + past; ++i) {
            QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("n%1.txt").arg(i)),
                              nullptr, 0, 0));
            file.close();
        }
        // Closing writes the central directory, without which the import couldn't read the
        // archive.
        zip.close();
    }
    const ImportResult result = runImport(zipPath, root + "/UserAdd4");
    QCOMPARE(result.added.size(), 1);
    // The empty text entries within the bound go unmentioned; only the three beyond it are
    // reported, next to the one added picture.
    QCOMPARE(result.tips,
             EmoticonTestKit::workerText("emoAlreadyAdd").arg(1)
                 + EmoticonTestKit::workerText("zipEntriesSkipped").arg(past));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at its
// end.
TOVANE_TEST_MAIN(TestEmoticonZip, QGuiApplication)
#include "tst_emoticon_zip.moc"
