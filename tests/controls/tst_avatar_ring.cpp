/*
 * Paints the head label and the progress ring into images and checks pixels at places where one
 * layer has to show: head, frame, level badge, arc or track. Pictures in plain red, green, blue or
 * full transparency are written to a case folder, so a pixel's colour tells which layer it came
 * from. init installs a context before each test, which also makes the relative "Resources/..."
 * paths resolve, and cleanup releases it.
 */
#include "circleprogressbar.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"
#include "vcardheadlabel.h"

#include <QPainter>

#include <limits>

using namespace ControlsTestKit;

namespace {

// The filled and the unfilled part of the ring, matched through near() within 2 per channel.
const QColor kArc(QStringLiteral("#46b754"));
const QColor kTrack(QStringLiteral("#f0f1f0"));

// Returns an empty path when saving fails. The format is named outright, so the suffix of the name
// does not decide it.
QString writePicture(const QString &dir, const QString &name, const QImage &image)
{
    const QString path = dir + QLatin1Char('/') + name;
    return image.save(path, "PNG") ? path : QString();
}

// Global because a Qt message handler is a plain function and cannot carry state; a test that
// records has to clear it first.
QStringList avatarRingMessages;

void recordAvatarRingMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    avatarRingMessages << message;
}

QImage filled(const QSize &size, const QColor &colour)
{
    // A new QImage holds undefined pixels until it is filled. The alpha channel is needed for the
    // transparent frames.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestAvatarRing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void headIsACircle();
    void missingHeadShowsDefault();
    void lyingSuffix();
    void frameAndLevel();
    void headInsideFrame_data();
    void headInsideFrame();
    void missingPicturesPrintNothing();
    void ringInModeOne();
    void progress_data();
    void progress();
    void ringPixels_data();
    void ringPixels();
    void faceLosesItsSides();

private:
    std::shared_ptr<AppContext> m_context;
    QString m_dir;
};

void TestAvatarRing::init()
{
    m_context = installContext();
    m_dir = TestSupport::makeCaseDir(QStringLiteral("avatar"));
}

void TestAvatarRing::cleanup()
{
    // Dropping the owner runs the deleter from installContext, which also takes the context out of
    // the global pointer.
    m_context.reset();
}

void TestAvatarRing::headIsACircle()
{
    VcardHeadLabel label;
    label.resize(60, 60);
    label.setHeadImage(writePicture(m_dir, QStringLiteral("head.png"), filled({ 60, 60 }, Qt::red)));
    const QImage image = grabImage(&label);
    QCOMPARE(image.pixelColor(30, 30), QColor(Qt::red));
    // Both corners lie about 40 pixels from the centre, outside a circle whose radius is at most
    // 30.
    QVERIFY(image.pixelColor(1, 1) != QColor(Qt::red));
    QVERIFY(image.pixelColor(58, 58) != QColor(Qt::red));
}

void TestAvatarRing::missingHeadShowsDefault()
{
    VcardHeadLabel label;
    label.resize(60, 60);
    label.setHeadImage(m_dir + QStringLiteral("/missing.png"));
    const QImage expected
        = CommonFun::roundPixmapFromFile(
              QStringLiteral("Resources/images/FriendDetail/defaultHead.png"), 60)
              .toImage();
    // If the default picture could not be loaded, the comparison below would have no real colour
    // to compare with.
    QVERIFY(!expected.isNull());
    QVERIFY(near(grabImage(&label).pixelColor(30, 30), expected.pixelColor(30, 30)));
    QVERIFY(grabImage(&label).pixelColor(30, 30).alpha() == 255);
}

void TestAvatarRing::lyingSuffix()
{
    // PNG content under a GIF name still shows the head, not the default.
    const QString png = writePicture(m_dir, QStringLiteral("real.png"), filled({ 60, 60 }, Qt::red));
    const QString lying = m_dir + QStringLiteral("/head.gif");
    // QFile::copy does not overwrite, so this also needs a folder without an earlier head.gif.
    QVERIFY(QFile::copy(png, lying));
    VcardHeadLabel label;
    label.resize(60, 60);
    label.setHeadImage(lying);
    QCOMPARE(grabImage(&label).pixelColor(30, 30), QColor(Qt::red));
}

void TestAvatarRing::frameAndLevel()
{
    VcardHeadLabel label;
    label.resize(60, 60);
    label.setHeadImage(writePicture(m_dir, QStringLiteral("head.png"), filled({ 60, 60 }, Qt::red)));
    // A frame that is opaque only along its top ten rows.
    QImage frame = filled({ 60, 60 }, Qt::transparent);
    // The temporary painter ends with this statement, so the frame is finished before it is saved.
    QPainter(&frame).fillRect(0, 0, 60, 10, Qt::green);
    label.setHeadFrame(writePicture(m_dir, QStringLiteral("frame.png"), frame));
    // Row 5 is inside the opaque strip and row 30 is below it: the frame lies over the head and
    // lets it show where it is transparent.
    QCOMPARE(grabImage(&label).pixelColor(30, 5), QColor(Qt::green));
    QCOMPARE(grabImage(&label).pixelColor(30, 30), QColor(Qt::red));

    label.setLevel(3);
    const QImage image = grabImage(&label);
    // The badge covers the head where it is opaque.
    const QImage badge = QImage(QStringLiteral("Resources/images/GloryHall/level3.png"))
                             .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!badge.isNull());
    int compared = 0;
    // Starts at row 12, clear of the frame's green rows 0 to 9, and samples every third pixel.
    // Translucent badge pixels are skipped because they mix with what lies beneath.
    for (int y = 12; y < 60; y += 3) {
        for (int x = 0; x < 60; x += 3) {
            if (badge.pixelColor(x, y).alpha() == 255) {
                QVERIFY2(near(image.pixelColor(x, y), badge.pixelColor(x, y)),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++compared;
            }
        }
    }
    // Without one opaque sample the loop would pass having compared nothing.
    QVERIFY(compared > 0);
}

void TestAvatarRing::headInsideFrame_data()
{
    QTest::addColumn<bool>("pictureFrame");
    QTest::addColumn<int>("inset");
    // A frame picture keeps an eighth of the label's width around the head;
    // no picture keeps the thin border.
    QTest::newRow("frame picture") << true << 10;
    QTest::newRow("no frame picture") << false << 2;
}

void TestAvatarRing::headInsideFrame()
{
    QFETCH(bool, pictureFrame);
    QFETCH(int, inset);
    VcardHeadLabel label;
    label.resize(80, 80);
    label.setHeadImage(writePicture(m_dir, QStringLiteral("head.png"), filled({ 80, 80 }, Qt::red)));
    // The frame picture is fully transparent, so it moves the head's edge without covering it.
    label.setHeadFrame(pictureFrame ? writePicture(m_dir, QStringLiteral("clear.png"),
                                                   filled({ 80, 80 }, Qt::transparent))
                                    : QString());
    const QImage image = grabImage(&label);
    // The round head's top edge lies on the inset, in the middle column.
    QVERIFY2(image.pixelColor(40, inset - 2) != QColor(Qt::red),
             qPrintable(describe(image.pixelColor(40, inset - 2))));
    // The checks keep 2 pixels outside and 3 inside the edge to leave room for smoothing: with an
    // inset of 10, row 8 must not be red and row 13 must be.
    QCOMPARE(image.pixelColor(40, inset + 3), QColor(Qt::red));
    QCOMPARE(image.pixelColor(40, 40), QColor(Qt::red));
}

// The main window sets an empty frame at every login: no frame, no level
// picture, and nothing on standard error ("QPixmap::scaled: Pixmap is a null
// pixmap" once).
void TestAvatarRing::missingPicturesPrintNothing()
{
    VcardHeadLabel label;
    label.resize(60, 60);
    const QImage red = filled({ 60, 60 }, Qt::red);
    label.setHeadImage(writePicture(m_dir, QStringLiteral("head.png"), red));
    avatarRingMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordAvatarRingMessage);
    label.setHeadFrame(QString());
    label.setHeadFrame(m_dir + QStringLiteral("/no-such-frame.png"));
    label.setLevel(999);
    // Painted while the recorder is still installed, so messages from painting count as well as
    // those from the setters.
    const QImage shown = grabImage(&label);
    // Put back before the first check, because a failing QCOMPARE returns at once and would leave
    // the recorder installed for later tests.
    qInstallMessageHandler(previous);
    QCOMPARE(avatarRingMessages, QStringList());
    QCOMPARE(shown.pixelColor(30, 30), QColor(Qt::red));
}

void TestAvatarRing::ringInModeOne()
{
    VcardHeadLabel label;
    label.resize(54, 54);
    label.setDisplayMode(1);
    label.setHeadImage(writePicture(m_dir, QStringLiteral("head.png"), filled({ 60, 60 }, Qt::red)));
    // The translucent ring shows between the head's edge and one pixel out.
    const QPoint ring(6, 27);
    QCOMPARE(grabImage(&label).pixelColor(27, 27), QColor(Qt::red));
    // Column 2 lies further out than the ring at column 6 in the same row, so it gives the bare
    // window colour. The last check expects the ring's pixel to take exactly this colour.
    const QColor background = grabImage(&label).pixelColor(2, 27);
    const QColor withRing = grabImage(&label).pixelColor(ring);
    // White at alpha 100 over the window: lighter than the window around it.
    QVERIFY2(withRing.lightness() > background.lightness() && withRing.red() < 255,
             qPrintable(describe(withRing) + " over " + describe(background)));

    // An empty frame path keeps the ring and the thin border.
    label.setHeadFrame(QString());
    QCOMPARE(grabImage(&label).pixelColor(ring), withRing);
    // A real frame drops the ring.
    label.setHeadFrame(writePicture(m_dir, QStringLiteral("clear.png"), filled({ 54, 54 }, Qt::transparent)));
    QCOMPARE(grabImage(&label).pixelColor(ring), background);
}

void TestAvatarRing::progress_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<int>("degrees");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A full ring is 330 degrees: 5 of 10 gives 165, and 12 of 10 stops at 330.
    QTest::newRow("half") << 5.0 << 10.0 << 165;
    QTest::newRow("over the maximum") << 12.0 << 10.0 << 330;
    QTest::newRow("nothing") << 0.0 << 10.0 << 0;
    QTest::newRow("maximum 0") << 3.0 << 0.0 << 0;
    QTest::newRow("negative maximum") << 3.0 << -10.0 << 0;
    QTest::newRow("negative value") << -1.0 << 10.0 << 0;
    // Every ordered comparison with NaN is false, so a check such as "value <= 0" alone would let
    // it through.
    QTest::newRow("value not a number") << nan << 10.0 << 0;
    QTest::newRow("maximum not a number") << 3.0 << nan << 0;
}

void TestAvatarRing::progress()
{
    QFETCH(double, value);
    QFETCH(double, maximum);
    QFETCH(int, degrees);
    CircleProgressBar ring;
    // Starts from a full ring, so the rows expecting 0 show that bad input empties it; ignoring
    // the call would leave 330.
    ring.setProgress(100, 100);
    ring.setProgress(value, maximum);
    QCOMPARE(ring.progress(), degrees);
}

void TestAvatarRing::ringPixels_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("nineOClock");
    QTest::addColumn<QColor>("threeOClock");
    QTest::newRow("0") << 0.0 << kTrack << kTrack;
    // Half the sweep covers the left side and not yet the right: the arc runs clockwise from the
    // bottom.
    QTest::newRow("half") << 5.0 << kArc << kTrack;
    QTest::newRow("full") << 10.0 << kArc << kArc;
}

void TestAvatarRing::ringPixels()
{
    QFETCH(double, value);
    QFETCH(QColor, nineOClock);
    QFETCH(QColor, threeOClock);
    CircleProgressBar ring;
    // The pixel positions below count on this default size.
    QCOMPARE(ring.size(), QSize(200, 200));
    ring.setProgress(value, 10);
    const QImage image = grabImage(&ring);
    QVERIFY2(near(image.pixelColor(2, 100), nineOClock), qPrintable(describe(image.pixelColor(2, 100))));
    QVERIFY2(near(image.pixelColor(197, 100), threeOClock),
             qPrintable(describe(image.pixelColor(197, 100))));
    // The 30 degrees that the sweep leaves open are at the bottom, so this stays white even when
    // the ring is full.
    QCOMPARE(image.pixelColor(100, 198), QColor(Qt::white));
}

void TestAvatarRing::faceLosesItsSides()
{
    QImage face = filled({ 300, 200 }, Qt::red);
    QPainter painter(&face);
    painter.fillRect(0, 0, 50, 200, Qt::blue);
    painter.fillRect(250, 0, 50, 200, Qt::blue);
    // The painter lives until the end of the test, so it has to be ended by hand before the image
    // is used.
    painter.end();

    CircleProgressBar ring;
    ring.setPixmap(QPixmap::fromImage(face));
    const QImage image = grabImage(&ring);
    QCOMPARE(image.pixelColor(100, 100), QColor(Qt::red));
    // White and the track are also high in blue, so a pixel fails only if it is blue without much
    // red. The arc passes with a blue of 84.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixelColor(x, y).blue() < 100 || image.pixelColor(x, y).red() > 100,
                     qPrintable(QStringLiteral("blue at %1,%2").arg(x).arg(y)));
    // Without the cut the blue sides would reach into the circle.
    ring.setPixmapFile(writePicture(m_dir, QStringLiteral("face.png"), face));
    // setPixmapFile leaves the sides on, and finding blue here shows that the loop above had
    // something to catch.
    QVERIFY(grabImage(&ring).pixelColor(30, 100).blue() > 200);
}

TOVANE_TEST_MAIN(TestAvatarRing, QApplication)
#include "tst_avatar_ring.moc"
