/*
 * Checks the correction of picture suffixes, the bounds that decide whether a picture from a file
 * or stream is decoded at all, and the lookups of language, product title, version and template
 * text. The pictures are built in memory, by Qt's writers, by hand or by PictureBomb, and written
 * to a case folder under names that often contradict their content, so that the first bytes have
 * to decide. Refused pictures are also measured, in time and in the largest single allocation.
 * Cleanup sets back the translator, the default locale and the working directory, which the whole
 * process shares.
 */
#include "allocationcounter.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/textfilecontent.h"
#include "core/timeoutscale.h"
#include "picturebomb.h"
#include "picturesupport/fixturefiles.h"
#include "testmain.h"
#include "testpaths.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QSet>
#include <QSettings>
#include <QTranslator>

#include <climits>
#include <functional>
#include <utility>

using FixtureFiles::copyProgramTo;
using FixtureFiles::readAll;

namespace {

// A buffer that cannot seek, as a network reply or a pipe.
class SequentialBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // QIODevice goes by this answer when it refuses to seek, although the bytes lie in memory and
    // could be reached.
    bool isSequential() const override { return true; }
};

using FixtureFiles::kDefaultHead;

// The result of write() is not looked at: a format without a writer gives an empty array, which
// the decoding tests catch by asking for non-empty bytes. A quality of -1 leaves the choice to the
// format's own default.
QByteArray encodedPicture(const QImage &image, const char *format, int quality = -1,
                          bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QByteArray encodedPicture(const char *format)
{
    // A fixed picture, because the tests encode it once for the file and again for the comparison
    // and need the same bytes both times.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    return encodedPicture(image, format);
}

// A progressive JPEG as an encoder writes it (about ten scans).
QByteArray progressiveJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // qRgb keeps the low eight bits of each part, so the products may run past 255: x = 40 gives
    // 280, which is stored as 24.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) & 0xff));
    return encodedPicture(image, "JPEG", 80, true);
}

// Qt writes no GIF: a 1 x 1 picture, byte by byte.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                      "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
                      43);

// The content of a fixture by its kind; "missing" makes nothing and "dir" a
// folder in place of the file.
QByteArray contentOf(const QString &kind)
{
    if (kind == QLatin1String("png"))
        return encodedPicture("PNG");
    if (kind == QLatin1String("jpeg"))
        return encodedPicture("JPEG");
    if (kind == QLatin1String("bmp"))
        return encodedPicture("BMP");
    if (kind == QLatin1String("gif"))
        return kGif;
    if (kind == QLatin1String("badjpeg")) // a JPEG mark, then nothing decodable
        return QByteArray("\xFF\xD8\xFF\xE0 broken", 11);
    if (kind == QLatin1String("text"))
        return QByteArray("not a picture");
    // "empty", "missing" and "dir" end here. Only for "empty" does makeFixture write these zero
    // bytes to a file; it handles the other two before asking for content.
    return QByteArray();
}

// The parent folder is made for "missing" as well, so that only the file itself is lacking, and a
// name such as "sub.d/noext" can be written without more work.
bool makeFixture(const QString &path, const QString &kind)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == QLatin1String("missing"))
        return true;
    if (kind == QLatin1String("dir"))
        return QDir().mkpath(path);
    return FixtureFiles::writeFile(path, contentOf(kind));
}

// Outside the class because a Qt message handler is a plain function and can only reach shared
// state.
QStringList pictureFileMessages;

void recordPictureFileMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    pictureFileMessages << message;
}

} // namespace

// Prints the text TextFileContent reads for args[0], as hexadecimal UTF-8.
TOVANE_CHILD_CASE(templateText)
{
    // Hexadecimal keeps line breaks and non-ASCII letters of the text out of the key=value line
    // that the parent process parses. Without an argument, value(0) gives an empty path.
    printf("text=%s\n", TextFileContent(args.value(0)).text().toUtf8().toHex().constData());
    return 0;
}

class TestPictureFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fixtureSignatures();
    void fixImageSuffix_data();
    void fixImageSuffix();
    void noPathGivesTheFallbackQuietly();
    void fixImageFileSuffix_data();
    void fixImageFileSuffix();
    void detectImageSuffix_data();
    void detectImageSuffix();
    void failedCopyKeepsSource();
    void decodingBounds_data();
    void decodingBounds();
    void boundsOfAStream_data();
    void boundsOfAStream();
    void oversizedPictureIsNotDecoded();
    void picturesWithinBoundsDecode_data();
    void picturesWithinBoundsDecode();
    void programPicturesDecode();
    void longGifIsWalkedOnce();
    void hostilePicturesAreRefusedCheaply_data();
    void hostilePicturesAreRefusedCheaply();
    void formatsOfEachOrigin_data();
    void formatsOfEachOrigin();
    void animationsPlayWithinTheBounds_data();
    void animationsPlayWithinTheBounds();
    void languageForLocale_data();
    void languageForLocale();
    void getLanguage();
    void productTitle();
    void clientVersion();
    void textFileContent();

private:
    // Has no closing slash; the tests add the separator themselves.
    QString m_dir;
    // Loaded once for the class but installed only within productTitle, which first needs the
    // untranslated word.
    QTranslator m_translator;
};

void TestPictureFiles::initTestCase()
{
    // When this check fails in initTestCase, Qt Test runs none of the test functions.
    QVERIFY(m_translator.load(TestPaths::inBuildTree(PICTURE_WORDS_QM)));
}

void TestPictureFiles::init()
{
    m_dir = TestSupport::makeCaseDir(QStringLiteral("files"));
}

// Runs after a failed test too, which is why shared state is set back here and not at the end of
// the tests that change it. Removing a translator that was never installed does nothing.
void TestPictureFiles::cleanup()
{
    QCoreApplication::removeTranslator(&m_translator);
    QLocale::setDefault(QLocale::c());
    QDir::setCurrent(TestSupport::sandboxRoot());
}

// The fixtures carry the signatures the sniffing knows.
void TestPictureFiles::fixtureSignatures()
{
    QCOMPARE(CommonFun::getImageType(contentOf("bmp")), 1);
    QCOMPARE(CommonFun::getImageType(contentOf("jpeg")), 2);
    QCOMPARE(CommonFun::getImageType(contentOf("gif")), 3);
    QCOMPARE(CommonFun::getImageType(contentOf("png")), 4);
    // The signature alone would not show that the hand-written GIF is complete, so it is decoded
    // once as well.
    QVERIFY(!QImage::fromData(kGif).isNull());
}

void TestPictureFiles::fixImageSuffix_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Removing applies only where a corrected copy was made. "PNG as .png" asks for it and still
    // keeps its file, because that file is the result.
    QTest::addColumn<bool>("removeSource");
    QTest::addColumn<QString>("expected"); // "@fallback" for the fall-back path
    QTest::addColumn<bool>("sourceKept");

    QTest::newRow("PNG as .jpg") << "png"
                                 << "a.jpg" << false << "a.png" << true;
    QTest::newRow("PNG as .jpg, removing") << "png"
                                           << "a.jpg" << true << "a.png" << false;
    QTest::newRow("GIF as .png") << "gif"
                                 << "c.png" << true << "c.gif" << false;
    QTest::newRow("BMP as .gif") << "bmp"
                                 << "d.gif" << false << "d.bmp" << true;
    QTest::newRow("JPEG as .png") << "jpeg"
                                  << "e.png" << true << "e.jpg" << false;
    // ".jpeg" already names a JPEG and is left alone, although ".jpg" is the suffix given to a
    // JPEG that comes under a wrong name.
    QTest::newRow("JPEG as .jpeg") << "jpeg"
                                   << "b.jpeg" << true << "b.jpeg" << true;
    QTest::newRow("broken JPEG as .jpeg") << "badjpeg"
                                          << "b.jpeg" << true << "b.jpeg" << true;
    // The upper-case suffix is not accepted as it stands: the result is b.jpg and the source goes.
    // The row needs a file system that tells the two names apart.
    QTest::newRow("broken JPEG as .JPG") << "badjpeg"
                                         << "b.JPG" << true << "b.jpg" << false;
    QTest::newRow("PNG as .png") << "png"
                                 << "f.png" << true << "f.png" << true;
    // Bytes without a known signature offer nothing to correct the name to, so the path comes back
    // unchanged.
    QTest::newRow("other bytes") << "text"
                                 << "g.jpg" << true << "g.jpg" << true;
    // The dot in the folder's name must not be taken for the start of a suffix. ".png" is added at
    // the end, instead of everything behind "sub" being replaced.
    QTest::newRow("no dot") << "png"
                            << "sub.d/noext" << true << "sub.d/noext.png" << false;
    // From here on there is nothing to read, so the fall-back path is returned and what stands at
    // the path stays there, even though removing was asked for. The missing file counts as not
    // kept only because it never existed.
    QTest::newRow("empty file") << "empty"
                                << "h.jpg" << true << "@fallback" << true;
    QTest::newRow("missing file") << "missing"
                                  << "i.jpg" << true << "@fallback" << false;
    QTest::newRow("folder") << "dir"
                            << "j.jpg" << true << "@fallback" << true;
}

void TestPictureFiles::fixImageSuffix()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, removeSource);
    QFETCH(QString, expected);
    QFETCH(bool, sourceKept);

    const QString path = m_dir + QLatin1Char('/') + name;
    QVERIFY(makeFixture(path, kind));
    const QByteArray bytes = contentOf(kind);
    const QString fallback = QStringLiteral("fallback.png");
    const QString result = CommonFun::fixImageSuffix(path, fallback, removeSource);
    if (expected == QLatin1String("@fallback")) {
        QCOMPARE(result, fallback);
    } else {
        QCOMPARE(result, m_dir + QLatin1Char('/') + expected);
        // The content is compared as well, so a result that was encoded again or cut short would
        // fail even under the right name.
        QCOMPARE(readAll(result), bytes);
    }
    QCOMPARE(QFileInfo::exists(path), sourceKept);
}

// A saved login without a picture has an empty path: the fall-back, and no
// "QFSFileEngine::open: No file name specified" on standard error.
void TestPictureFiles::noPathGivesTheFallbackQuietly()
{
    pictureFileMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordPictureFileMessage);
    const QString fallback = QStringLiteral("fallback.png");
    const QString fixed = CommonFun::fixImageSuffix(QString(), fallback, true);
    const QString detected = CommonFun::detectImageSuffix(QString());
    // Put back before the first comparison: a failing QCOMPARE returns at once and would leave the
    // recording handler in place of Qt Test's own for the tests that follow.
    qInstallMessageHandler(previous);
    QCOMPARE(fixed, fallback);
    QCOMPARE(detected, QString());
    QCOMPARE(pictureFileMessages, QStringList());
}

void TestPictureFiles::fixImageFileSuffix_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Used twice: as the expected return value and, turned round, as whether a file is still found
    // under the original name.
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QString>("expected"); // "@default" for the default head picture

    QTest::newRow("PNG as .jpg") << "png"
                                 << "a.jpg" << true << "a.png";
    QTest::newRow("GIF as .bmp") << "gif"
                                 << "c.bmp" << true << "c.gif";
    QTest::newRow("BMP as .png") << "bmp"
                                 << "d.png" << true << "d.bmp";
    QTest::newRow("JPEG as .jpeg") << "jpeg"
                                   << "b.jpeg" << false << "b.jpeg";
    QTest::newRow("broken JPEG as .jpeg") << "badjpeg"
                                          << "b.jpeg" << false << "b.jpeg";
    // The upper-case suffix stays here, as the bytes belong to no known format and nothing is
    // corrected.
    QTest::newRow("other bytes as .JPG") << "text"
                                         << "g.JPG" << false << "g.JPG";
    QTest::newRow("other bytes, no suffix") << "text"
                                            << "noext" << false << "noext";
    QTest::newRow("no dot") << "png"
                            << "sub.d/noext" << true << "sub.d/noext.png";
    // With no usable file the path is set to the default head picture, yet the return value is
    // false, since no file was moved.
    QTest::newRow("empty file") << "empty"
                                << "h.jpg" << false << "@default";
    QTest::newRow("missing file") << "missing"
                                  << "i.jpg" << false << "@default";
    QTest::newRow("folder") << "dir"
                            << "j.jpg" << false << "@default";
}

void TestPictureFiles::fixImageFileSuffix()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, moved);
    QFETCH(QString, expected);

    const QString original = m_dir + QLatin1Char('/') + name;
    QVERIFY(makeFixture(original, kind));
    // The function rewrites its argument, so the original path is kept apart for the check of what
    // is left on disk.
    QString path = original;
    QCOMPARE(CommonFun::fixImageFileSuffix(path), moved);
    if (expected == QLatin1String("@default")) {
        QCOMPARE(path, kDefaultHead);
        // The comparisons below expect a file in the case folder and do not apply to the default
        // head picture.
        return;
    }
    QCOMPARE(path, m_dir + QLatin1Char('/') + expected);
    QCOMPARE(readAll(path), contentOf(kind));
    QCOMPARE(QFileInfo::exists(original), !moved);
}

void TestPictureFiles::detectImageSuffix_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // Given without the dot. A known signature wins over the name, except that a JPEG keeps the
    // spelling of its own suffix, such as "JPEG" or "jpeg". Where the content says nothing, be it
    // other bytes, an empty file or no file, the suffix in the name is the answer.
    QTest::addColumn<QString>("expected");

    QTest::newRow("PNG as .png") << "png"
                                 << "a.png"
                                 << "png";
    QTest::newRow("PNG as .jpg") << "png"
                                 << "a.jpg"
                                 << "png";
    QTest::newRow("JPEG as .JPEG") << "jpeg"
                                   << "a.JPEG"
                                   << "JPEG";
    QTest::newRow("broken JPEG as .jpeg") << "badjpeg"
                                          << "a.jpeg"
                                          << "jpeg";
    QTest::newRow("GIF without suffix") << "gif"
                                        << "noext"
                                        << "gif";
    QTest::newRow("BMP as .dat") << "bmp"
                                 << "a.dat"
                                 << "bmp";
    QTest::newRow("other bytes") << "text"
                                 << "a.dat"
                                 << "dat";
    QTest::newRow("missing") << "missing"
                             << "a.gif"
                             << "gif";
    QTest::newRow("empty") << "empty"
                           << "a.png"
                           << "png";
}

void TestPictureFiles::detectImageSuffix()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const QString path = m_dir + QLatin1Char('/') + name;
    QVERIFY(makeFixture(path, kind));
    QCOMPARE(CommonFun::detectImageSuffix(path), expected);
    // Detecting may only look: unlike the two correcting functions it must leave the file under
    // its name. The "missing" kind is excepted, as it had no file to begin with.
    QVERIFY(QFileInfo::exists(path) || kind == QLatin1String("missing"));
}

// A copy that cannot be made (here: the corrected name is longer than a file
// name may be, which fails for root too) must not lose the picture; and a
// file already at the corrected path is neither replaced nor lost.
void TestPictureFiles::failedCopyKeepsSource()
{
    // A name of 255 characters can still be created, but ".png" would make it 259. The copy
    // therefore fails for a reason that no permission can lift.
    const QString longPath = m_dir + QLatin1Char('/') + QString(255, QLatin1Char('n'));
    QVERIFY(makeFixture(longPath, QStringLiteral("png")));
    QCOMPARE(CommonFun::fixImageSuffix(longPath, QStringLiteral("fb"), true), longPath);
    QCOMPARE(readAll(longPath), contentOf("png"));
    QString path = longPath;
    // False and an unchanged path tell the caller to go on using the old name.
    QVERIFY(!CommonFun::fixImageFileSuffix(path));
    QCOMPARE(path, longPath);
    QCOMPARE(readAll(longPath), contentOf("png"));

    const QString source = m_dir + QStringLiteral("/t.jpg");
    const QString present = m_dir + QStringLiteral("/t.png");
    QVERIFY(makeFixture(source, QStringLiteral("png")));
    QVERIFY(makeFixture(present, QStringLiteral("text")));
    // The path of the file that is already there is returned although it holds other content. As
    // no copy was made, the source stays even with removing switched on.
    QCOMPARE(CommonFun::fixImageSuffix(source, QStringLiteral("fb"), true), present);
    QCOMPARE(readAll(source), contentOf("png"));
    QCOMPARE(readAll(present), contentOf("text"));
    path = source;
    // Here true means that the path was changed, not that the source is gone: both files are still
    // on disk with their own content.
    QVERIFY(CommonFun::fixImageFileSuffix(path));
    QCOMPARE(path, present);
    QCOMPARE(readAll(source), contentOf("png"));
    QCOMPARE(readAll(present), contentOf("text"));
}

// The header decides: each side, the pixel count and the decoded bytes (the
// depth counted) are bounded, and what declares no size (no picture at all,
// or a format whose decoded size no header tells) is not decoded either. A
// container's size is the one its decoder allocates: an icon's entries and a
// GIF's logical screen, whatever the icon's directory or the frame says.
void TestPictureFiles::decodingBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The two flags part the refusals: neither set means that no size or usable format could be
    // read, while oversized means that the file was understood and found too costly. No row sets
    // both.
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("oversized");

    using PictureBomb::gifBytes;
    using PictureBomb::icoBytes;
    using PictureBomb::pngBytes;
    QTest::newRow("46000 x 46000") << pngBytes(46000, 46000) << false << true;
    // Limits are tried from both sides. 16384 is the longest side let through and 16385 is
    // refused, even though 16385 x 2 is only 32,770 pixels.
    QTest::newRow("one side too long") << pngBytes(16385, 2) << false << true;
    QTest::newRow("longest side") << pngBytes(16384, 2) << true << false;
    // 8193 x 8192 is 67,117,056 pixels and one column too many; 8192 x 8192, with 67,108,864, is
    // let through. Both sides are far below the longest one allowed, so only the pixel count can
    // decide.
    QTest::newRow("too many pixels") << pngBytes(8193, 8192) << false << true;
    QTest::newRow("most pixels") << pngBytes(8192, 8192) << true << false;
    // These 67,108,864 pixels would pass by count, but 16-bit RGBA takes 8 bytes for each, which
    // makes 512 MiB. 8192 x 4096 takes 256 MiB and is let through; one line more adds 65,536 bytes
    // and is not.
    QTest::newRow("16-bit RGBA, 16384 x 4096") << pngBytes(16384, 4096, 16, 6) << false << true;
    QTest::newRow("16-bit RGBA, most bytes") << pngBytes(8192, 4096, 16, 6) << true << false;
    QTest::newRow("16-bit RGBA, a line more") << pngBytes(8192, 4097, 16, 6) << false << true;
    QTest::newRow("icon holding 20000 x 20000")
        << icoBytes({ pngBytes(20000, 20000, 8, 6) }) << false << true;
    QTest::newRow("icon holding a side too long")
        << icoBytes({ pngBytes(16385, 2, 8, 6) }) << false << true;
    QTest::newRow("icon holding 16-bit 16384 x 4096")
        << icoBytes({ pngBytes(16384, 4096, 16, 6) }) << false << true;
    // The first entry would pass by itself, so this fails unless the entries behind it are looked
    // at too.
    QTest::newRow("icon, second entry too large")
        << icoBytes({ pngBytes(16, 16, 8, 6), pngBytes(20000, 20000, 8, 6) }) << false << true;
    QTest::newRow("icon holding 16 x 16") << icoBytes({ pngBytes(16, 16, 8, 6) }) << true << false;
    // The logical screen and the frame are held to the bounds separately: here a wide screen has a
    // frame of one pixel, and two rows below a frame of 16385 x 1 sits on a 2 x 2 screen.
    QTest::newRow("GIF screen too wide, frame 1 x 1") << gifBytes(16385, 2, 1, 1) << false << true;
    QTest::newRow("GIF screen too large, frame 1 x 1")
        << gifBytes(8193, 8192, 1, 1) << false << true;
    QTest::newRow("GIF frame too wide") << gifBytes(2, 2, 16385, 1) << false << true;
    QTest::newRow("small GIF") << gifBytes(3, 2, 3, 2) << true << false;
    // The first 19 bytes and a closing ';' leave a GIF that declares a screen but no frame. That
    // counts as no picture, not as an oversized one.
    QTest::newRow("GIF without a frame") << gifBytes(3, 2, 3, 2).left(19) + ';' << false << false;
    // Where the walk and the decoder could read the file differently, it is
    // refused: the decoder would read the frame the walk does not see.
    const QByteArray hidden = PictureBomb::gifHidingFrameBytes(16000, 16000);
    QTest::newRow("GIF frame behind a control extension's empty sub-block")
        << hidden << false << true;
    QByteArray behindApplication = hidden;
    // The second byte of an extension is its label, and in the GIF format 0xFF marks an
    // application extension. The other bytes stay as they are, so this row differs from the one
    // before in nothing but the label.
    behindApplication[14] = '\xff';
    QTest::newRow("GIF frame behind an application extension's empty sub-block")
        << behindApplication << false << true;
    QByteArray behindComment = hidden;
    // 0xFE labels a comment. With this single byte changed the verdict turns round, because the
    // walk and the decoder agree on where a comment ends.
    behindComment[14] = '\xfe';
    QTest::newRow("GIF comment with an empty sub-block, as both read it")
        << behindComment << true << false;
    const QByteArray twoIcons
        = icoBytes({ pngBytes(16, 16, 8, 6), pngBytes(16, 16, 8, 6) });
    QByteArray overlapping = twoIcons;
    // An icon starts with a header of 6 bytes, followed by entries of 16 bytes that hold the
    // data's length at byte 8 and its offset at byte 12. The second entry's offset, at 6 + 16 + 12
    // = 34, is overwritten with the first one's from byte 18, so both point at the same data.
    overlapping.replace(6 + 16 + 12, 4, twoIcons.mid(6 + 12, 4));
    QTest::newRow("icon, two entries over each other") << overlapping << false << true;
    QByteArray inDirectory = twoIcons;
    // Changes the first entry's offset to 6, the place directly behind the header where the
    // directory itself begins.
    inDirectory[6 + 12] = 6;
    QTest::newRow("icon, entry in its directory") << inDirectory << false << true;
    QByteArray pastTheNext = twoIcons;
    // The first entry's length grows by one byte, which is enough to reach into the data of the
    // second.
    pastTheNext[6 + 8] = char(quint8(pastTheNext[6 + 8]) + 1);
    QTest::newRow("icon, entry running into the next") << pastTheNext << false << true;
    QList<QByteArray> mostEntries;
    for (int i = 0; i < BoundedImageReader::kMaxIconEntries; ++i)
        mostEntries << pngBytes(16, 16, 8, 6);
    QTest::newRow("icon of the most entries") << icoBytes(mostEntries) << true << false;
    // The operator appends to the list itself, so this icon has one entry more than the limit. The
    // row above has already built its bytes from the shorter list.
    QTest::newRow("icon of an entry more")
        << icoBytes(mostEntries << pngBytes(16, 16, 8, 6)) << false << true;
    // Header values that are no size at all: refused, and never negated.
    using PictureBomb::bmpBytes;
    using PictureBomb::icoOfBmpBytes;
    // The lowest int has no positive counterpart: its negation would be 2147483648, one more than
    // an int can hold. The value must therefore be turned down before any sign is dropped.
    QTest::newRow("icon, BMP entry INT_MIN wide") << icoOfBmpBytes(INT_MIN, 32) << false << false;
    QTest::newRow("icon, BMP entry INT_MIN high") << icoOfBmpBytes(16, INT_MIN) << false << false;
    QTest::newRow("icon, BMP entry 0 high") << icoOfBmpBytes(16, 0) << false << false;
    // The height of a BMP inside an icon covers the colour rows and the mask together, so 32
    // stands for 16 rows. The minus only tells the order of the rows and is accepted.
    QTest::newRow("icon, BMP entry -32 high") << icoOfBmpBytes(16, -32) << true << false;
    // Of the 30 bytes left, 6 are the icon's header and 16 its one entry, so only 8 bytes of the
    // picture remain and the entry points past the end.
    QTest::newRow("icon, entry past the file")
        << icoOfBmpBytes(16, 32).left(30) << false << false;
    QTest::newRow("BMP INT_MIN high") << bmpBytes(16, INT_MIN) << false << false;
    QTest::newRow("BMP -16 wide") << bmpBytes(-16, 16) << false << false;
    // In a BMP a negative height means that the rows run from the top down, so -16 is a real size.
    // A negative width has no such meaning and is refused in the row above.
    QTest::newRow("BMP 16 x -16, top down") << bmpBytes(16, -16) << true << false;
    QTest::newRow("BMP 16385 x 2") << bmpBytes(16385, 2) << false << true;
    // The decoder's work: tiles larger than the picture, more scans than an
    // encoder writes, and the buffers a decoder holds besides the picture.
    // TIFF is no format a picture from outside comes in: not read at all.
    using PictureBomb::tiffBytes;
    // The tiles make no difference to the verdict, because the format itself is turned down first.
    // Even the TIFF that is 16385 wide is reported as unreadable and not as oversized.
    QTest::newRow("TIFF 16 x 16 in 65536 x 65536 tiles")
        << tiffBytes(16, 16, 65536, 65536) << false << false;
    QTest::newRow("TIFF 16 x 16 in deflated 65536 x 65536 tiles")
        << tiffBytes(16, 16, 65536, 65536, true) << false << false;
    QTest::newRow("TIFF 16 x 16 in 16 x 65536 tiles")
        << tiffBytes(16, 16, 16, 65536) << false << false;
    QTest::newRow("TIFF 16385 x 16 in 16 x 16 tiles")
        << tiffBytes(16385, 16, 16, 16) << false << false;
    // The same real JPEG serves several rows, with only its scans repeated or its declared size
    // changed, so a verdict can be traced to that one change.
    const QByteArray progressive = progressiveJpeg(64, 48);
    // Ten scans as written, and the last one repeated.
    QTest::newRow("progressive JPEG of 75 scans")
        << PictureBomb::jpegRepeatingLastScan(progressive, 65) << false << true;
    // A progressive decoder holds the coefficients of the whole picture until the last scan,
    // whereas a baseline one can work through it row by row. So the 65,536,000 pixels declared
    // here, within the pixel limit, are refused for this file and let through for the baseline one
    // below.
    QTest::newRow("progressive JPEG, colour, declaring 8192 x 8000")
        << PictureBomb::jpegDeclaring(progressive, 8192, 8000) << false << true;
    QTest::newRow("baseline JPEG, colour, declaring 8192 x 8000")
        << PictureBomb::jpegDeclaring(encodedPicture("JPEG"), 8192, 8000) << true << false;
    QTest::newRow("progressive JPEG, colour, declaring 4096 x 4096")
        << PictureBomb::jpegDeclaring(progressive, 4096, 4096) << true << false;
    using PictureBomb::webpBytes;
    QTest::newRow("lossless WebP 8192 x 8192") << webpBytes(8192, 8192, true) << false << true;
    // Refused at 36 million pixels, where the lossy picture of the same size passes in the next
    // row: the way of coding counts, not only the pixels. At 4096 x 4096, or 16,777,216 pixels,
    // the lossless one passes too.
    QTest::newRow("lossless WebP 6000 x 6000") << webpBytes(6000, 6000, true) << false << true;
    QTest::newRow("lossy WebP 6000 x 6000") << webpBytes(6000, 6000, false) << true << false;
    QTest::newRow("lossless WebP 4096 x 4096") << webpBytes(4096, 4096, true) << true << false;
    QTest::newRow("WebP, extended header after another chunk")
        << PictureBomb::webpWithLateExtendedHeaderBytes(16000, 16000) << false << true;
    QTest::newRow("SVG") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" "
                                       "height=\"16\"/>")
                         << false << false;
    QTest::newRow("small picture") << contentOf("png") << true << false;
    QTest::newRow("text") << contentOf("text") << false << false;
    QTest::newRow("empty") << QByteArray() << false << false;
}

void TestPictureFiles::decodingBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    QFETCH(bool, oversized);
    // The name is p.png whatever the row holds, so the rows with other formats show that the
    // suffix has no say.
    const QString path = m_dir + QStringLiteral("/p.png");
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    QCOMPARE(BoundedImageReader::fitsBounds(path), fits);
    QCOMPARE(BoundedImageReader::isOversized(path), oversized);
    // The cost and the verdict must agree: a file that fits has a cost of zero or more, a refused
    // one a negative value.
    QCOMPARE(BoundedImageReader::decodedBytes(path) >= 0, fits);
    if (!fits) {
        // Made directly before the read, so that it counts only what the refusal itself allocates.
        // A refusal has to come from the headers, which is why one block of 1 MiB is already too
        // much.
        TestSupport::AllocationCounter counter;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(BoundedImageReader::read(path).isNull());
        QVERIFY2(clock.elapsed() < TimeoutScale::scaled(2000),
                 qPrintable(QString::number(clock.elapsed())));
        // The counter does not work in every build. Where it cannot count, the limit on time is
        // the only check of the cost.
        if (TestSupport::AllocationCounter::isAvailable())
            QVERIFY2(counter.largestBytes() < 1024 * 1024,
                     qPrintable(QString::number(counter.largestBytes())));
    }
}

// What the bounds let through still decodes, in every format whose headers
// are read here: pictures as encoders write them, and the few kinds written
// by hand (tiles, a top-down BMP, a GIF behind a comment).
void TestPictureFiles::picturesWithinBoundsDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // The sides are odd and unequal, so swapped or rounded sides would show in the size that is
    // read back.
    QImage opaque(37, 21, QImage::Format_RGB32);
    opaque.fill(QColor(200, 40, 90));
    QImage translucent(37, 21, QImage::Format_ARGB32);
    translucent.fill(QColor(200, 40, 90, 128));
    const QSize written(37, 21);
    QTest::newRow("PNG") << encodedPicture(translucent, "PNG") << written;
    QTest::newRow("JPEG") << encodedPicture(opaque, "JPEG") << written;
    QTest::newRow("progressive JPEG") << progressiveJpeg(300, 200) << QSize(300, 200);
    // The encoder has written ten scans already, so ten fewer are repeated and the file ends
    // exactly at the limit.
    QTest::newRow("progressive JPEG of the most scans")
        << PictureBomb::jpegRepeatingLastScan(progressiveJpeg(64, 48),
                                              BoundedImageReader::kMaxJpegScans - 10)
        << QSize(64, 48);
    QTest::newRow("BMP") << encodedPicture(opaque, "BMP") << written;
    // The size read back is positive: the minus in the height is not passed on to the caller.
    QTest::newRow("BMP, top down") << PictureBomb::bmpBytes(4, -4) << QSize(4, 4);
    QTest::newRow("lossy WebP") << encodedPicture(translucent, "WEBP", 80) << written;
    // Qt's WebP writer codes without loss at quality 100, which is how one picture gives both
    // kinds.
    QTest::newRow("lossless WebP") << encodedPicture(translucent, "WEBP", 100) << written;
    QTest::newRow("GIF") << PictureBomb::gifBytes(3, 2, 3, 2) << QSize(3, 2);
    QTest::newRow("GIF behind a comment") << PictureBomb::gifWithCommentBytes(1000) << QSize(1, 1);
    QTest::newRow("icon") << PictureBomb::icoBytes({ encodedPicture(translucent, "PNG") })
                          << written;
    // mid(14) drops the BMP's file header, which an entry of an icon does not carry, and the
    // height of 8 stands for four rows and their mask. The expected size is that of the first
    // entry, the PNG.
    QTest::newRow("icon of a PNG and a BMP entry")
        << PictureBomb::icoBytes({ encodedPicture(translucent, "PNG"),
                                   PictureBomb::bmpBytes(4, 8).mid(14) })
        << written;
    // What the decoders keep besides the pixels, within the bound.
    QImage commented = translucent;
    commented.setText(QStringLiteral("Comment"), QStringLiteral("Taken at the harbour"));
    QTest::newRow("PNG with a short comment") << encodedPicture(commented, "PNG") << written;
    using PictureBomb::pngWithCompressedTextBytes;
    // One chunk each: the PNG's own bytes are fewer than 100.
    QTest::newRow("PNG with a text of 64 KiB, compressed")
        << pngWithCompressedTextBytes("zTXt", 100, 64 * 1024) << QSize(1, 1);
    QTest::newRow("PNG with an international text of 1 MiB, compressed")
        << pngWithCompressedTextBytes("iTXt", 100, 1024 * 1024) << QSize(1, 1);
    // 0xE1 is the marker of the segments that hold EXIF. Sixteen of them, with 65,533 bytes each,
    // come to 1,048,528 bytes.
    QTest::newRow("JPEG with EXIF segments of 1 MiB")
        << PictureBomb::jpegWithSegments(encodedPicture(opaque, "JPEG"), 0xE1, 16) << written;
    // A JPEG segment gives its length in 16 bits and counts those two bytes too, so it carries at
    // most 65,533 bytes. The division rounds down and gives the most full segments that stay
    // within the bound.
    const int segmentsWithinBound = int(BoundedImageReader::kMaxMetadataBytes / 65533);
    QTest::newRow("JPEG with comments up to the bound")
        << PictureBomb::jpegWithSegments(encodedPicture(opaque, "JPEG"), 0xFE,
                                         segmentsWithinBound)
        << written;
    // The same number of segments is refused in hostilePicturesAreRefusedCheaply when they hold
    // comments or EXIF. Here it passes, because only what a decoder holds on to counts against the
    // bound.
    QTest::newRow("JPEG with segments no decoder keeps, past the bound")
        << PictureBomb::jpegWithSegments(encodedPicture(opaque, "JPEG"), 0xE3,
                                         segmentsWithinBound + 1)
        << written;
    QTest::newRow("WebP with XMP of 64 KiB") << PictureBomb::webpWithChunk(37, 21, "XMP ", 65536)
                                             << written;
    // Empty segments and chunks, close to their count (the picture's own
    // segments and chunks count too).
    QTest::newRow("JPEG with empty comments up to the count")
        << PictureBomb::jpegWithSegments(encodedPicture(opaque, "JPEG"), 0xFE,
                                         BoundedImageReader::kMaxJpegSegments - 32, 0)
        << written;
    // Eight below the limit leaves room for the chunks that the PNG itself must have; the JPEG
    // above leaves 32 for its own segments.
    QTest::newRow("PNG with empty chunks up to the count")
        << PictureBomb::pngWithEmptyChunks(BoundedImageReader::kMaxChunks - 8) << QSize(1, 1);
    QTest::newRow("WebP with empty chunks up to the count")
        << PictureBomb::webpWithChunk(37, 21, "JUNK", 0, BoundedImageReader::kMaxChunks - 8)
        << written;
}

void TestPictureFiles::picturesWithinBoundsDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // Without a writer for the format the bytes would be empty; stopping here names that cause,
    // instead of a failed bounds check further down.
    QVERIFY(!bytes.isEmpty());
    // The name has no suffix, so nothing but the content can tell the reader which format it has.
    const QString path = m_dir + QStringLiteral("/picture");
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    QVERIFY(BoundedImageReader::fitsBounds(path));
    QCOMPARE(BoundedImageReader::read(path).size(), size);
}

// The bounds let every picture of the program's own through: the build's
// pictures and emoticons, in each format they come in.
void TestPictureFiles::programPicturesDecode()
{
    QDirIterator files(TestSupport::resourcesDir(), QDir::Files, QDirIterator::Subdirectories);
    QSet<QByteArray> formats;
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray format = BoundedImageReader::formatOf(path);
        // The resources hold files that are no pictures, and these are passed over. The loop alone
        // would also pass over a picture whose format is no longer recognised.
        if (format.isEmpty())
            continue;
        formats.insert(format);
        QVERIFY2(!BoundedImageReader::read(path).isNull(), qPrintable(path));
    }
    // Closes that gap: each of these formats must have been met at least once, so a format that
    // was skipped throughout fails here.
    for (const char *format : { "png", "jpeg", "gif", "webp" })
        QVERIFY2(formats.contains(format), format);
}

// A megabyte of one-byte comment blocks before the frame: the check and the
// read walk them in a few reads each, not one seek and one read per block.
void TestPictureFiles::longGifIsWalkedOnce()
{
    const QString path = m_dir + QStringLiteral("/comment.gif");
    // 524,288 blocks of one byte, each with its length byte in front, make 1,048,576 bytes that
    // have to be walked before the frame is reached.
    QVERIFY(FixtureFiles::writeFile(path, PictureBomb::gifWithCommentBytes(512 * 1024)));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(BoundedImageReader::fitsBounds(path));
    QVERIFY(BoundedImageReader::decodedBytes(path) > 0);
    QCOMPARE(BoundedImageReader::read(path).size(), QSize(1, 1));
    // One limit covers all three calls, so a slow walk in any of them uses up the time of the
    // others.
    QVERIFY2(clock.elapsed() < TimeoutScale::scaled(3000),
             qPrintable(QString::number(clock.elapsed())));
}

// Files that cost a caller gigabytes or seconds: a walk and a decoder that
// read the file differently, formats no picture from outside comes in whose
// handlers decode while they are asked, an icon of endless entries. Every
// way a caller reads a picture refuses each of them cheaply.
void TestPictureFiles::hostilePicturesAreRefusedCheaply_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    const QByteArray hidden = PictureBomb::gifHidingFrameBytes(16000, 16000);
    QTest::newRow("GIF hiding a 16000 x 16000 frame") << hidden << "hidden.gif";
    // The same bytes under a suffix that promises something else must be refused just as cheaply,
    // as with the XBM named large.jpg below.
    QTest::newRow("the same named .png") << hidden << "hidden.png";
    QTest::newRow("TIFF of RGB giving its size twice")
        << PictureBomb::tiffGivingSizeTwice(16000, 1, true) << "twice.tif";
    QTest::newRow("TIFF of grey giving its size twice")
        << PictureBomb::tiffGivingSizeTwice(16000, 1, false) << "twice.tiff";
    // Declares 1,073,676,289 pixels in a few words of text. XBM is not among the formats taken
    // from outside, so it has to be turned down before a handler acts on that size.
    const QByteArray xbm = PictureBomb::xbmBytes(32767, 32767);
    QTest::newRow("XBM declaring 32767 x 32767") << xbm << "large.xbm";
    QTest::newRow("the same named .jpg") << xbm << "large.jpg";
    QTest::newRow("XPM of 200,000 colours") << PictureBomb::xpmBytes(200000) << "colours.xpm";
    // The highest number that the 16-bit entry count in an icon's header can give.
    QTest::newRow("icon of 65,535 entries")
        << PictureBomb::icoOfSharedEntriesBytes(65535) << "entries.ico";
    QTest::newRow("WebP, extended header after another chunk")
        << PictureBomb::webpWithLateExtendedHeaderBytes(16000, 16000) << "late.webp";
    // Texts of a few kilobytes each that the decoder inflates to 7.9 MB.
    using PictureBomb::pngWithCompressedTextBytes;
    const std::pair<const char *, qint64> textFiles[] = {
        { "77 KB", 77 * 1000 }, { "771 KB", 771 * 1000 }, { "3 MB", 3000 * 1000 }
    };
    for (const auto &file : textFiles) {
        // addRow builds the row's name like printf, so each file size gets a row that can be told
        // apart in the results.
        QTest::addRow("PNG of zTXt, %s", file.first)
            << pngWithCompressedTextBytes("zTXt", file.second) << "texts.png";
        QTest::addRow("PNG of compressed iTXt, %s", file.first)
            << pngWithCompressedTextBytes("iTXt", file.second) << "texts.png";
    }
    // The text is inside a PNG that is itself an entry of an icon, so an icon's entries must be
    // held to the same bound on texts as a PNG of its own.
    QTest::newRow("icon of a PNG of zTXt")
        << PictureBomb::icoBytes({ pngWithCompressedTextBytes("zTXt", 77 * 1000) }) << "texts.ico";
    // Kept as they are, past the bound.
    const int segmentsPastBound = int(BoundedImageReader::kMaxMetadataBytes / 65533) + 1;
    QTest::newRow("JPEG of comments past the bound")
        << PictureBomb::jpegWithSegments(encodedPicture("JPEG"), 0xFE, segmentsPastBound)
        << "comments.jpg";
    QTest::newRow("JPEG of EXIF past the bound")
        << PictureBomb::jpegWithSegments(encodedPicture("JPEG"), 0xE1, segmentsPastBound)
        << "exif.jpg";
    // A single chunk that is one byte longer than all metadata together may be.
    QTest::newRow("WebP of EXIF past the bound")
        << PictureBomb::webpWithChunk(4, 3, "EXIF", int(BoundedImageReader::kMaxMetadataBytes) + 1)
        << "exif.webp";
    // Empty segments and chunks hold no bytes, but each costs the decoder: a
    // JPEG of 100,000 empty comments (391 KB) took 12 s to decode, a WebP's
    // demuxer keeps a record of every chunk, and Qt reads a PNG's chunks after
    // its picture one at a time.
    const int segmentsPastCount = BoundedImageReader::kMaxJpegSegments + 1;
    QTest::newRow("JPEG of empty comments past the count")
        << PictureBomb::jpegWithSegments(encodedPicture("JPEG"), 0xFE, segmentsPastCount, 0)
        << "comments.jpg";
    QTest::newRow("JPEG of empty EXIF past the count")
        << PictureBomb::jpegWithSegments(encodedPicture("JPEG"), 0xE1, segmentsPastCount, 0)
        << "exif.jpg";
    QTest::newRow("JPEG of 100,000 empty comments")
        << PictureBomb::jpegWithSegments(encodedPicture("JPEG"), 0xFE, 100000, 0)
        << "comments.jpg";
    // One chunk past the limit already refuses the file, whereas picturesWithinBoundsDecode lets a
    // PNG through that stays just below it.
    QTest::newRow("PNG of empty chunks past the count")
        << PictureBomb::pngWithEmptyChunks(BoundedImageReader::kMaxChunks + 1) << "chunks.png";
    QTest::newRow("WebP of empty chunks past the count")
        << PictureBomb::webpWithChunk(2, 2, "JUNK", 0, BoundedImageReader::kMaxChunks + 1)
        << "chunks.webp";
}

void TestPictureFiles::hostilePicturesAreRefusedCheaply()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    const QString path = m_dir + QLatin1Char('/') + name;
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    // Each function returns true when its caller got the expected answer. fixImageSuffix has no
    // way to refuse, so any path will do there and only its cost is of interest; it is told not to
    // remove the source, because the entry behind it still reads the file. The functions refer to
    // the local path and must not outlive this test.
    const std::pair<const char *, std::function<bool()>> entryPoints[] = {
        { "bounds", [&] { return !BoundedImageReader::fitsBounds(path); } },
        { "cost", [&] { return BoundedImageReader::decodedBytes(path) == -1; } },
        { "read", [&] { return BoundedImageReader::read(path).isNull(); } },
        { "pixmap", [&] { return BoundedImageReader::readPixmap(path).isNull(); } },
        { "content reader",
          [&] {
              QImageReader reader(path);
              // Makes the reader go by the bytes, so that a wrong suffix does not spare it the
              // hostile content.
              reader.setDecideFormatFromContent(true);
              return BoundedImageReader::read(&reader).isNull();
          } },
        { "suffix check",
          [&] { return !CommonFun::fixImageSuffix(path, QStringLiteral("fb"), false).isEmpty(); } },
        { "round head picture", [&] { return CommonFun::roundPixmapFromFile(path, 40).isNull(); } },
    };
    for (const auto &entryPoint : entryPoints) {
        // The counter and the clock start anew for each way of reading, so that a cost is reported
        // under the name of the call that caused it.
        TestSupport::AllocationCounter counter;
        QElapsedTimer clock;
        clock.start();
        QVERIFY2(entryPoint.second(), entryPoint.first);
        QVERIFY2(clock.elapsed() < TimeoutScale::scaled(2000),
                 qPrintable(QStringLiteral("%1: %2 ms").arg(entryPoint.first).arg(clock.elapsed())));
        if (TestSupport::AllocationCounter::isAvailable())
            QVERIFY2(counter.largestBytes() < 1024 * 1024,
                     qPrintable(QStringLiteral("%1: %2 bytes")
                                    .arg(entryPoint.first)
                                    .arg(counter.largestBytes())));
    }
}

// A picture is read only in the formats of where it comes from, known by its
// first bytes: from outside PNG, JPEG, GIF, BMP, ICO and WebP; added by the
// user XPM too. Whatever else a handler could read is no picture here.
void TestPictureFiles::formatsOfEachOrigin_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("origin");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("decodes");
    QImage picture(5, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 200));
    // The origin travels through the data table as an int and is turned back into the enum by the
    // test, which spares declaring a metatype.
    const int outside = BoundedImageReader::FromOutside;
    const int user = BoundedImageReader::AddedByUser;
    QTest::newRow("PNG") << encodedPicture(picture, "PNG") << outside << QByteArray("png") << true;
    QTest::newRow("JPEG") << encodedPicture(picture, "JPEG") << outside << QByteArray("jpeg")
                          << true;
    QTest::newRow("GIF") << kGif << outside << QByteArray("gif") << true;
    QTest::newRow("BMP") << encodedPicture(picture, "BMP") << outside << QByteArray("bmp") << true;
    QTest::newRow("icon") << PictureBomb::icoBytes({ encodedPicture(picture, "PNG") }) << outside
                          << QByteArray("ico") << true;
    QTest::newRow("WebP") << encodedPicture(picture, "WEBP") << outside << QByteArray("webp")
                          << true;
    // The same bytes go to both origins, so the difference between the next two rows can only come
    // from the origin.
    const QByteArray xpm = encodedPicture(picture, "XPM");
    QTest::newRow("XPM from outside") << xpm << outside << QByteArray() << false;
    QTest::newRow("XPM added by the user") << xpm << user << QByteArray("xpm") << true;
    QTest::newRow("XPM of the most colours, added by the user")
        << PictureBomb::xpmBytes(BoundedImageReader::kMaxXpmColours) << user << QByteArray("xpm")
        << true;
    // The format is still recognised, and only the decoding is refused. In the rows of a format
    // that is not allowed, the name of the format stays empty as well.
    QTest::newRow("XPM of a colour more, added by the user")
        << PictureBomb::xpmBytes(BoundedImageReader::kMaxXpmColours + 1) << user
        << QByteArray("xpm") << false;
    QTest::newRow("XPM of 200,000 colours, added by the user")
        << PictureBomb::xpmBytes(200000) << user << QByteArray("xpm") << false;
    QTest::newRow("TIFF, added by the user") << encodedPicture(picture, "TIFF") << user
                                             << QByteArray() << false;
    QTest::newRow("XBM, added by the user") << PictureBomb::xbmBytes(8, 8) << user << QByteArray()
                                            << false;
    QTest::newRow("PPM") << encodedPicture(picture, "PPM") << user << QByteArray() << false;
    // The third byte of the file holds the type, 1 for an icon and 2 for a cursor. Nothing else
    // differs from the icon that is accepted above.
    QTest::newRow("cursor") << PictureBomb::icoBytes({ encodedPicture(picture, "PNG") })
                                   .replace(2, 1, "\2")
                            << user << QByteArray() << false;
}

void TestPictureFiles::formatsOfEachOrigin()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, origin);
    QFETCH(QByteArray, format);
    QFETCH(bool, decodes);
    QVERIFY(!bytes.isEmpty());
    const auto from = BoundedImageReader::Origin(origin);
    // The suffix names none of them: the content decides.
    const QString path = m_dir + QStringLiteral("/picture.png");
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    QCOMPARE(BoundedImageReader::formatOf(path, from), format);
    QCOMPARE(BoundedImageReader::fitsBounds(path, from), decodes);
    // An empty format leaves the choice to the content, and this read is then the measure for the
    // one that names the format.
    const QImage read = BoundedImageReader::read(path, QByteArray(), from);
    QCOMPARE(!read.isNull(), decodes);
    if (decodes) {
        QCOMPARE(BoundedImageReader::read(path, format, from).size(), read.size());
        // A named format is binding: asking for PNG when the file holds something else, or for GIF
        // when it holds a PNG, must give no picture rather than fall back to the content.
        QVERIFY(BoundedImageReader::read(path, format == "png" ? "gif" : "png", from).isNull());
    }
}

// An animation plays only when the copies a player keeps of its canvas fit
// the bounds and a frame is drawn in time; a still picture is no animation.
void TestPictureFiles::animationsPlayWithinTheBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    using PictureBomb::animatedGifBytes;
    // An empty format in the second column means that the file is not to be played. The number of
    // frames alone would not say so: the canvas here is 64 times as large as the one in the next
    // row.
    QTest::newRow("3,000 frames on 8192 x 8192") << animatedGifBytes(8192, 8192, 3000)
                                                  << QByteArray();
    QTest::newRow("1024 x 1024") << animatedGifBytes(1024, 1024, 3) << QByteArray("gif");
    // One column more than the canvas above, with the same three frames, is already too much.
    QTest::newRow("1025 x 1024") << animatedGifBytes(1025, 1024, 3) << QByteArray();
    QTest::newRow("small") << animatedGifBytes(40, 30, 3) << QByteArray("gif");
    QTest::newRow("GIF hiding a large frame") << PictureBomb::gifHidingFrameBytes(16000, 16000)
                                              << QByteArray();
    QTest::newRow("WebP") << PictureBomb::webpBytes(64, 64, true) << QByteArray("webp");
    QTest::newRow("PNG") << contentOf("png") << QByteArray();
    QTest::newRow("XBM") << PictureBomb::xbmBytes(8, 8) << QByteArray();
}

void TestPictureFiles::animationsPlayWithinTheBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    // Always named .gif, so the answer "webp" in one of the rows can only come from the bytes.
    const QString path = m_dir + QStringLiteral("/moving.gif");
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    QCOMPARE(BoundedImageReader::playableFormat(path), format);
}

// A stream that cannot seek: its headers are peeked at, so what the bounds
// refuse is refused there too, and a picture within them is let through. An
// icon, whose entries Qt reaches by seeking, is not read from a stream.
void TestPictureFiles::boundsOfAStream_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fits");
    QTest::newRow("small PNG") << contentOf("png") << true;
    QTest::newRow("PNG, one side too long") << PictureBomb::pngBytes(16385, 2) << false;
    QTest::newRow("16-bit PNG, 16384 x 4096") << PictureBomb::pngBytes(16384, 4096, 16, 6) << false;
    QTest::newRow("small GIF") << PictureBomb::gifBytes(3, 2, 3, 2) << true;
    QTest::newRow("GIF screen too wide") << PictureBomb::gifBytes(16385, 2, 1, 1) << false;
    // As a file, this same icon is within the bounds in decodingBounds. What refuses it here is
    // the stream.
    QTest::newRow("icon holding 16 x 16")
        << PictureBomb::icoBytes({ PictureBomb::pngBytes(16, 16, 8, 6) }) << false;
    // Texts past what is seen of a stream are not known to be bounded.
    QTest::newRow("PNG with a compressed text past the first 64 KiB")
        << PictureBomb::pngWithCompressedTextBytes("zTXt", 100 * 1000, 16) << false;
}

void TestPictureFiles::boundsOfAStream()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fits);
    // Works on the bytes without copying them, so they have to live longer than the stream, and
    // the stream longer than the reader below.
    SequentialBuffer stream(&bytes);
    QVERIFY(stream.open(QIODevice::ReadOnly));
    QImageReader reader(&stream);
    // The check may only peek: bytes it took from a stream that cannot go back would be missing
    // when the reader decodes the picture.
    QCOMPARE(BoundedImageReader::fitsBounds(&reader), fits);
}

// A few hundred bytes declaring 46000 x 46000 pixels: the suffix operations
// look at it without allocating the picture.
void TestPictureFiles::oversizedPictureIsNotDecoded()
{
    const QString path = m_dir + QStringLiteral("/bomb.png");
    QVERIFY(FixtureFiles::writeFile(path, PictureBomb::pngBytes(46000, 46000)));
    TestSupport::AllocationCounter counter;
    // The suffix is already right, so the path comes back unchanged and the file stays although
    // removing was asked for; the calls below depend on it still being there.
    QCOMPARE(CommonFun::fixImageSuffix(path, QStringLiteral("fb"), true), path);
    QCOMPARE(CommonFun::detectImageSuffix(path), QStringLiteral("png"));
    QString fixed = path;
    QVERIFY(!CommonFun::fixImageFileSuffix(fixed));
    QCOMPARE(fixed, path);
    // Decoded at four bytes a pixel, the picture would take 8,464,000,000 bytes, so a decoding
    // attempt cannot hide below a limit of 64 MiB.
    if (TestSupport::AllocationCounter::isAvailable())
        QVERIFY2(counter.largestBytes() < 64 * 1024 * 1024,
                 qPrintable(QString::number(counter.largestBytes())));
}

void TestPictureFiles::languageForLocale_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("country");
    // "zh_TW" needs both parts, Chinese as the language and Hong Kong or Taiwan as the country.
    // English in Hong Kong gives "zh_CN", and so does Chinese in Macau or Singapore.
    QTest::addColumn<QString>("expected");
    QTest::newRow("Chinese, Hong Kong")
        << int(QLocale::Chinese) << int(QLocale::HongKong) << "zh_TW";
    QTest::newRow("Chinese, Taiwan") << int(QLocale::Chinese) << int(QLocale::Taiwan) << "zh_TW";
    QTest::newRow("Chinese, China") << int(QLocale::Chinese) << int(QLocale::China) << "zh_CN";
    QTest::newRow("Chinese, Macau") << int(QLocale::Chinese) << int(QLocale::Macau) << "zh_CN";
    QTest::newRow("Chinese, Singapore")
        << int(QLocale::Chinese) << int(QLocale::Singapore) << "zh_CN";
    QTest::newRow("English") << int(QLocale::English) << int(QLocale::UnitedStates) << "zh_CN";
    QTest::newRow("English, Hong Kong")
        << int(QLocale::English) << int(QLocale::HongKong) << "zh_CN";
    QTest::newRow("Japanese") << int(QLocale::Japanese) << int(QLocale::Japan) << "zh_CN";
}

void TestPictureFiles::languageForLocale()
{
    QFETCH(int, language);
    QFETCH(int, country);
    QFETCH(QString, expected);
    // The table holds plain ints, which are turned back into QLocale's enums here.
    QCOMPARE(CommonFun::languageForLocale(QLocale::Language(language), QLocale::Country(country)),
             expected);
}

void TestPictureFiles::getLanguage()
{
    const QString ini = CommonFun::getNewIMInfoIniPath();
    // A language stored by an earlier test or run would win over the locale and make the first two
    // comparisons fail.
    QFile::remove(ini);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::Taiwan));
    QCOMPARE(CommonFun::getLanguage(), QStringLiteral("zh_TW"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(CommonFun::getLanguage(), QStringLiteral("zh_CN"));
    {
        // The block ends the object before the language is asked for, as QSettings writes its
        // values to disk at the latest in its destructor.
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("languageSetting/language"), QStringLiteral("en"));
    }
    // The default locale still says English, which gave "zh_CN" a moment ago, so "en" can only
    // come from the file.
    QCOMPARE(CommonFun::getLanguage(), QStringLiteral("en"));
    QFile::remove(ini);
}

// Climbs from the weakest source to the strongest. Without a file and a translator the bare key
// comes back, the translator turns it into words, an empty title in the file changes nothing, and
// only a title with text takes precedence.
void TestPictureFiles::productTitle()
{
    const QString ini = CommonFun::getVersionIniPath();
    // QFile makes no folders, so opening the file for writing below would fail if the settings
    // folder were not there yet.
    QDir().mkpath(QFileInfo(ini).absolutePath());
    QFile::remove(ini);
    QCOMPARE(CommonFun::getProductTitle(), QStringLiteral("lumexShowName"));
    QCoreApplication::installTranslator(&m_translator);
    QCOMPARE(CommonFun::getProductTitle(), QStringLiteral("途万即时通"));

    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[ThisVersion]\ntitle=\nthisversion=5.44.3.0\n");
    // Closed before the title is asked for, so the text is on disk and no longer in this object's
    // buffer; the same object is opened again further down.
    file.close();
    QCOMPARE(CommonFun::getProductTitle(), QStringLiteral("途万即时通"));

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Written as plain UTF-8, not with the escapes QSettings would use, so the title has to be
    // read in that coding to come out whole.
    file.write(QStringLiteral("[ThisVersion]\ntitle=途万 企业版\n").toUtf8());
    file.close();
    QCOMPARE(CommonFun::getProductTitle(), QStringLiteral("途万 企业版"));
    QFile::remove(ini);
}

void TestPictureFiles::clientVersion()
{
    QCOMPARE(CommonFun::getClientVersion(), QStringLiteral("5.44.3.0"));
    // Both functions must give the same text. The number in the line above is written out and has
    // to change together with the program's version.
    QCOMPARE(CommonFun::getClientVersion(), CommonFun::getClientVersionString());
}

// A template is read from the working directory when it is there, else from
// the program's directory; a missing one gives an empty text.
void TestPictureFiles::textFileContent()
{
    // Holds letters beyond Latin-1 and a closing line break, so a wrong coding or a trimmed end
    // would show in the comparison.
    const QString chinese = QStringLiteral("<p>收藏的消息 – 模板</p>\n");
    const QString work = m_dir + QStringLiteral("/work");
    const QString program = m_dir + QStringLiteral("/program");
    const QString relative = QStringLiteral("Resources/Html/messageTemplate/Message_Favorite.html");
    auto write
        = [](const QString &path, const QString &text) { return FixtureFiles::writeFile(path, text.toUtf8()); };
    // local.html is put into both folders with different texts, so the text that comes back tells
    // which of the two was read.
    QVERIFY(write(work + QStringLiteral("/local.html"), chinese));
    QVERIFY(write(program + QLatin1Char('/') + relative, QStringLiteral("from the program")));
    QVERIFY(write(program + QStringLiteral("/local.html"), QStringLiteral("not this one")));

    QVERIFY(QDir::setCurrent(work));
    // Read in this process, where the working directory has just been changed; cleanup moves it
    // back to the sandbox root.
    QCOMPARE(TextFileContent(QStringLiteral("local.html")).text(), chinese);
    QCOMPARE(TextFileContent(QStringLiteral("missing.html")).text(), QString());

    // The program's directory is where its executable lies, which this process cannot change for
    // itself. So the test program is copied into the case's program folder and run from there as a
    // child, with the work folder as its working directory.
    const QString copy = copyProgramTo(program);
    QVERIFY(!copy.isEmpty());
    // Starts the templateText case in the copy and turns its hexadecimal answer back into text.
    auto childText = [&](const QString &path) {
        const TestSupport::ChildResult result
            = TestSupport::runChild(QStringLiteral("templateText"), { path }, copy, work);
        return QString::fromUtf8(
            QByteArray::fromHex(TestSupport::parseKeyValueLines(result.standardOutput)
                                    .value(QStringLiteral("text"))
                                    .toLatin1()));
    };
    // This template lies only in the program folder, so the search must have gone on after finding
    // nothing in the working directory.
    QCOMPARE(childText(relative), QStringLiteral("from the program"));
    // Both folders hold this name, and the one in the working directory has to win.
    QCOMPARE(childText(QStringLiteral("local.html")), chinese);
    QCOMPARE(childText(QStringLiteral("missing.html")), QString());
}

TOVANE_TEST_MAIN(TestPictureFiles, QCoreApplication)

#include "tst_picture_files.moc"
