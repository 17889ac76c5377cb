// Favourite rows painted into an image at factor 1: the selected, hovered
// and plain backgrounds from the skin, the separator in the last five pixel
// rows, the head at (12, 12), other kinds without background, the video mark
// only for attachment "3", and a file row whose text is not three parts
// showing its box only.
#include "core/commonfun.h"
#include "favoritelisttestkit.h"
#include "list/favoritedelegate.h"
#include "list/favoriterowroles.h"
#include "records/account/sysuidata.h"
#include "testmain.h"

#include <QPainter>
#include <QStandardItemModel>

using namespace FavoriteListTestKit;
using namespace FavoriteRowRoles;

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

private:
    QImage paint(QStandardItem *item, QStyle::State state, int height = 127,
                 const QColor &under = Qt::blue);

    std::unique_ptr<Bed> m_bed;
    QStandardItemModel m_model;
    FavoriteDelegate m_delegate;
};

void TestFavoriteRowPaint::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_model.clear();
}

void TestFavoriteRowPaint::cleanup()
{
    m_bed.reset();
}

QImage TestFavoriteRowPaint::paint(QStandardItem *item, QStyle::State state, int height,
                                   const QColor &under)
{
    m_model.appendRow(item);
    QImage image(249, height, QImage::Format_ARGB32);
    image.fill(under);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 249, height);
    option.state = state;
    m_delegate.paint(&painter, option, item->index());
    painter.end();
    return image;
}

void TestFavoriteRowPaint::backgrounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("colour");
    for (const char *kind : { "chatMessage", "dynamicMessage", "serviceMessage", "webMessage" }) {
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
    QCOMPARE(QColor(image.pixel(22, 22)).green(), 0);
    QCOMPARE(QColor(image.pixel(11, 22)).name(), QStringLiteral("#ffffff"));
    QCOMPARE(QColor(image.pixel(22, 33)).name(), QStringLiteral("#ffffff"));
}

void TestFavoriteRowPaint::otherKindsHaveNoBackground()
{
    for (const QString &kind : { QStringLiteral("invalidMessage"), QString() }) {
        auto *item = new QStandardItem;
        item->setData(kind, Kind);
        item->setData(QStringLiteral("not supported"), Body);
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
    FavoriteListTestKit::writePicture(picture, Qt::green, 50);
    auto *item = new QStandardItem;
    item->setData(QStringLiteral("dynamicMessage"), Kind);
    item->setData(attachment, AttachmentType);
    item->setData(int(PictureBody), BodyKind);
    item->setData(picture, PicturePath);
    const QImage image = paint(item, QStyle::State_None, 167);
    // The picture fills (12, 42, 225, 100); the mark sits at (218, 121, 16, 16).
    QCOMPARE(QColor(image.pixel(30, 60)).name(), QColor(Qt::green).name());
    bool differs = false;
    for (int y = 121; y < 137; ++y)
        for (int x = 218; x < 234; ++x)
            differs |= QColor(image.pixel(x, y)).name() != QColor(Qt::green).name();
    QCOMPARE(differs, marked);
}

void TestFavoriteRowPaint::fileBoxOnly_data()
{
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

    auto *full = new QStandardItem;
    full->setData(QStringLiteral("chatMessage"), Kind);
    full->setData(int(FileBody), BodyKind);
    full->setData(QStringLiteral("icon<>name.txt<>1KB"), Body);
    const QImage written = paint(full, QStyle::State_None, 117);
    bool text = false;
    for (int y = 53; y < 73; ++y)
        for (int x = 72; x < 130; ++x)
            text |= QColor(written.pixel(x, y)).name() != QStringLiteral("#f0f0f0");
    QVERIFY(text);
}

TOVANE_TEST_MAIN(TestFavoriteRowPaint, QApplication)
#include "tst_favorite_row_paint.moc"
