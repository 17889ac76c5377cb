/*
 * Checks the picture helpers of CommonFun and the frame pacing of PacedMovie. Most tests write a
 * small picture of known colours into a case folder, pass its path or pixmap to a helper, and
 * probe single pixels of the result for colour and alpha. The icon font is loaded through a path
 * relative to the working folder and stays registered for the life of the process, so the tests
 * share one font folder as their working directory. Cases that need a fresh process, with another
 * DPI or with no font file, run as child cases that print key=value lines for the parent to parse.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/pacedmovie.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "picturebomb.h"
#include "picturesupport/fixturefiles.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

using FixtureFiles::solid;

namespace {

// Relative, so it resolves against the working directory; whoever asks for the icon font must have
// changed into the right folder first.
const QString kIconFontPath = QStringLiteral("Resources/BaseConfig/tovaneimiconfont.ttf");
const QChar kSquareGlyph(0xE600); // the fixture font's filled square

bool savePicture(const QImage &image, const QString &path, const char *format = "PNG")
{
    // QImage::save does not create folders, and the mask in topicMask lies several levels deep.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, format);
}

// Three bands of red, green and blue, across (vertical bands) or down.
QImage bands(const QSize &size, bool across, int first, int second)
{
    // The whole image starts blue, so only the first two bands are painted and the rest is the
    // third. With a width of 400, first 150 and second 250, red covers columns 0-149, green
    // 150-249 and blue 250-399.
    QImage image = solid(size, Qt::blue);
    QPainter painter(&image);
    if (across) {
        painter.fillRect(0, 0, first, size.height(), Qt::red);
        painter.fillRect(first, 0, second - first, size.height(), Qt::green);
    } else {
        painter.fillRect(0, 0, size.width(), first, Qt::red);
        painter.fillRect(0, first, size.width(), second - first, Qt::green);
    }
    return image;
}

int alphaAt(const QPixmap &pixmap, int x, int y)
{
    // Converts the whole pixmap on every call, which is fine for a few probes; loops over many
    // pixels convert once and read the image themselves.
    return qAlpha(pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// The box of pixels a glyph covered (alpha above half).
QRect inkBox(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // A null rectangle united with another gives the other, so the first inked pixel sets the box.
    // A fully transparent pixmap leaves it empty, with width 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// QFile::copy refuses to overwrite, so this returns false when the font is already in place;
// remove the old file before installing again.
bool installFixtureFont(const QString &dir)
{
    const QString target = dir + QLatin1Char('/') + kIconFontPath;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(TestPaths::inBuildTree(ICON_FONT_FIXTURE), target);
}

} // namespace

// The glyph drawn with the fixture font in args[0] under the DPI the parent
// set; prints the width of its ink.
TOVANE_CHILD_CASE(glyphWidth)
{
    // Must come before the first use of the icon font, because the font path is relative.
    QDir::setCurrent(args.value(0));
    const QPixmap pixmap
        = CommonFun::iconFontPixmap(QString(kSquareGlyph), Qt::black, QSize(64, 64), 16);
    // The parent reads this line back through parseKeyValueLines under the key "width".
    printf("width=%d\n", inkBox(pixmap).width());
    return 0;
}

// No font file in the working directory: the application font at 12 pixels,
// one warning naming the file however often it is asked for.
TOVANE_CHILD_CASE(missingIconFont)
{
    QDir::setCurrent(args.value(0));
    AppContext context;
    LogCapture log;
    // Bound before the first font request, so that the warning about the missing file is caught.
    log.bind(&context, args.value(0) + QStringLiteral("/Debug.log"));
    const QFont first = CommonFun::getIconFont();
    const QFont second = CommonFun::getIconFont();
    // A plain letter, which an ordinary text font can draw; the square's code is in the private
    // use area and would prove nothing here. This is also the third request for the font that must
    // not add a warning.
    const QPixmap glyph
        = CommonFun::iconFontPixmap(QStringLiteral("W"), Qt::black, QSize(32, 32), 20);
    bool arrived = false;
    int warnings = 0;
    // The parent checks "arrived" as well as the count, so the number of warnings is not judged
    // alone.
    for (const LogFileText::Entry &entry : log.entriesUpToNow(&arrived)) {
        if (entry.message.contains(QLatin1String("tovaneimiconfont.ttf")))
            ++warnings;
    }
    // The context is a local object, so CommonFun must let go of it before this function ends.
    CommonFun::setAppContext(nullptr);
    delete log.thread;
    delete log.writer;
    printf("arrived=%d\nwarnings=%d\nfirst=%d\nsecond=%d\nsameFamily=%d\nink=%d\n", int(arrived),
           warnings, first.pixelSize(), second.pixelSize(),
           int(first.family() == QGuiApplication::font().family()), int(!inkBox(glyph).isEmpty()));
    return 0;
}

// Qt Test runs the slots in the order they are declared: initTestCase once before them, cleanup
// after each test or data row. The _data slots fill the table for the test of the same name.
class TestPicturePixmaps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void iconFontRegisteredOnce();
    void iconFontGlyph();
    void iconFontGlyphScaledByDpi();
    void contextFontWins();
    void missingIconFont();
    void circles_data();
    void circles();
    void roundedRect();
    void crop_data();
    void crop();
    void topicMask();
    void animationsPlayAtABoundedRate_data();
    void animationsPlayAtABoundedRate();
    void heldFrameKeepsAStop();

private:
    // Holds the installed font; the working directory whenever a test begins.
    QString m_fontDir;
    // Holds the pictures. Rows of one test reuse the same file names, so each row writes its own
    // content again.
    QString m_dir;
};

void TestPicturePixmaps::initTestCase()
{
    // The icon font is registered once per process, from the working folder.
    m_fontDir = TestSupport::makeCaseDir(QStringLiteral("font"));
    // If this fails in initTestCase, Qt Test runs none of the tests, which could not find their
    // font anyway.
    QVERIFY(installFixtureFont(m_fontDir));
    QVERIFY(QDir::setCurrent(m_fontDir));
    m_dir = TestSupport::makeCaseDir(QStringLiteral("pixmaps"));
}

// Runs even after a test that returned early on a failed check, so a context or working directory
// set there does not carry over into the next test.
void TestPicturePixmaps::cleanup()
{
    CommonFun::setAppContext(nullptr);
    QDir::setCurrent(m_fontDir);
}

void TestPicturePixmaps::iconFontRegisteredOnce()
{
    const QFont first = CommonFun::getIconFont();
    QCOMPARE(first.family(), QStringLiteral("TovaneFixtureIcons"));
    QCOMPARE(first.pixelSize(), 12);
    // The strategy is a set of flags, so only the antialiasing bit is tested and others may be set
    // too.
    QVERIFY(first.styleStrategy() & QFont::PreferAntialias);
    // The file is not read again: gone, the font still serves.
    QVERIFY(QFile::remove(m_fontDir + QLatin1Char('/') + kIconFontPath));
    QFont changed = CommonFun::getIconFont();
    QCOMPARE(changed.family(), first.family());
    QCOMPARE(changed.pixelSize(), 12);
    // Put back because the glyphWidth child starts as a new process and must register the font
    // from this folder itself.
    QVERIFY(installFixtureFont(m_fontDir));
}

void TestPicturePixmaps::iconFontGlyph()
{
    // A 16-pixel glyph on a 32-pixel canvas leaves a clear margin all round, which is what the
    // transparent corners rely on.
    const QPixmap pixmap
        = CommonFun::iconFontPixmap(QString(kSquareGlyph), QColor(200, 0, 0), QSize(32, 32), 16);
    QCOMPARE(pixmap.size(), QSize(32, 32));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(QColor::fromRgba(image.pixel(16, 16)), QColor(200, 0, 0));
    for (const QPoint &corner : { QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31) })
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    // The square is 0.8 em wide: 16 pixels give about 13, centred.
    const QRect box = inkBox(pixmap);
    // 0.8 of 16 is 12.8. One pixel of tolerance allows for how the antialiased edges fall around
    // the half-alpha limit of inkBox.
    QVERIFY2(qAbs(box.width() - 13) <= 1, qPrintable(QString::number(box.width())));
    QVERIFY(qAbs(box.center().x() - 16) <= 1);
    QVERIFY(CommonFun::iconFontPixmap(QString(kSquareGlyph), Qt::red, QSize(), 16).isNull());
}

void TestPicturePixmaps::iconFontGlyphScaledByDpi()
{
    // The reference width is measured in this process, before the DPI variable is set for the
    // child.
    const int plain
        = inkBox(CommonFun::iconFontPixmap(QString(kSquareGlyph), Qt::black, QSize(64, 64), 16))
              .width();
    // 144 against the usual 96 DPI gives the factor 1.5.
    qputenv("TOVANE_DPI", "144");
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("glyphWidth"), { m_fontDir });
    // Unset before the checks, since a failing check returns at once and would leave the variable
    // set for later tests.
    qunsetenv("TOVANE_DPI");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    // A missing or unreadable value becomes 0 and fails the comparison below. With a plain width
    // of 13, the integer sum 13 * 3 / 2 gives 19, so 18 to 20 pass; 0.8 of 24 is 19.2.
    const int scaled = TestSupport::parseKeyValueLines(result.standardOutput)
                           .value(QStringLiteral("width"))
                           .toInt();
    // 16 pixels at 1.5 are 24: the ink grows by the same factor.
    QVERIFY2(qAbs(scaled - plain * 3 / 2) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(plain).arg(scaled)));
}

void TestPicturePixmaps::contextFontWins()
{
    AppContext context;
    QFont font(QStringLiteral("Serif"));
    // Differs from the 12 pixels of the registered icon font, so the two cannot be mistaken for
    // each other.
    font.setPixelSize(21);
    context.setIconFont(&font);
    CommonFun::setAppContext(&context);
    QCOMPARE(CommonFun::getIconFont(), font);
    // With no context set, the registered fixture font must serve again. Clearing it here also
    // ends the use of the two local objects.
    CommonFun::setAppContext(nullptr);
    QCOMPARE(CommonFun::getIconFont().family(), QStringLiteral("TovaneFixtureIcons"));
}

void TestPicturePixmaps::missingIconFont()
{
    // Needs a child process: this one has already registered the fixture font, so a missing file
    // would go unnoticed.
    const QString empty = TestSupport::makeCaseDir(QStringLiteral("nofont"));
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("missingIconFont"), { empty });
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("arrived"), QStringLiteral("1"));
    QCOMPARE(values.value("warnings"), QStringLiteral("1"));
    QCOMPARE(values.value("first"), QStringLiteral("12"));
    QCOMPARE(values.value("second"), QStringLiteral("12"));
    QCOMPARE(values.value("sameFamily"), QStringLiteral("1"));
    QCOMPARE(values.value("ink"), QStringLiteral("1"));
}

void TestPicturePixmaps::circles_data()
{
    QTest::addColumn<QString>("source"); // "file", "imageFile", "pixmap"
    QTest::addColumn<int>("diameter");
    QTest::newRow("from a file") << "file" << 40;
    QTest::newRow("from an image file") << "imageFile" << 40;
    // An odd diameter: the last pixel is 24 and the middle is 12, with no half pixel lost on
    // either side.
    QTest::newRow("from a pixmap") << "pixmap" << 25;
}

void TestPicturePixmaps::circles()
{
    QFETCH(QString, source);
    QFETCH(int, diameter);

    const QString path = m_dir + QStringLiteral("/head.png");
    // The picture is 60x40, not square, so the helpers must still make a full circle from a source
    // of other proportions.
    QVERIFY(savePicture(solid(QSize(60, 40), QColor(10, 160, 90)), path));
    QPixmap circle;
    if (source == QLatin1String("file"))
        circle = CommonFun::roundPixmapFromFile(path, diameter);
    else if (source == QLatin1String("imageFile"))
        circle = CommonFun::roundPixmapFromImageFile(path, diameter);
    else
        circle = CommonFun::roundPixmap(QPixmap(path), diameter);
    QCOMPARE(circle.size(), QSize(diameter, diameter));
    const int last = diameter - 1;
    for (const QPoint &corner :
         { QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last) })
        QCOMPARE(alphaAt(circle, corner.x(), corner.y()), 0);
    // The sides are probed one pixel in from the edge and need only be more than half opaque, as
    // the rim itself may be antialiased. For diameter 40 the probes are (20, 1) and (1, 20).
    const QImage image = circle.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(QColor::fromRgba(image.pixel(diameter / 2, diameter / 2)), QColor(10, 160, 90));
    // The circle touches the middle of each side.
    QVERIFY(qAlpha(image.pixel(diameter / 2, 1)) > 128);
    QVERIFY(qAlpha(image.pixel(1, diameter / 2)) > 128);

    // Not a picture: nothing to show, from either reader.
    const QString text = m_dir + QStringLiteral("/head.txt");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    QVERIFY(CommonFun::roundPixmapFromFile(text, diameter).isNull());
    QVERIFY(CommonFun::roundPixmapFromImageFile(text, diameter).isNull());
    // The file is a good picture, so the null result comes from the diameter alone.
    QVERIFY(CommonFun::roundPixmapFromFile(path, 0).isNull());
}

void TestPicturePixmaps::roundedRect()
{
    const QString path = m_dir + QStringLiteral("/card.png");
    QVERIFY(savePicture(solid(QSize(30, 30), QColor(250, 200, 0)), path));
    // Both ways in, from a path and from a loaded pixmap, must give the same shape. The 30x30
    // source has to fill 80x40, so its proportions are not kept by leaving part of the card empty.
    for (const QPixmap &rounded :
         { CommonFun::roundedRectPixmapFromFile(path, QSize(80, 40), 10),
           CommonFun::roundedRectPixmap(QPixmap(path), QSize(80, 40), 10) }) {
        QCOMPARE(rounded.size(), QSize(80, 40));
        for (const QPoint &corner : { QPoint(0, 0), QPoint(79, 0), QPoint(0, 39), QPoint(79, 39) })
            QCOMPARE(alphaAt(rounded, corner.x(), corner.y()), 0);
        // Straight edges between the corners, opaque inside.
        QCOMPARE(alphaAt(rounded, 40, 0), 255);
        QCOMPARE(alphaAt(rounded, 0, 20), 255);
        QCOMPARE(alphaAt(rounded, 40, 20), 255);
        // A 10-pixel corner: 2 pixels in along the diagonal is still outside.
        QCOMPARE(alphaAt(rounded, 1, 1), 0);
        // With the arc's centre at (10, 10), the middle of pixel (5, 5) is about 6.4 away and
        // inside, while that of (1, 1) is about 12 away and outside.
        QCOMPARE(alphaAt(rounded, 5, 5), 255);
    }
    // A file that does not exist gives a null pixmap.
    QVERIFY(
        CommonFun::roundedRectPixmapFromFile(m_dir + QStringLiteral("/none.png"), QSize(8, 8), 2)
            .isNull());
}

void TestPicturePixmaps::crop_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<QColor>("expectedColour"); // every pixel; invalid: a null pixmap

    // The height already fits, so only the sides go: (400 - 100) / 2 = 150 columns on each,
    // leaving just the green band.
    QTest::newRow("400x100 to 100x100: the middle")
        << bands(QSize(400, 100), true, 150, 250) << QSize(100, 100) << QSize(100, 100)
        << QColor(Qt::green);
    // A picture smaller than the target is not enlarged.
    QTest::newRow("50x50 stays") << solid(QSize(50, 50), Qt::green) << QSize(100, 100)
                                 << QSize(50, 50) << QColor(Qt::green);
    // Scaled to cover the target the picture is 100x100, and the middle 50 rows, 25 to 74, come
    // from source rows 75 to 224: the green band exactly.
    QTest::newRow("300x300 to 100x50") << bands(QSize(300, 300), false, 75, 225) << QSize(100, 50)
                                       << QSize(100, 50) << QColor(Qt::green);
    QTest::newRow("100x400 to 100x100") << bands(QSize(100, 400), false, 150, 250)
                                        << QSize(100, 100) << QSize(100, 100) << QColor(Qt::green);
    // Scaled to cover, this is 250x100; the middle 100 columns start at 75, which is source column
    // 150, where green begins.
    QTest::newRow("500x200 to 100x100") << bands(QSize(500, 200), true, 150, 350) << QSize(100, 100)
                                        << QSize(100, 100) << QColor(Qt::green);
    // Targets with a side of zero or less give a null pixmap, whether the picture is smaller or
    // larger than the target.
    QTest::newRow("zero width") << solid(QSize(50, 50), Qt::green) << QSize(0, 10) << QSize()
                                << QColor();
    QTest::newRow("zero height") << solid(QSize(500, 500), Qt::green) << QSize(10, 0) << QSize()
                                 << QColor();
    QTest::newRow("negative") << solid(QSize(50, 50), Qt::green) << QSize(-1, 10) << QSize()
                              << QColor();
    // A null picture tells crop() to write a broken file instead of saving an image.
    QTest::newRow("unreadable file") << QImage() << QSize(10, 10) << QSize() << QColor();
}

void TestPicturePixmaps::crop()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, target);
    QFETCH(QSize, expectedSize);
    QFETCH(QColor, expectedColour);

    const QString path = m_dir + QStringLiteral("/crop.png");
    // Without this, a failed write could leave the picture of the row before to be read.
    QFile::remove(path);
    if (picture.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Begins like a PNG signature but breaks off, so the content cannot be decoded.
        file.write("\x89PNG broken");
    } else {
        QVERIFY(savePicture(picture, path));
    }
    const QPixmap result = CommonFun::cropPixmapToSize(path, target);
    // An invalid colour is the table's sign for an expected null pixmap, which has no pixels to
    // compare.
    if (!expectedColour.isValid()) {
        QVERIFY(result.isNull());
        return;
    }
    QCOMPARE(result.size(), expectedSize);
    const QImage image = result.toImage().convertToFormat(QImage::Format_ARGB32);
    // Checks every pixel, so a crop shifted by one column in the 400x100 row would show a red or
    // blue edge.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(QColor::fromRgba(image.pixel(x, y)), expectedColour);
}

// The mask's shape (here: its right half) cut out of the picture.
void TestPicturePixmaps::topicMask()
{
    // The mask, like the font, is looked up from the working directory; cleanup() changes back.
    QVERIFY(QDir::setCurrent(m_dir));
    const QString maskPath = m_dir + QStringLiteral("/Resources/images/Dynamic/topic_mask.png");
    // Removes what an earlier run may have left, so that the first call meets no mask.
    QFile::remove(maskPath);
    const QString picture = m_dir + QStringLiteral("/topic.png");
    QVERIFY(savePicture(solid(QSize(40, 40), QColor(0, 0, 255)), picture));
    QVERIFY(CommonFun::topicMaskPixmap(picture, 10).isNull());

    QImage mask = solid(QSize(20, 20), Qt::transparent);
    // The temporary painter ends with this statement, so the mask is finished before it is saved.
    QPainter(&mask).fillRect(10, 0, 10, 20, Qt::black);
    QVERIFY(savePicture(mask, maskPath));
    // The earlier failure must not stick: now that the mask exists, the same call succeeds. Scaled
    // from 20 to 10, the opaque half starts at column 5, between the probes at 1 and 8.
    const QPixmap masked = CommonFun::topicMaskPixmap(picture, 10);
    QCOMPARE(masked.size(), QSize(10, 10));
    QCOMPARE(alphaAt(masked, 1, 5), 0);
    QCOMPARE(alphaAt(masked, 8, 5), 255);
    QCOMPARE(QColor::fromRgba(masked.toImage().pixel(8, 5)), QColor(0, 0, 255));
}

// Frames that ask for no delay, or a few milliseconds, are shown for the
// floor after they are drawn, whatever the format.
void TestPicturePixmaps::animationsPlayAtABoundedRate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    using PictureBomb::animatedGifBytes;
    using PictureBomb::animatedWebpBytes;
    QTest::newRow("WebP of 0 ms frames") << animatedWebpBytes(32, 32, 10, 0);
    QTest::newRow("WebP of 5 ms frames") << animatedWebpBytes(32, 32, 10, 5);
    QTest::newRow("GIF of 0 ms frames") << animatedGifBytes(32, 32, 10, 0);
    // GIF counts delays in hundredths of a second, so 1 here is 10 ms, while the WebP rows pass
    // milliseconds.
    QTest::newRow("GIF of 10 ms frames") << animatedGifBytes(32, 32, 10, 1);
}

void TestPicturePixmaps::animationsPlayAtABoundedRate()
{
    QFETCH(QByteArray, bytes);
    // The name has no extension, so the format must be recognised from the content.
    const QString path = m_dir + QStringLiteral("/moving");
    QVERIFY(FixtureFiles::writeFile(path, bytes));
    PacedMovie movie(path);
    QVERIFY(movie.isValid());
    QElapsedTimer clock;
    QVector<qint64> shown;
    // Connected before start(), which already shows the first frame.
    connect(&movie, &QMovie::frameChanged, this, [&] { shown.append(clock.elapsed()); });
    clock.start();
    movie.start();
    // Nine frames give at least eight intervals to check; the ten seconds are only a limit for a
    // movie that stalls.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 9, 10000);
    movie.stop();
    // The gap between two changes is how long the earlier frame was on show, hence i - 1 in the
    // message.
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) - shown.at(i - 1) >= PacedMovie::kMinFrameMs,
                 qPrintable(QStringLiteral("frame %1 shown for %2 ms")
                                .arg(i - 1)
                                .arg(shown.at(i) - shown.at(i - 1))));
}

// A movie stopped or paused while a short frame is held stays so.
void TestPicturePixmaps::heldFrameKeepsAStop()
{
    const QString path = m_dir + QStringLiteral("/moving.webp");
    QVERIFY(FixtureFiles::writeFile(path, PictureBomb::animatedWebpBytes(16, 16, 3, 0)));
    PacedMovie stopped(path);
    QSignalSpy stoppedFrames(&stopped, &QMovie::frameChanged);
    stopped.start();
    // The first frame is shown within start() itself, so the next one is being held when stop() is
    // called.
    QCOMPARE(stoppedFrames.size(), 1);
    stopped.stop();
    // Five times the floor is ample for a held frame to come due; wait() returning false means
    // that none was shown.
    QVERIFY(!stoppedFrames.wait(5 * PacedMovie::kMinFrameMs));
    QCOMPARE(stopped.state(), QMovie::NotRunning);

    PacedMovie paused(path);
    QSignalSpy pausedFrames(&paused, &QMovie::frameChanged);
    paused.start();
    // Paused while the first frame is still held, the same moment as for the stopped movie.
    paused.setPaused(true);
    QVERIFY(!pausedFrames.wait(5 * PacedMovie::kMinFrameMs));
    QCOMPARE(paused.state(), QMovie::Paused);
    // Resumed, it plays on at its pace.
    paused.setPaused(false);
    // With no argument the spy waits up to five seconds, far longer than the floor.
    QVERIFY(pausedFrames.wait());
    QCOMPARE(paused.state(), QMovie::Running);
}

// Pixmaps and fonts need a QGuiApplication; a core application would not do.
TOVANE_TEST_MAIN(TestPicturePixmaps, QGuiApplication)

#include "tst_picture_pixmaps.moc"
