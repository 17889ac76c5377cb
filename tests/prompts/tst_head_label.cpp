// The avatar label: what it paints connected and offline, with and without a
// picture, its clicks, pictures set from files and its rounded corners.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "testenvironment.h"
#include "testmain.h"
#include "views/headlabel.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// Labels, pictures and expected images share this size, so pixels compare one to one. Coordinates
// in the tests, such as (30, 45) or (59, 59), assume it.
const QSize kSide(60, 60);

// Builds the expected default head from the picture file. The path is relative, so this works only
// after initTestCase() has moved to the program folder. The ARGB32 format matches what painted()
// returns, which lets whole images and single pixels be compared.
QImage defaultHeadAt(const QSize &size)
{
    return QPixmap(QStringLiteral("Resources/images/FriendDetail/defaultHead.png"))
        .scaled(size)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// grab() renders the label into a pixmap without the label having to be on screen, so the paint
// tests need no show() or wait.
QImage painted(HeadLabel *label)
{
    return label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Grey means that red and green, and green and blue, each differ by less than 12. The red of the
// test picture (220, 30, 30) differs by 190 and fails. Alpha is ignored, so a fully transparent
// black pixel passes too, and callers must check alpha themselves.
bool isGrey(QRgb pixel)
{
    return qAbs(qRed(pixel) - qGreen(pixel)) < 12 && qAbs(qGreen(pixel) - qBlue(pixel)) < 12;
}

QPixmap solid(const QColor &colour)
{
    QPixmap picture(kSide);
    picture.fill(colour);
    return picture;
}

} // namespace

// The tests share one AppContext whose connected flag decides how a label paints, so a test that
// depends on the flag sets it before it makes its label.
class TestHeadLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void paints_data();
    void paints();
    void partialRepaintKeepsTheWholePicture();
    void clicks_data();
    void clicks();
    void headPath_data();
    void headPath();

private:
    AppContext m_context;
};

void TestHeadLabel::initTestCase()
{
    // Must come before any call of defaultHeadAt(), whose picture path is relative to the current
    // folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    CommonFun::setAppContext(&m_context);
}

void TestHeadLabel::cleanupTestCase()
{
    // The context is a member of this object and dies with it, so the global pointer is cleared
    // first.
    CommonFun::setAppContext(nullptr);
}

void TestHeadLabel::paints_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("withPicture");
    QTest::newRow("online picture") << true << true;
    QTest::newRow("online default") << true << false;
    QTest::newRow("offline picture") << false << true;
    QTest::newRow("offline default") << false << false;
}

void TestHeadLabel::paints()
{
    QFETCH(bool, connected);
    QFETCH(bool, withPicture);
    m_context.setConnected(connected);
    HeadLabel label;
    label.resize(kSide);
    if (withPicture)
        label.setPixmap(solid(QColor(220, 30, 30)));
    const QImage image = painted(&label);
    // A point in the middle of the lower half, compared exactly when online. Offline only greyness
    // is asked for, so the exact shade may change without breaking the test.
    const QPoint centre(30, 45);
    const QRgb pixel = image.pixel(centre);
    if (connected && withPicture) {
        QCOMPARE(pixel, qRgb(220, 30, 30));
    } else if (connected) {
        // The default head, over the whole label (its border style is not drawn).
        QCOMPARE(pixel, defaultHeadAt(kSide).pixel(centre));
        // A second point one pixel from the left edge shows that the default head reaches the
        // border and is not drawn inset.
        QCOMPARE(image.pixel(1, 30), defaultHeadAt(kSide).pixel(1, 30));
    } else {
        QVERIFY2(isGrey(pixel), qPrintable(QString::number(pixel, 16)));
        // Needed beside isGrey(): a label that painted nothing would give transparent black, which
        // counts as grey.
        QVERIFY(qAlpha(pixel) > 0);
        if (!withPicture) {
            // The plate of the default head lost its colour too.
            const QRgb plate = image.pixel(8, 30);
            QVERIFY(isGrey(plate));
        }
    }
}

// A repaint of part of the label draws that part of the whole picture, not
// the whole picture squeezed into the part.
void TestHeadLabel::partialRepaintKeepsTheWholePicture()
{
    m_context.setConnected(true);
    HeadLabel label;
    label.resize(kSide);
    QPixmap halves(kSide);
    halves.fill(Qt::blue);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while a painter is active on it.
        QPainter painter(&halves);
        painter.fillRect(0, 0, 60, 30, Qt::red);
    }
    label.setPixmap(halves);
    QImage part(kSide, QImage::Format_ARGB32);
    // A new QImage holds undefined memory, so it is cleared before only a part of it is rendered.
    part.fill(Qt::transparent);
    // The top third only: all of it lies in the red half.
    label.render(&part, QPoint(), QRegion(0, 0, 60, 20));
    QCOMPARE(part.pixel(30, 5), QColor(Qt::red).rgb());
    // The row that tells the two cases apart. Squeezed into 20 rows, the picture would turn from
    // red to blue at y = 10, so y = 15 would be blue while y = 5 would still be red.
    QCOMPARE(part.pixel(30, 15), QColor(Qt::red).rgb());
}

void TestHeadLabel::clicks_data()
{
    QTest::addColumn<int>("button");
    // The number of signals one click must give: 1 for the left button, 0 for the others.
    QTest::addColumn<int>("emitted");
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
}

void TestHeadLabel::clicks()
{
    QFETCH(int, button);
    QFETCH(int, emitted);
    HeadLabel label;
    label.resize(kSide);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QSignalSpy clicked(&label, &HeadLabel::signal_clickHeadLabel);
    QTest::mouseClick(&label, Qt::MouseButton(button), {}, QPoint(30, 30));
    QCOMPARE(clicked.count(), emitted);
}

void TestHeadLabel::headPath_data()
{
    // The content is written to the file as it stands, with two exceptions: it is ignored when
    // "picture" is true, and "-" means that no file is made at all.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("picture");
    QTest::newRow("picture") << QByteArray() << true;
    QTest::newRow("text") << QByteArray("not a picture at all") << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("missing") << QByteArray("-") << false;
}

void TestHeadLabel::headPath()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, picture);
    m_context.setConnected(true);
    const QString dir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
    const QString path = dir + QStringLiteral("/head.png");
    if (picture) {
        // Saved at 120 x 120, twice the label's side, so the size check below also proves that the
        // picture was scaled down to the label.
        QVERIFY(solid(QColor(20, 160, 60)).scaled(120, 120).save(path));
    } else if (content != "-") {
        // The file object lives only in this block; its destructor flushes and closes the file
        // before the label reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    HeadLabel label;
    label.resize(kSide);
    label.setHeadPath(path);
    const QImage shown
        = label.pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), kSide);
    if (picture)
        QCOMPARE(shown.pixel(30, 30), qRgb(20, 160, 60));
    else
        QCOMPARE(shown, defaultHeadAt(kSide));

    // Rounded corners: the corner pixels are cut, the edges' middles kept.
    const QRegion mask = label.mask();
    // The mask is in label coordinates, so (59, 59) is the last pixel of a side of 60.
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(59, 59)));
    QVERIFY(mask.contains(QPoint(30, 30)));
    QVERIFY(mask.contains(QPoint(0, 30)));
    QVERIFY(mask.contains(QPoint(30, 59)));
}

TOVANE_TEST_MAIN(TestHeadLabel, QApplication)

#include "tst_head_label.moc"
