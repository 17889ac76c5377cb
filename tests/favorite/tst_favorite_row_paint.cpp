// Favourite rows painted into an image at factor 1: the selected, hovered
// and plain backgrounds from the skin, the separator in the last five pixel
// rows, the head at (12, 12), other kinds without background, the video mark
// only for attachment "3", a file row whose text is not three parts
// showing its box only, a three-line text above a picture drawn whole, and a
// link row whose picture does not load showing the link placeholder.
#include "core/commonfun.h"
#include "favoritelisttestkit.h"
#include "list/favoritedelegate.h"
#include "list/favoriterowroles.h"
#include "records/account/sysuidata.h"
#include "testmain.h"

#include <QFile>
#include <QPainter>
#include <QStandardItemModel>

using namespace FavoriteListTestKit;
using namespace FavoriteRowRoles;

// Calls the delegate directly, without a view. Each test puts the roles it needs on an item,
// paint() renders that item as one row, and the test reads pixels back at fixed positions.
class TestFavoriteRowPaint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void backgrounds_data();
    void backgrounds();
    void separatorAndHead();
    void otherKindsHaveNoBackground();
    void videoMark_data();
    void videoMark();
    void fileBoxOnly_data();
    void fileBoxOnly();
    void textAbovePictureIsWhole_data();
    void textAbovePictureIsWhole();
    void linkPictureFallsBack_data();
    void linkPictureFallsBack();

private:
    // The default blue under the row is none of the expected background colours, so a pixel that
    // is still blue was not painted over.
    QImage paint(QStandardItem *item, QStyle::State state, int height = 127,
                 const QColor &under = Qt::blue, int width = 249);

    std::unique_ptr<Bed> m_bed;
    // Owns the items passed to paint(), which is why the tests create them with new and never
    // delete them.
    QStandardItemModel m_model;
    FavoriteDelegate m_delegate;
};

void TestFavoriteRowPaint::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    // Deletes the items of the test before, so each test starts with an empty model.
    m_model.clear();
}

void TestFavoriteRowPaint::cleanup()
{
    m_bed.reset();
}

QImage TestFavoriteRowPaint::paint(QStandardItem *item, QStyle::State state, int height,
                                   const QColor &under, int width)
{
    // The item has to be in a model before item->index() is valid. This also hands it over to the
    // model, so a test needs a new item for each call.
    m_model.appendRow(item);
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(under);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // The row starts at the image's origin and fills it, so pixel positions in the tests are
    // positions within the row.
    option.rect = QRect(0, 0, width, height);
    option.state = state;
    m_delegate.paint(&painter, option, item->index());
    // The painter must let go of the image before it is returned and read.
    painter.end();
    return image;
}

void TestFavoriteRowPaint::backgrounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("colour");
    // Four kinds in three states give twelve rows; each kind must use the same three colours.
    for (const char *kind : { "chatMessage", "dynamicMessage", "serviceMessage", "webMessage" }) {
        // The state flag travels through the table as a plain int and is turned back into
        // QStyle::State by the test.
        QTest::addRow("%s selected", kind) << kind << int(QStyle::State_Selected) << "#eeeff1";
        QTest::addRow("%s hovered", kind) << kind << int(QStyle::State_MouseOver) << "#f2f2f2";
        QTest::addRow("%s plain", kind) << kind << int(QStyle::State_None) << "#ffffff";
    }
}

void TestFavoriteRowPaint::backgrounds()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(QString, colour);
    auto *item = new QStandardItem;
    item->setData(kind, Kind);
    item->setData(int(TextBody), BodyKind);
    const QImage image = paint(item, QStyle::State(state));
    QCOMPARE(QColor(image.pixel(240, 110)).name(), colour);
    QCOMPARE(QColor(image.pixel(2, 2)).name(), colour);
}

void TestFavoriteRowPaint::separatorAndHead()
{
    const QString head = m_bed->userDir() + QStringLiteral("/head.png");
    // Written at size 40, twice the 20 pixels it is drawn at, so the row also has to scale it
    // down.
    FavoriteListTestKit::writePicture(head, Qt::red, 40);
    auto *item = new QStandardItem;
    item->setData(QStringLiteral("chatMessage"), Kind);
    item->setData(head, HeadPath);
    item->setData(int(TextBody), BodyKind);
    const QImage image = paint(item, QStyle::State_None, 150);
    for (int y = 145; y < 150; ++y)
        QCOMPARE(QColor(image.pixel(100, y)).name(), QStringLiteral("#f2f2f2"));
    QCOMPARE(QColor(image.pixel(100, 144)).name(), QStringLiteral("#ffffff"));
    // The round head fills (12, 12, 20, 20): red at its centre, white outside.
    QCOMPARE(QColor(image.pixel(22, 22)).red(), 255);
    // The centre is 12 + 20 / 2 = 22 in both directions. The two points after it lie just outside:
    // x 11 is left of the edge at 12, and y 33 is below the last line, 31.
    QCOMPARE(QColor(image.pixel(22, 22)).green(), 0);
    QCOMPARE(QColor(image.pixel(11, 22)).name(), QStringLiteral("#ffffff"));
    QCOMPARE(QColor(image.pixel(22, 33)).name(), QStringLiteral("#ffffff"));
}

void TestFavoriteRowPaint::otherKindsHaveNoBackground()
{
    // One kind with a name of its own and one empty: neither is among the kinds that get a
    // background.
    for (const QString &kind : { QStringLiteral("invalidMessage"), QString() }) {
        auto *item = new QStandardItem;
        item->setData(kind, Kind);
        item->setData(QStringLiteral("not supported"), Body);
        // Selected on purpose: this state would give a known kind the #eeeff1 background, while
        // here the blue must remain.
        const QImage image = paint(item, QStyle::State_Selected);
        QCOMPARE(QColor(image.pixel(240, 110)).name(), QColor(Qt::blue).name());
        QCOMPARE(QColor(image.pixel(100, 124)).name(), QStringLiteral("#f2f2f2"));
    }
}

void TestFavoriteRowPaint::videoMark_data()
{
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<bool>("marked");
    QTest::newRow("video") << "3" << true;
    QTest::newRow("topic") << "1" << false;
}

void TestFavoriteRowPaint::videoMark()
{
    QFETCH(QString, attachment);
    QFETCH(bool, marked);
    const QString picture = m_bed->userDir() + QStringLiteral("/post.png");
    // One flat colour, so that any other colour inside the mark's square must come from the mark.
    FavoriteListTestKit::writePicture(picture, Qt::green, 50);
    auto *item = new QStandardItem;
    item->setData(QStringLiteral("dynamicMessage"), Kind);
    item->setData(attachment, AttachmentType);
    item->setData(int(PictureBody), BodyKind);
    item->setData(picture, PicturePath);
    const QImage image = paint(item, QStyle::State_None, 167);
    // The picture fills (12, 42, 225, 100); the mark sits at (218, 121, 16, 16).
    QCOMPARE(QColor(image.pixel(30, 60)).name(), QColor(Qt::green).name());
    // Looks for any difference rather than a certain colour, so the test does not depend on how
    // the mark is drawn. The square ends at (234, 137), inside the picture's corner at (237, 142).
    bool differs = false;
    for (int y = 121; y < 137; ++y)
        for (int x = 218; x < 234; ++x)
            differs |= QColor(image.pixel(x, y)).name() != QColor(Qt::green).name();
    QCOMPARE(differs, marked);
}

void TestFavoriteRowPaint::fileBoxOnly_data()
{
    // The parts are separated by "<>". One part too few and one too many are tried, since the row
    // writes its text for exactly three.
    QTest::addColumn<QString>("body");
    QTest::newRow("two parts") << "icon<>name.txt";
    QTest::newRow("four parts") << "icon<>name.txt<>1KB<>extra";
}

void TestFavoriteRowPaint::fileBoxOnly()
{
    QFETCH(QString, body);
    auto *item = new QStandardItem;
    item->setData(QStringLiteral("chatMessage"), Kind);
    item->setData(int(FileBody), BodyKind);
    item->setData(body, Body);
    const QImage image = paint(item, QStyle::State_None, 117);
    // Inside the box (13, 48) to (235, 98) everything is its fill.
    for (int y = 49; y < 98; y += 3)
        for (int x = 14; x < 235; x += 3)
            QCOMPARE(QColor(image.pixel(x, y)).name(), QStringLiteral("#f0f0f0"));

    // The counterpart with exactly three parts. Without it the check above would also pass if file
    // rows never wrote any text.
    auto *full = new QStandardItem;
    full->setData(QStringLiteral("chatMessage"), Kind);
    full->setData(int(FileBody), BodyKind);
    full->setData(QStringLiteral("icon<>name.txt<>1KB"), Body);
    const QImage written = paint(full, QStyle::State_None, 117);
    // One pixel that differs from the box's fill, in the area where the name is expected, is
    // enough.
    bool text = false;
    for (int y = 53; y < 73; ++y)
        for (int x = 72; x < 130; ++x)
            text |= QColor(written.pixel(x, y)).name() != QStringLiteral("#f0f0f0");
    QVERIFY(text);
}

void TestFavoriteRowPaint::textAbovePictureIsWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("post") << "dynamicMessage";
    QTest::newRow("chat") << "chatMessage";
}

void TestFavoriteRowPaint::textAbovePictureIsWhole()
{
    QFETCH(QString, kind);
    // Must match the font the delegate uses for the text, because both the line count and the
    // pixels are compared against it.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(QFont::Normal);
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const QString text
        = QStringLiteral("出发前的合影视频，周末团建的照片也整理好了，欢迎大家来看！[视频]");
    // The list counts the lines at the row's width of 249 less 24; the view's
    // scroll bar leaves the row 243 wide, where this text takes a line more.
    const QString wrapped = CommonFun::wrapTextToWidth(225, text, metrics, 3);
    // Line breaks separate the lines, so one break means two lines.
    const int lines = wrapped.count(QLatin1Char('\n')) + 1;
    // Guards the test's own premise: at 243 - 24 = 219 pixels the text must need more lines than
    // were counted at 225. If it did not, a row that wraps again at its own width would pass
    // unnoticed.
    QVERIFY(CommonFun::wrapTextToWidth(219, text, metrics, 3).count(QLatin1Char('\n')) + 1
            > lines);
    auto *item = new QStandardItem;
    item->setData(kind, Kind);
    item->setData(int(TextAndPictureBody), BodyKind);
    // The row receives the count made for the wider width, just the mismatch under test.
    item->setData(lines, TextLines);
    item->setData(text, Body);
    // Each text line adds 20 pixels to the row: two lines give 207.
    const int height = 20 * lines + 167;
    const QImage row = paint(item, QStyle::State_None, height, Qt::blue, 243);

    // The counted lines drawn without any box: every pixel down to the
    // picture's top matches, so no line is cut or moved.
    QImage whole(243, height, QImage::Format_ARGB32);
    // White is the plain row background, so the pixels around the letters match as well.
    whole.fill(Qt::white);
    QPainter painter(&whole);
    painter.setFont(font);
    painter.setPen(QColor(QStringLiteral("#666666")));
    // The box has the height of the entire row, so no line of the reference is cut off at the
    // bottom.
    painter.drawText(QRectF(12, 42, 225, height), wrapped, QTextOption());
    painter.end();
    // Stops at the picture's top, 20 pixels lower for each line: 87 for two lines.
    for (int y = 42; y < 20 * lines + 47; ++y)
        for (int x = 12; x < 237; ++x)
            QVERIFY2(row.pixel(x, y) == whole.pixel(x, y),
                     qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
}

// Three ways to have no picture: a path to no file, a file that does not decode, and no path at
// all.
void TestFavoriteRowPaint::linkPictureFallsBack_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("picture");
    for (const char *kind : { "serviceMessage", "webMessage" }) {
        QTest::addRow("%s missing", kind) << kind << "missing.png";
        QTest::addRow("%s unreadable", kind) << kind << "broken.png";
        QTest::addRow("%s none", kind) << kind << "";
    }
}

void TestFavoriteRowPaint::linkPictureFallsBack()
{
    QFETCH(QString, kind);
    QFETCH(QString, picture);
    // Written for every row of the table, though just the "unreadable" rows point to it.
    QFile broken(m_bed->userDir() + QStringLiteral("/broken.png"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    auto *item = new QStandardItem;
    item->setData(kind, Kind);
    // For an empty name the role stays unset, which differs from a path that leads nowhere.
    if (!picture.isEmpty())
        item->setData(m_bed->userDir() + QLatin1Char('/') + picture, PicturePath);
    const QImage row = paint(item, QStyle::State_None, 125);

    // The reference scales the placeholder into the same 60 by 60 square, so the two can be
    // compared pixel by pixel.
    QImage expected(249, 125, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter painter(&expected);
    // The path is relative, so the test must run from the folder that holds Resources. The null
    // check matters: with no placeholder loaded, a blank row would match a blank reference.
    const QPixmap placeholder(QStringLiteral("Resources/images/favorite/serviceMsgPicFailed.png"));
    QVERIFY(!placeholder.isNull());
    painter.drawPixmap(QRect(12, 44, 60, 60), placeholder);
    painter.end();
    for (int y = 44; y < 104; ++y)
        for (int x = 12; x < 72; ++x)
            QVERIFY2(row.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
}

// QPixmap and the fonts used here need a GUI application object.
TOVANE_TEST_MAIN(TestFavoriteRowPaint, QApplication)
#include "tst_favorite_row_paint.moc"
