/*
 * Checks the icon paths, icon pictures, digests and size texts that CommonFun gives for files.
 * Icon cases compare the returned path or pixmap with the entry left under "icon" or "CloudIcon"
 * in the data location, and compare folder trees to see what else was written. init() empties both
 * cache folders and points the temporary folder into the case folder, so each case starts with no
 * entries. Where the answer depends on the program's own folder, a copy of the program runs as a
 * child and prints its answer as a "path=" line.
 */
#include "core/commonfun.h"
#include "picturesupport/fixturefiles.h"
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

using FixtureFiles::copyProgramTo;
using FixtureFiles::readAll;

namespace {

// Parent of both cache folders. It is made absolute because the tests compare returned paths as
// strings.
QString dataLocation()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DataLocation))
        .absoluteFilePath();
}

// Every file and folder under `root`, relative to it.
QStringList treeOf(const QString &root)
{
    QStringList entries;
    // Hidden entries are listed too, so a leftover dot file also shows in a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets two listings be compared as lists.
    entries.sort();
    return entries;
}

// A digest as the coreutils tool prints it, in upper case.
QString toolDigest(const QString &tool, const QString &path)
{
    QProcess process;
    // The path goes as a separate argument with no shell between, so blanks or quotes in it need
    // no escaping.
    process.start(QStringLiteral("/usr/bin/") + tool, { path });
    // Also false when the tool cannot be started. The text returned then equals no digest, so the
    // caller's comparison fails and names the tool.
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 failed>").arg(tool);
    // The tool prints the digest, blanks and the path; the part before the first blank is the
    // digest. Upper case matches the form CommonFun returns.
    return QString::fromLatin1(process.readAllStandardOutput().split(' ').value(0)).toUpper();
}

} // namespace

// Prints the icon path of args[0] at args[1] pixels.
TOVANE_CHILD_CASE(fileTypeIconPath)
{
    printf("path=%s\n",
           qPrintable(CommonFun::getFileTypeIcon(args.value(0), args.value(1).toInt())));
    return 0;
}

class TestFileIcons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cacheNames_data();
    void cacheNames();
    void exeEntryFromProgramFolder();
    void cachedFileReused();
    void missingPathUsesPrivatePlaceholder();
    void cloudIcons_data();
    void cloudIcons();
    void cloudIconClimbingName();
    void digests();

private:
    // Folder of the running case. m_tmp lies inside it, so a listing of m_dir also covers the
    // temporary files.
    QString m_dir;
    QString m_tmp;
};

void TestFileIcons::init()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("icons"));
    // Placeholders go to the temporary folder: a private one per case, so
    // what is left there can be seen.
    m_tmp = m_dir + QStringLiteral("/tmp");
    QDir().mkpath(m_tmp);
    // On Unix Qt reads TMPDIR at each request for the temporary path, so setting it inside the
    // running process is enough.
    qputenv("TMPDIR", m_tmp.toLocal8Bit());
    // The data location is shared by the cases. An entry left by an earlier one would be served
    // from the cache, and cacheNames() needs the folder to be absent.
    QDir(dataLocation() + QStringLiteral("/icon")).removeRecursively();
    QDir(dataLocation() + QStringLiteral("/CloudIcon")).removeRecursively();
}

void TestFileIcons::cleanup()
{
    qunsetenv("TMPDIR");
}

// An entry is named after the text behind the last dot, with its case kept, plus "_x" and the size
// unless the size is 32. So "a.tar.gz" at 16 gives "gz_x16.png", while "report.pdf" at 32 gives
// plain "pdf.png".
void TestFileIcons::cacheNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("entry");

    QTest::newRow("pdf at 48") << "report.pdf" << 48 << "pdf_x48.png";
    QTest::newRow("pdf at 32") << "report.pdf" << 32 << "pdf.png";
    QTest::newRow("EXE at 32, its own entry") << "setup.EXE" << 32 << "EXE.png";
    QTest::newRow("exe at 48") << "setup.exe" << 48 << "exe_x48.png";
    QTest::newRow("two dots") << "a.tar.gz" << 16 << "gz_x16.png";
}

void TestFileIcons::cacheNames()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(QString, entry);

    const QString file = m_dir + QLatin1Char('/') + name;
    QVERIFY(FixtureFiles::writeFile(file, "content"));
    // No "icon" folder yet: the first call makes it.
    QVERIFY(!QFileInfo::exists(dataLocation() + QStringLiteral("/icon")));
    const QString expected = dataLocation() + QStringLiteral("/icon/") + entry;
    QCOMPARE(CommonFun::getFileTypeIcon(file, size), expected);
    const QImage icon(expected);
    QVERIFY2(!icon.isNull(), qPrintable(expected));
    // An upper bound, not an exact size: a picture smaller than the one asked for passes as well.
    QVERIFY(icon.width() <= size && icon.height() <= size);
    // The file exists here, and the call must leave nothing in the temporary folder.
    QCOMPARE(treeOf(m_tmp), QStringList());
}

// The ".exe" entry at 32 pixels is the picture shipped beside the program.
void TestFileIcons::exeEntryFromProgramFolder()
{
    const QString program = m_dir + QStringLiteral("/program");
    const QString shipped
        = program + QStringLiteral("/Resources/Html/messageTemplate/images/exe.png");
    QImage marker(5, 5, QImage::Format_ARGB32);
    marker.fill(Qt::red);
    // QImage::save() makes no folders, so the path has to exist first.
    QDir().mkpath(QFileInfo(shipped).absolutePath());
    QVERIFY(marker.save(shipped));
    const QString copy = copyProgramTo(program);
    QVERIFY(!copy.isEmpty());
    // Runs the copy as a child and picks the path out of its output. Without a "path=" line the
    // result is empty, which fails the comparison.
    auto pathOf = [&](const QString &name, int size) {
        const TestSupport::ChildResult result = TestSupport::runChild(
            QStringLiteral("fileTypeIconPath"),
            { m_dir + QLatin1Char('/') + name, QString::number(size) }, copy, m_dir);
        return TestSupport::parseKeyValueLines(result.standardOutput).value(QStringLiteral("path"));
    };
    QCOMPARE(pathOf(QStringLiteral("setup.exe"), 32), shipped);
    QCOMPARE(pathOf(QStringLiteral("setup.EXE"), 32),
             dataLocation() + QStringLiteral("/icon/EXE.png"));
}

// A written entry is never drawn again.
void TestFileIcons::cachedFileReused()
{
    const QString entry = dataLocation() + QStringLiteral("/icon/odt.png");
    QImage marker(7, 7, QImage::Format_ARGB32);
    marker.fill(QColor(1, 2, 3));
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QVERIFY(marker.save(entry));
    const QByteArray bytes = readAll(entry);
    const QDateTime stamp = QFileInfo(entry).lastModified();

    QCOMPARE(CommonFun::getFileTypeIcon(QStringLiteral("/nowhere/a.odt"), 32), entry);
    // Called without a size, this uses the same entry as size 32.
    const QPixmap pixmap = CommonFun::getFileTypeIconPixmap(QStringLiteral("/nowhere/a.odt"));
    QCOMPARE(pixmap.size(), QSize(7, 7));
    QCOMPARE(QColor::fromRgba(pixmap.toImage().pixel(3, 3)), QColor(1, 2, 3));
    QCOMPARE(readAll(entry), bytes);
    // The time stamp is compared as well as the bytes, since a rewrite with equal content would
    // leave the bytes the same.
    QCOMPARE(QFileInfo(entry).lastModified(), stamp);
}

// A missing file's icon comes from an empty stand-in of its name, made and
// removed in a private folder: another program's file of the same name in
// the temporary folder stays.
void TestFileIcons::missingPathUsesPrivatePlaceholder()
{
    const QString name = QStringLiteral("quarterly.pdf");
    const QString foreign = m_tmp + QLatin1Char('/') + name;
    // Has the very name a placeholder for the missing file would take, directly in the temporary
    // folder.
    QVERIFY(FixtureFiles::writeFile(foreign, "another program's file"));

    const QPixmap pixmap = CommonFun::getFileTypeIconPixmap(QStringLiteral("/no/such/dir/") + name);
    QVERIFY(!pixmap.isNull());
    QCOMPARE(readAll(foreign), QByteArray("another program's file"));
    QCOMPARE(treeOf(m_tmp), QStringList { name });
    // The icon is the one of the suffix: an existing pdf gets the same.
    const QString real = m_dir + QLatin1Char('/') + QStringLiteral("real.pdf");
    QVERIFY(FixtureFiles::writeFile(real, "%PDF-1.4"));
    // The call for the missing file left this entry. It has to go, or the next call would read the
    // same picture back and the comparison would prove nothing. A successful removal also shows
    // that the entry had been written.
    QVERIFY(QFile::remove(dataLocation() + QStringLiteral("/icon/pdf.png")));
    QCOMPARE(CommonFun::getFileTypeIconPixmap(real).toImage(), pixmap.toImage());

    // A climbing name makes nothing outside the private folder either.
    const QString outside = m_dir + QStringLiteral("/victim.doc");
    QVERIFY(FixtureFiles::writeFile(outside, "keep me"));
    // Taken after "victim.doc" is written, so any later difference comes from the two calls below.
    const QStringList before = treeOf(m_dir);
    // Resolves to the existing "victim.doc" beside the temporary folder; the next path climbs
    // through a folder that does not exist.
    CommonFun::getFileTypeIcon(m_tmp + QStringLiteral("/../victim.doc"), 24);
    CommonFun::getFileTypeIconPixmap(m_dir + QStringLiteral("/missing/../../victim.xls"));
    QCOMPARE(readAll(outside), QByteArray("keep me"));
    QCOMPARE(treeOf(m_dir), before);
}

// Large icons are 48 pixels wide and get a "B" after the entry's name, small ones are 16. The
// folder flag decides before the name does, and a file name without a dot falls under "unknown".
void TestFileIcons::cloudIcons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("side");

    QTest::newRow("folder, small") << "Reports" << false << true << "folder.png" << 16;
    QTest::newRow("folder, large") << "Reports" << true << true << "folderB.png" << 48;
    QTest::newRow("file, small") << "plan.docx" << false << false << "docx.png" << 16;
    QTest::newRow("file, large") << "plan.docx" << true << false << "docxB.png" << 48;
    QTest::newRow("no dot, small") << "README" << false << false << "unknown.png" << 16;
    QTest::newRow("no dot, large") << "README" << true << false << "unknownB.png" << 48;
}

void TestFileIcons::cloudIcons()
{
    QFETCH(QString, name);
    QFETCH(bool, large);
    QFETCH(bool, folder);
    QFETCH(QString, entry);
    QFETCH(int, side);

    const QPixmap icon = CommonFun::getCloudFileIcon(name, large, folder);
    QCOMPARE(icon.size(), QSize(side, side));
    const QString cached = dataLocation() + QStringLiteral("/CloudIcon/") + entry;
    QCOMPARE(QImage(cached).size(), QSize(side, side));
    // Exactly one entry: asking for one size must not write the other.
    QCOMPARE(treeOf(dataLocation() + QStringLiteral("/CloudIcon")), QStringList { entry });
    QCOMPARE(treeOf(m_tmp), QStringList());
    // The entry serves the next call as it is.
    QImage marker(3, 3, QImage::Format_ARGB32);
    marker.fill(Qt::blue);
    QVERIFY(marker.save(cached));
    // Getting the 3 by 3 marker back shows that the cached file is neither redrawn nor scaled to
    // the usual side.
    QCOMPARE(CommonFun::getCloudFileIcon(name, large, folder).size(), QSize(3, 3));
}

void TestFileIcons::cloudIconClimbingName()
{
    const QString cloud = dataLocation() + QStringLiteral("/CloudIcon");
    // Made beforehand so that a path climbing out of it could really be resolved, and so that the
    // listing taken below already contains it.
    QDir().mkpath(cloud);
    // Where "CloudIcon/../../x.txt" would point.
    const QString target
        = QFileInfo(dataLocation() + QStringLiteral("/../x.txt")).absoluteFilePath();
    QVERIFY(FixtureFiles::writeFile(target, "someone's notes"));
    const QString parent = QFileInfo(target).absolutePath();
    const QStringList before = treeOf(parent);

    const QPixmap icon = CommonFun::getCloudFileIcon(QStringLiteral("../../x.txt"), false, false);
    QVERIFY(!icon.isNull());
    QCOMPARE(readAll(target), QByteArray("someone's notes"));
    QCOMPARE(treeOf(cloud), QStringList { QStringLiteral("txt.png") });
    QStringList after = treeOf(parent);
    // The one new file that is expected; without it the tree must be as before.
    after.removeAll(QDir(parent).relativeFilePath(cloud + QStringLiteral("/txt.png")));
    QCOMPARE(after, before);
    QCOMPARE(treeOf(m_tmp), QStringList());
    // Lies outside the case folder, so it is removed here by hand.
    QFile::remove(target);
}

void TestFileIcons::digests()
{
    const QString empty = m_dir + QStringLiteral("/empty.bin");
    const QString tenK = m_dir + QStringLiteral("/ten.bin");
    QVERIFY(FixtureFiles::writeFile(empty, QByteArray()));
    QByteArray bytes;
    // Since 7 is odd, each block of 256 runs through every byte value, zero included. The i / 256
    // part shifts each block by one, so byte 0 is 0 and byte 256 is 1, and a lost or swapped block
    // changes the digest.
    for (int i = 0; i < 10240; ++i)
        bytes.append(char((i * 7 + i / 256) & 0xff));
    QVERIFY(FixtureFiles::writeFile(tenK, bytes));

    for (const QString &path : { empty, tenK }) {
        const QString md5 = CommonFun::fileMd5(path);
        QCOMPARE(md5.size(), 32);
        QCOMPARE(md5, toolDigest(QStringLiteral("md5sum"), path));
        QCOMPARE(CommonFun::fileSha1(path), toolDigest(QStringLiteral("sha1sum"), path));
    }
    // The known MD5 of no bytes, which checks the result without the tool.
    QCOMPARE(CommonFun::fileMd5(empty), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    QCOMPARE(CommonFun::fileSha1(tenK).size(), 40);
    const QString missing = m_dir + QStringLiteral("/missing.bin");
    // An unreadable path gives an empty text, so it can be told from an empty file, which has a
    // digest. The size text below makes no such difference: both give "0".
    QCOMPARE(CommonFun::fileMd5(missing), QString());
    QCOMPARE(CommonFun::fileSha1(missing), QString());

    QCOMPARE(CommonFun::md5HexOfText(QString()),
             QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // UTF-8 bytes of the text.
    QCOMPARE(CommonFun::md5HexOfText(QStringLiteral("途万")),
             QString::fromLatin1(
                 QCryptographicHash::hash(QStringLiteral("途万").toUtf8(), QCryptographicHash::Md5)
                     .toHex()
                     .toUpper()));

    QCOMPARE(CommonFun::getFileSizeText(missing), QStringLiteral("0"));
    QCOMPARE(CommonFun::getFileSizeText(empty), QStringLiteral("0"));
    QCOMPARE(CommonFun::getFileSizeText(tenK), QStringLiteral("10240"));
}

// QPixmap needs a GUI application, so QCoreApplication would not do here.
TOVANE_TEST_MAIN(TestFileIcons, QApplication)

#include "tst_file_icons.moc"
