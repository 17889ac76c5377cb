/*
 * Checks the emoticon grid and the delegate that paints its cells with real widgets, pictures
 * written to disk and a faked service. The usual path is: build records, fill a grid through
 * makeGrid, send mouse events to its viewport, then read back model roles, signals, menu state or
 * the manager's reports. The cases share one CEmoticonManager instance, so those that create
 * groups delete them again. Cells are addressed by model row, and in the cloud group the add cell
 * takes row 0 while there is room. Modal notices and confirmations are answered by a
 * ModalAnswerer, which has to exist before the action that opens them.
 */
#include "cmenuex.h"
#include "constants/windowconstants.h"
#include "custom/cemoticonmanager.h"
#include "modalanswerer.h"
#include "panel/cimagetable.h"
#include "panel/imagetabledelegate.h"
#include "allocationcounter.h"
#include "core/timeoutscale.h"
#include "picturebomb.h"
#include "pickertestrig.h"
#include "testmain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QUrlQuery>

using namespace PickerTest;

namespace {

// The group whose grid puts an add cell in front of its records. With fewer than 500 records the
// first record therefore sits at row 1, not row 0.
const QString kCloud = QStringLiteral("cloudImg");

// A shown grid of the group, 440 pixels wide, with the records.
std::unique_ptr<CImageTable> makeGrid(const QString &group, const QList<GIFEMOTICON> &records,
                                      int columns = 6)
{
    // The group name and column count go in before the records, because both enter into the cell
    // size. At 440 pixels and the default six columns a custom group gets cells of 70 pixels.
    auto grid = std::make_unique<CImageTable>();
    grid->resize(440, 260);
    grid->setGroupName(group);
    grid->setColumnCount(columns);
    grid->setData(records);
    grid->show();
    // Waiting runs the event loop, so work the grid has queued, such as a hand-over to the
    // manager, may already start in here.
    QTest::qWaitForWindowExposed(grid.get());
    // Forces the item layout now. The cell rectangles read by cellCentre come from that layout,
    // and a click aimed with stale ones would miss its cell.
    grid->doItemsLayout();
    return grid;
}

// Takes a row of the model. The point is in viewport coordinates, which is why the tests send
// their mouse events to the viewport and not to the grid itself.
QPoint cellCentre(CImageTable *grid, int row)
{
    return grid->visualRect(grid->itemModel()->index(row, 0)).center();
}

// Hands the move straight to the viewport without touching the real cursor. sendEvent returns only
// after the event is handled, so a caller can check isPlaying() on the next line.
void hover(CImageTable *grid, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
}

// Returns an image because QPixmap has no equality operator, while QImage compares by content. The
// result is a snapshot: a later movie frame in the cell does not alter it.
QImage decorationOf(CImageTable *grid, int row)
{
    return grid->itemModel()->item(row)->data(Qt::DecorationRole).value<QPixmap>().toImage();
}

} // namespace

// Holds one slot per behaviour. Qt Test runs the slots in the order they are declared, and feeds a
// slot the rows of its _data twin, one call per row.
class TestEmoticonGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roles_data();
    void roles();
    void missingCloudPicturesGoToTheManager();
    void cellSize_data();
    void cellSize();
    void cellsRefitAfterLayout();
    void hoverPlaysGifs();
    void hoverPlaysOnlyWhatPlaysInTime_data();
    void hoverPlaysOnlyWhatPlaysInTime();
    void hoverPlaysAtABoundedRate_data();
    void hoverPlaysAtABoundedRate();
    void customGroupsShowTheUsersOwnFormats();
    void painting_data();
    void painting();
    void clicks_data();
    void clicks();
    void failedCellRetries();
    void contextMenu_data();
    void contextMenu();
    void secondDeleteWaits();
    void moveToFullGroup();
    void confirmedMove();
    void cloudDeleteAllLeavesTheAddCellOut();
    void cancelledDeleteAllChangesNothing();
    void addCellFollowsTheSize();
    void toolTipShowsNamesLiterally();

private:
    // Started once in initTestCase and kept for the whole run. The cases reach the faked service
    // through it to set replies and read the request log.
    Rig m_rig;
    // Root of the pictures written here. Cases keep to subfolders such as /hover or /retry, so one
    // case's files do not make another's missing picture appear.
    QString m_dir;
};

// The message of a failed start is passed on, and Qt Test then skips the test functions, so no
// case runs without the rig.
void TestEmoticonGrid::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
    m_dir = TestSupport::makeCaseDir(QStringLiteral("grid"));
}

// Gives a record's two picture paths and the two the cell should derive from them: one to play on
// hover and one to show at rest.
void TestEmoticonGrid::roles_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("imagePath");
    QTest::addColumn<QString>("showImagePath");
    QTest::addColumn<QString>("playPath");
    QTest::addColumn<QString>("stillPath");

    const QString png = writeSquare(m_dir + "/roles/a.png", 20);
    const QString thumb = writeSquare(m_dir + "/roles/a_thumb.png", 10);
    const QString webp = m_dir + "/Resources/Emotion/keim_small_smile.webp";
    QTest::newRow("built-in") << "lumexemotion" << png << thumb << png << thumb;
    // Without a separate show image the record's own picture serves for both roles.
    QTest::newRow("custom") << "default" << png << "" << png << png;
    // Only the suffix changes, from keim_small_smile.webp to keim_small_smile.gif in the same
    // folder. Neither file is written here, so the mapping is checked purely on the paths.
    QTest::newRow("keim_small_ WebP plays its GIF")
        << "lumexemotion" << webp << thumb << m_dir + "/Resources/Emotion/keim_small_smile.gif" << thumb;
    // The picture is never written, so both roles must name the loading picture until the manager
    // reports a real one.
    QTest::newRow("cloud, picture missing")
        << kCloud << m_dir + "/roles/missing.png" << "" << CImageTable::loadingPicture()
        << CImageTable::loadingPicture();
}

// Adds a single record to a hidden grid and reads the roles the click, hover and menu code depend
// on.
void TestEmoticonGrid::roles()
{
    QFETCH(QString, group);
    QFETCH(QString, imagePath);
    QFETCH(QString, showImagePath);
    QFETCH(QString, playPath);
    QFETCH(QString, stillPath);

    GIFEMOTICON cell = record(imagePath, "/:wx", "r1", "1700000000000");
    cell.showImagePath = showImagePath;
    cell.explain = "smile";
    CImageTable grid;
    grid.setGroupName(group);
    grid.addEmoticon(cell, true);
    // The cloud grid adds its add cell in front.
    const QStandardItem *item = grid.itemModel()->item(grid.itemModel()->rowCount() - 1);
    QCOMPARE(item->data(CImageTable::PathRole).toString(), playPath);
    QCOMPARE(item->data(CImageTable::StillPathRole).toString(), stillPath);
    QCOMPARE(item->data(CImageTable::ShortcutRole).toString(), QStringLiteral("/:wx"));
    QCOMPARE(item->data(CImageTable::RequestIdRole).toString(), QStringLiteral("r1"));
    QCOMPARE(item->sizeHint(), QSize(grid.getCellSize(), grid.getCellSize()));
    QVERIFY(item->toolTip().contains("smile /:wx"));
    // Only cloud cells carry a time. They also keep the record's own path in RecordPathRole, since
    // PathRole may be naming the loading picture, as in the missing-picture row.
    if (group == kCloud) {
        QCOMPARE(item->data(CImageTable::TimeRole).toString(), QStringLiteral("1700000000000"));
        QCOMPARE(item->data(CImageTable::RecordPathRole).toString(), imagePath);
    } else {
        QVERIFY(!item->data(CImageTable::TimeRole).isValid());
    }
}

// A cloud record without its file is handed to the manager, which reports the path once the
// picture is there. The test supplies the files itself, so no download has to succeed.
void TestEmoticonGrid::missingCloudPicturesGoToTheManager()
{
    const QString older = m_dir + "/cloud/older.png";
    const QString newer = m_dir + "/cloud/newer.png";
    auto grid = makeGrid(kCloud, { record(newer, "", "n", "200"), record(older, "", "o", "100") });
    // Both arrive before the manager's first step; it takes the last handed
    // over first, so the reports come newest first when handed over oldest
    // first.
    writeSquare(older, 8);
    // Both files must exist by the time the manager looks at the records, or it would have to
    // fetch them instead of reporting them.
    writeSquare(newer, 8);
    QSignalSpy reported(CEmoticonManager::instance(), &CEmoticonManager::signal_upadteImagePath);
    // The order tells how the grid handed the records over: "n" (time 200) is reported before "o"
    // (time 100), so the older one was handed over first.
    QTRY_COMPARE(reported.count(), 2);
    QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("n"));
    QCOMPARE(reported.at(1).at(0).toString(), QStringLiteral("o"));
    QCOMPARE(reported.at(1).at(1).toString(), older);
}

void TestEmoticonGrid::cellSize_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("expected");
    // (440 - 5) / columns - 1, one less outside the default and classic sets.
    QTest::newRow("default set, 8") << "lumexemotion" << 8 << 53;
    // Traced with integer division: 435 / 4 is 108, less 1 gives 107. For the six-column rows 435
    // / 6 is 72, less 1 and less the extra pixel gives 70.
    QTest::newRow("classic set, 4") << "classicemotion" << 4 << 107;
    QTest::newRow("custom group, 6") << "default" << 6 << 70;
    QTest::newRow("cloud, 6") << "cloudImg" << 6 << 70;
}

// The size is checked twice: as the grid computes it, and as the size hint of a cell added
// afterwards. The layout uses the hint, so the two must not drift apart.
void TestEmoticonGrid::cellSize()
{
    QFETCH(QString, group);
    QFETCH(int, columns);
    QFETCH(int, expected);
    CImageTable grid;
    grid.resize(440, 200);
    grid.setGroupName(group);
    grid.setColumnCount(columns);
    QCOMPARE(grid.getCellSize(), expected);
    grid.addPicture(writeSquare(m_dir + "/size.png", 10));
    QCOMPARE(grid.itemModel()->item(0)->sizeHint(), QSize(expected, expected));
}

void TestEmoticonGrid::cellsRefitAfterLayout()
{
    // A pack page fills its grid before the page is laid out: the cells
    // follow the grid's real width, four a row, not the width it had then.
    CImageTable grid;
    // At this width a cell is 635 / 4 = 158, less 2 for a pack, so 156 pixels. After the resize to
    // 440 it is 435 / 4 = 108, less 2, so 106.
    grid.resize(640, 200);
    grid.setGroupName(QStringLiteral("pack-1"));
    grid.setColumnCount(4);
    grid.addPicture(writeSquare(m_dir + "/refit-1.png", 10));
    grid.addPicture(writeSquare(m_dir + "/refit-2.png", 10));
    QCOMPARE(grid.getCellSize(), 156);
    grid.resize(440, 200);
    grid.show(); // a hidden widget gets its resize when shown
    QCOMPARE(grid.getCellSize(), 106);
    // The cells were added at 156 pixels, so the resize has to rewrite the hints of existing items
    // too, not just the size given to later ones.
    for (int row = 0; row < 2; ++row)
        QCOMPARE(grid.itemModel()->item(row)->sizeHint(), QSize(106, 106));
    // A grid without a column count keeps its cells.
    CImageTable free;
    free.resize(640, 200);
    // The size is read before the resize and compared with itself, so the test does not depend on
    // what the default is.
    const int fixed = free.getCellSize();
    free.resize(300, 200);
    free.show();
    QCOMPARE(free.getCellSize(), fixed);
}

// Walks the pointer over two playing GIFs, a GIF with a capital suffix and a PNG. It checks that
// at most one movie runs and that a cell left behind gets its still picture back.
void TestEmoticonGrid::hoverPlaysGifs()
{
    const QString gif = writeGif(m_dir + "/hover/play.gif");
    const QString capital = writeGif(m_dir + "/hover/still.GIF");
    const QString png = writeSquare(m_dir + "/hover/plain.png", 30);
    auto grid = makeGrid("default", { record(gif), record(capital), record(png), record(gif + "2.gif") });
    // Row 3 was filled while this file did not exist, so its decoration is set by hand below. The
    // record's path stays the one that the hover plays.
    writeGif(gif + "2.gif");
    grid->itemModel()->item(3)->setData(QPixmap(gif + "2.gif"), Qt::DecorationRole);

    // Taken before the first hover, as it is the reference for both later checks that the still
    // came back.
    const QImage still = decorationOf(grid.get(), 0);
    hover(grid.get(), cellCentre(grid.get(), 0));
    QVERIFY(grid->isPlaying());
    // The cell shows the movie's frames, and both of them in turn.
    QTRY_VERIFY(decorationOf(grid.get(), 0) != still);
    // A second change is needed: the first one could come from merely replacing the still with the
    // movie's opening frame, without the movie advancing.
    const QImage frame = decorationOf(grid.get(), 0);
    QTRY_VERIFY(decorationOf(grid.get(), 0) != frame);

    // Another GIF cell: one movie, the first cell back to its still.
    hover(grid.get(), cellCentre(grid.get(), 3));
    // The previous movie must be gone at once, not just stopped, since findChildren also counts
    // stopped ones.
    QCOMPARE(grid->findChildren<QMovie *>().size(), 1);
    QCOMPARE(decorationOf(grid.get(), 0), still);

    hover(grid.get(), cellCentre(grid.get(), 1));
    QVERIFY2(!grid->isPlaying(), "a \"GIF\" suffix in capitals does not play");
    hover(grid.get(), cellCentre(grid.get(), 2));
    QVERIFY(!grid->isPlaying());

    hover(grid.get(), cellCentre(grid.get(), 0));
    QVERIFY(grid->isPlaying());
    // The leave event goes to the grid, unlike the moves, which go to its viewport. It must stop
    // the movie and restore the still just as a move to another cell does.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid.get(), &leave);
    QVERIFY(!grid->isPlaying());
    QCOMPARE(decorationOf(grid.get(), 0), still);
}

// A hovered cell plays on the GUI thread: an animation whose canvas costs
// more than a frame's time there, or whose copies would not fit the bounds,
// keeps its still picture, and is turned down without being decoded. Content
// that is no animation is not handed to the player either.
void TestEmoticonGrid::hoverPlaysOnlyWhatPlaysInTime_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("plays");
    using PictureBomb::animatedGifBytes;
    // A single 32-bit canvas of 8192 x 8192 takes 268,435,456 bytes, however small the frames
    // drawn on it are. The canvas size therefore has to count, not the frame size.
    QTest::newRow("3,000 one-pixel frames on 8192 x 8192")
        << animatedGifBytes(8192, 8192, 3000) << false;
    // This row and the next enclose the limit: a 32-bit canvas takes 16 MiB at 2048 x 2048 and is
    // refused, 4 MiB at 1024 x 1024 and plays.
    QTest::newRow("frames on 2048 x 2048") << animatedGifBytes(2048, 2048, 3) << false;
    QTest::newRow("frames on 1024 x 1024") << animatedGifBytes(1024, 1024, 3) << true;
    // At 32 bits a frame of this size would take 1,024,000,000 bytes, so it has to be noticed
    // before the frame is decoded.
    QTest::newRow("GIF hiding a 16000 x 16000 frame")
        << PictureBomb::gifHidingFrameBytes(16000, 16000) << false;
    // The file still gets a .gif name below, so the suffix alone would let it through. The refusal
    // has to come from the content.
    QTest::newRow("XBM declaring 32767 x 32767") << PictureBomb::xbmBytes(32767, 32767) << false;
}

void TestEmoticonGrid::hoverPlaysOnlyWhatPlaysInTime()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, plays);
    // The row's tag becomes the file name, which gives each row its own file. A new tag must
    // therefore be usable as a file name.
    const QString path = m_dir + QStringLiteral("/hover/%1.gif").arg(QTest::currentDataTag());
    QFile file(path);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(bytes) == bytes.size());
    file.close();
    auto grid = makeGrid("default", { record(path) });
    const QImage still = decorationOf(grid.get(), 0);

    // The counter and the clock start after makeGrid has loaded the still picture, so what they
    // measure is the hover.
    TestSupport::AllocationCounter counter;
    QElapsedTimer clock;
    clock.start();
    hover(grid.get(), cellCentre(grid.get(), 0));
    QCOMPARE(grid->isPlaying(), plays);
    if (plays)
        return;
    // The time limit is scaled for slow runs. The allocation limit of 1 MiB lies far below the 16
    // MiB canvas of the smallest refused GIF, so decoding even one full canvas would show.
    QVERIFY2(clock.elapsed() < TimeoutScale::scaled(2000), qPrintable(QString::number(clock.elapsed())));
    if (TestSupport::AllocationCounter::isAvailable())
        QVERIFY2(counter.largestBytes() < 1024 * 1024,
                 qPrintable(QString::number(counter.largestBytes())));
    // A refused animation must leave the cell as it was, not blank or with a half-read frame.
    QCOMPARE(decorationOf(grid.get(), 0), still);
}

// A hovered animation whose frames ask for no delay shows each for 20 ms at
// least: the GUI thread draws it at 50 frames a second at most.
void TestEmoticonGrid::hoverPlaysAtABoundedRate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("WebP of 0 ms frames") << PictureBomb::animatedWebpBytes(64, 64, 10, 0)
                                         << "moving.webp";
    QTest::newRow("GIF of 0 ms frames") << PictureBomb::animatedGifBytes(64, 64, 10, 0)
                                        << "moving.gif";
}

// Plays ten frames with a delay of 0 ms and measures the gaps between the frames that the movie
// reports.
void TestEmoticonGrid::hoverPlaysAtABoundedRate()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    const QString path = m_dir + QStringLiteral("/rate/") + name;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    auto grid = makeGrid("default", { record(path) });
    hover(grid.get(), cellCentre(grid.get(), 0));
    QVERIFY(grid->isPlaying());
    // The grid owns its movie as a child object, which is how the test gets at it without an
    // accessor.
    auto *movie = grid->findChild<QMovie *>();
    QVERIFY(movie);
    QElapsedTimer clock;
    clock.start();
    QVector<qint64> shown;
    // Connected after the hover, so frames shown earlier are not recorded. That does no harm,
    // since only the gaps between recorded frames are judged.
    connect(movie, &QMovie::frameChanged, this, [&] { shown.append(clock.elapsed()); });
    // Nine frames give eight gaps, at least 160 ms in all when the bound holds. The ten seconds
    // only leave room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 9, 10000);
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) - shown.at(i - 1) >= 20,
                 qPrintable(QStringLiteral("frame shown for %1 ms").arg(shown.at(i) - shown.at(i - 1))));
}

// The user's own custom groups show an XPM they added; a grid of pictures
// from outside does not read one.
void TestEmoticonGrid::customGroupsShowTheUsersOwnFormats()
{
    // The picture is saved by Qt's own XPM writer, so the file is valid and an empty decoration
    // means the format was turned down.
    QImage picture(12, 12, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    const QString xpm = m_dir + QStringLiteral("/own/picture.xpm");
    QVERIFY(QDir().mkpath(QFileInfo(xpm).absolutePath()) && picture.save(xpm, "XPM"));
    auto packs = makeGrid("a pack", { record(xpm) });
    QVERIFY(decorationOf(packs.get(), 0).isNull());
    auto own = std::make_unique<CImageTable>();
    // The origin is set before the records, because setData loads their pictures under whatever
    // origin holds at that moment.
    own->setPictureOrigin(BoundedImageReader::AddedByUser);
    own->setGroupName(QStringLiteral("default"));
    own->setData({ record(xpm) });
    QCOMPARE(decorationOf(own.get(), 0).size(), QSize(12, 12));
}

// Expected areas within a 40 x 40 cell. A 30 pixel picture fits and is centred, (40 - 30) / 2 = 5
// from each edge. A 60 pixel one is shrunk to the cell less the inset on both sides.
void TestEmoticonGrid::painting_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QRect>("painted");
    const int inset = CImageTableConstants::PICTURE_INSET;
    QTest::newRow("30 x 30 at its own size, centred") << 30 << QRect(5, 5, 30, 30);
    QTest::newRow("60 x 60 scaled into the cell less the margin")
        << 60 << QRect(inset, inset, 40 - 2 * inset, 40 - 2 * inset);
}

// Calls the delegate directly on a transparent image, without a grid, so that each pixel can be
// checked.
void TestEmoticonGrid::painting()
{
    QFETCH(int, side);
    QFETCH(QRect, painted);
    QStandardItemModel model;
    auto *item = new QStandardItem;
    item->setData(QPixmap(writeSquare(m_dir + QStringLiteral("/paint%1.png").arg(side), side)),
                  Qt::DecorationRole);
    model.appendRow(item);
    QImage canvas(40, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 40);
    // Selected and focused on purpose: pixels outside the picture must still be transparent, so a
    // highlight or focus frame would fail the test.
    option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
    ImageTableDelegate().paint(&painter, option, model.index(0, 0));
    painter.end();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = painted.contains(x, y);
            const QColor pixel = canvas.pixelColor(x, y);
            // The match is exact: plain red inside, alpha 0 outside. Blurred edges from scaling
            // would fail as well.
            QVERIFY2(inside ? pixel == QColor(Qt::red) : pixel.alpha() == 0,
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
}

// The code is what a click sends along with the group and path. An empty code stands for no signal
// at all.
void TestEmoticonGrid::clicks_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("code");

    QTest::newRow("built-in: its shortcut") << "lumexemotion" << true << "/:wx";
    QTest::newRow("custom") << "default" << true << "/:wx";
    QTest::newRow("cloud: the request id") << kCloud << true << "id7";
    QTest::newRow("cloud, still loading: nothing") << kCloud << false << "";
}

// Clicks the record's cell and compares the whole signal. The path sent is the record's own, and a
// cloud cell sends its request id "id7" in place of the shortcut.
void TestEmoticonGrid::clicks()
{
    QFETCH(QString, group);
    QFETCH(bool, present);
    QFETCH(QString, code);
    // The tag in the file name keeps the rows apart; otherwise a picture written for one row would
    // also exist for the row that needs it missing.
    const QString path = m_dir + "/click/" + QTest::currentDataTag() + ".png";
    if (present)
        writeSquare(path, 16);
    auto grid = makeGrid(group, { record(path, "/:wx", "id7", "10") });
    const int row = grid->itemModel()->rowCount() - 1; // behind the cloud's add cell
    QSignalSpy selected(grid.get(), &CImageTable::signal_selectEmoticon);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid.get(), row));
    if (code.isEmpty()) {
        QCOMPARE(selected.count(), 0);
        return;
    }
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first(), (QVariantList { group, code, path }));
}

// A click on a cloud cell whose download failed selects nothing. It puts the cell back to loading
// and hands its record to the manager again.
void TestEmoticonGrid::failedCellRetries()
{
    const QString path = m_dir + "/retry/late.png";
    auto grid = makeGrid(kCloud, { record(path, "", "late", "10") });
    QSignalSpy reported(CEmoticonManager::instance(), &CEmoticonManager::signal_upadteImagePath);
    // The first download fails: the manager can make no folder for an empty path.
    QVERIFY(grid->updateItemPicture("late", CImageTable::failedPicture()));
    QSignalSpy selected(grid.get(), &CImageTable::signal_selectEmoticon);
    // Written before the click, so that the second attempt finds the picture in place and can
    // report it without the network.
    writeSquare(path, 12);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid.get(), 1));
    QCOMPARE(selected.count(), 0);
    const QStandardItem *item = grid->itemModel()->item(1);
    // Both picture roles must go back to loading. If one kept the failed picture, play path and
    // still would disagree while the retry runs.
    QCOMPARE(item->data(CImageTable::PathRole).toString(), CImageTable::loadingPicture());
    QCOMPARE(item->data(CImageTable::StillPathRole).toString(), CImageTable::loadingPicture());
    // The record went to the manager again: its picture is now there.
    QTRY_VERIFY(!reported.isEmpty() && reported.last().at(0).toString() == QLatin1String("late"));
    QCOMPARE(reported.last().at(1).toString(), path);
}

// Each row gives the cell that is right-clicked and the menu it should open. Moving to the front
// is offered from the second record on, and in the cloud grid row 1 is still the first record.
void TestEmoticonGrid::contextMenu_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("customGroups");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("moveFirst");
    QTest::addColumn<QStringList>("targets"); // "-" hidden, empty: disabled

    const QStringList none;
    const QStringList ab { "A", "B" };
    QTest::newRow("built-in set: no menu") << "lumexemotion" << none << 0 << false << false << none;
    QTest::newRow("promotion: no menu") << "prompImg" << none << 0 << false << false << none;
    QTest::newRow("custom, first cell") << "default" << none << 0 << true << false << none;
    QTest::newRow("custom, second cell") << "default" << none << 1 << true << true << none;
    // The group itself is left out of the targets, and "default" comes before the custom groups.
    // From A with A and B present that leaves default and B.
    QTest::newRow("group A of A and B") << "A" << ab << 1 << true << true
                                        << QStringList { "default", "B" };
    QTest::newRow("cloud, behind the add cell") << kCloud << ab << 1 << true << false
                                                << QStringList { "-" };
    QTest::newRow("cloud, third cell") << kCloud << ab << 2 << true << true << QStringList { "-" };
}

// Creates the row's groups, opens the menu with a right click and compares what it offers.
void TestEmoticonGrid::contextMenu()
{
    QFETCH(QString, group);
    QFETCH(QStringList, customGroups);
    QFETCH(int, row);
    QFETCH(bool, opens);
    QFETCH(bool, moveFirst);
    QFETCH(QStringList, targets);

    CEmoticonManager *manager = CEmoticonManager::instance();
    for (const QString &name : customGroups)
        manager->createGroup(name);
    QList<GIFEMOTICON> records;
    for (int i = 0; i < 3; ++i)
        records.append(record(writeSquare(m_dir + QStringLiteral("/menu/%1.png").arg(i), 10), "",
                              QStringLiteral("m%1").arg(i), QString::number(100 - i)));
    auto grid = makeGrid(group, records);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), row));
    // Visibility is noted, the menu closed and the groups deleted before the first comparison. A
    // failing QCOMPARE returns from the slot, and groups left behind would then show up in the
    // next row's targets.
    const bool open = grid->contextMenu()->isVisible();
    grid->contextMenu()->close();
    for (const QString &name : customGroups)
        manager->deleteGroup(name);
    QCOMPARE(open, opens);
    if (!opens)
        return;
    QCOMPARE(grid->moveToFirstAction()->isEnabled(), moveFirst);
    QAction *submenu = grid->moveToMenu()->menuAction();
    if (targets == QStringList { "-" }) {
        QVERIFY(!submenu->isVisible());
        return;
    }
    QVERIFY(submenu->isVisible());
    // Having no targets disables the submenu but leaves it visible, unlike in the cloud group,
    // where it is hidden.
    QCOMPARE(grid->moveToMenu()->isEnabled(), !targets.isEmpty());
    QStringList offered;
    for (QAction *action : grid->moveToMenu()->actions())
        offered.append(action->text());
    QCOMPARE(offered, targets);
}

// Only one request can be pending per grid. The first delete takes row 0; the second, on row 1, is
// met with a notice and must not replace the pending row.
void TestEmoticonGrid::secondDeleteWaits()
{
    const QString group = QStringLiteral("default");
    QList<GIFEMOTICON> records;
    for (int i = 0; i < 2; ++i)
        records.append(record(writeSquare(m_dir + QStringLiteral("/delete/%1.png").arg(i), 10)));
    publishGroup(group, records);
    auto grid = makeGrid(group, records);
    ModalAnswerer answers;
    for (int row : { 0, 1 }) {
        // The right click decides which row the delete action works on, so it has to come before
        // the trigger in each round.
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), row));
        grid->deleteAction()->trigger();
        grid->contextMenu()->close();
    }
    QCOMPARE(grid->pendingRow(), 0);
    QVERIFY(answers.showed(QStringLiteral("dealEmoWait")));
    // The second cell stays, waiting for nothing.
    QCOMPARE(grid->itemModel()->rowCount(), 2);
}

// A move into a group of 500 is refused before any request starts: the notice appears, no row
// becomes pending and the cell stays.
void TestEmoticonGrid::moveToFullGroup()
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->createGroup(QStringLiteral("Full"));
    QList<GIFEMOTICON> full;
    // The paths need not exist, as only the number of records matters for the limit.
    for (int i = 0; i < 500; ++i)
        full.append(record(QStringLiteral("/nowhere/%1.png").arg(i)));
    publishGroup(QStringLiteral("Full"), full);
    auto grid = makeGrid("default", { record(writeSquare(m_dir + "/full/a.png", 10)) });
    ModalAnswerer answers;
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), 0));
    grid->contextMenu()->close();
    QAction *target = nullptr;
    for (QAction *action : grid->moveToMenu()->actions()) {
        if (action->text() == QLatin1String("Full"))
            target = action;
    }
    QVERIFY(target);
    target->trigger();
    QVERIFY(answers.showed(QStringLiteral("emoGrpMaxSize")));
    QCOMPARE(grid->pendingRow(), -1);
    QCOMPARE(grid->itemModel()->rowCount(), 1);
    manager->deleteGroup(QStringLiteral("Full"));
}

// The grid removes its pending cell when the manager reports success. Row 1 is used so that
// removing the wrong cell, such as the first, would be noticed.
void TestEmoticonGrid::confirmedMove()
{
    const QString first = writeSquare(m_dir + "/moved/a.png", 10);
    const QString second = writeSquare(m_dir + "/moved/b.png", 11);
    auto grid = makeGrid("default", { record(first), record(second) });
    QSignalSpy left(grid.get(), &CImageTable::signal_deleteSigleEmo);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), 1));
    grid->contextMenu()->close();
    // A request of the cell is pending; the manager reports the cell moved.
    grid->deleteAction()->trigger();
    QCOMPARE(grid->pendingRow(), 1);
    // Emitted by hand in place of a real move. The grid has to match it to its pending row, drop
    // that cell, announce it once and clear the pending row to -1.
    emit CEmoticonManager::instance()->signal_moveToOtherSuccess(true, QStringLiteral("default"));
    QCOMPARE(left.count(), 1);
    QCOMPARE(grid->itemModel()->rowCount(), 1);
    QCOMPARE(grid->itemModel()->item(0)->data(CImageTable::PathRole).toString(), first);
    QCOMPARE(grid->pendingRow(), -1);
}

// Deleting the whole cloud group must send the ids c0, c1 and c2, but not the add cell's id "0",
// which belongs to no stored picture.
void TestEmoticonGrid::cloudDeleteAllLeavesTheAddCellOut()
{
    const QString host = HttpTestKit::centerHost();
    m_rig.service().setReply(host, "/center/emojiOperate/deleteEmoji.do",
                             FakeReply::json(R"({"code":0,"data":{"version":"2"}})"));
    QList<GIFEMOTICON> records;
    for (int i = 0; i < 3; ++i)
        records.append(record(writeSquare(m_dir + QStringLiteral("/all/%1.png").arg(i), 10), "",
                              QStringLiteral("c%1").arg(i), QString::number(10 + i)));
    auto grid = makeGrid(kCloud, records);
    ModalAnswerer answers;
    QSignalSpy answered(CEmoticonManager::instance(), &CEmoticonManager::signal_deleteCloudEmotionFinished);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), 1));
    grid->contextMenu()->close();
    // Cleared just before the trigger, so the first logged request to this path is the one this
    // delete caused.
    m_rig.service().clearLog();
    grid->deleteAllAction()->trigger();
    QCOMPARE(answers.seen(), 1);
    WAIT_VERIFY(!m_rig.service().requests(host, "/center/emojiOperate/deleteEmoji.do").isEmpty());
    const QByteArray body
        = m_rig.service().requests(host, "/center/emojiOperate/deleteEmoji.do").first().body;
    for (const char *id : { "c0", "c1", "c2" })
        QVERIFY2(body.contains(id), body.constData());
    // Looks for the id as a quoted value, as a form value in the middle and as one at the end. A
    // plain search for 0 would also hit "c0".
    QVERIFY2(!body.contains("\"0\"") && !body.contains("=0&") && !body.endsWith("=0"),
             body.constData());
    // The manager has handled the answer (or its notice) before the next case.
    WAIT_VERIFY(!answered.isEmpty() || answers.seen() > 1);
}

// After a cancelled confirmation the signal, the cells, the file on disk and the published group
// must all be untouched.
void TestEmoticonGrid::cancelledDeleteAllChangesNothing()
{
    const QString picture = writeSquare(m_dir + "/keep/a.png", 10);
    publishGroup("default", { record(picture) });
    auto grid = makeGrid("default", { record(picture) });
    QSignalSpy deletedAll(grid.get(), &CImageTable::signal_deleteAllEmotion);
    ModalAnswerer answers;
    // Queued before the trigger, because the confirmation is modal and is answered while trigger()
    // is still running.
    answers.push(&ModalAnswerer::cancel);
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cellCentre(grid.get(), 0));
    grid->contextMenu()->close();
    // The confirmation is freed either way (the leak check would say).
    grid->deleteAllAction()->trigger();
    QCOMPARE(answers.seen(), 1);
    QCOMPARE(deletedAll.count(), 0);
    QCOMPARE(grid->itemModel()->rowCount(), 1);
    QVERIFY(QFile::exists(picture));
    QCOMPARE(CEmoticonManager::getEmoticonByGroup("default").size(), 1);
}

// Follows the add cell across the limit of 500: 499 records plus the add cell make 500 rows, the
// 500th record takes its place, and removing one brings it back.
void TestEmoticonGrid::addCellFollowsTheSize()
{
    QList<GIFEMOTICON> records;
    for (int i = 0; i < 499; ++i)
        records.append(record(QStringLiteral("/nowhere/c%1.png").arg(i), "", QStringLiteral("c%1").arg(i),
                              QString::number(1000 + i)));
    CImageTable grid;
    grid.setGroupName(kCloud);
    grid.setData(records);
    // Finds the add cell by its request id "0" and not by position, so the test can tell that it
    // is gone (-1) from its having moved.
    auto addCellRow = [&grid]() {
        for (int row = 0; row < grid.itemModel()->rowCount(); ++row) {
            if (grid.itemModel()->item(row)->data(CImageTable::RequestIdRole).toString() == "0")
                return row;
        }
        return -1;
    };
    QCOMPARE(addCellRow(), 0);
    QCOMPARE(grid.itemModel()->rowCount(), 500);
    grid.addEmoticon(record("/nowhere/last.png", "", "c499", "5000"), true);
    QCOMPARE(addCellRow(), -1);
    QCOMPARE(grid.itemModel()->rowCount(), 500);
    grid.removeItems({ "c10" });
    QCOMPARE(addCellRow(), 0);
    // The returning add cell needs a time above that of the newest record, 5000, to stand in front
    // of it.
    QVERIFY(grid.itemModel()->item(0)->data(CImageTable::TimeRole).toString().toLongLong() > 5000);
}

// Names come from users, so markup in them has to be escaped. Here "a & b" and a shortcut of
// "<b>bold</b>" must appear as typed inside the tooltip's own bold tag.
void TestEmoticonGrid::toolTipShowsNamesLiterally()
{
    CImageTable grid;
    grid.setGroupName("default");
    GIFEMOTICON cell = record("/nowhere/tip.png", "<b>bold</b>");
    cell.explain = "a & b";
    grid.addEmoticon(cell, true);
    QCOMPARE(grid.itemModel()->item(0)->toolTip(),
             QStringLiteral("<b style=\"background:white;\">a &amp; b &lt;b&gt;bold&lt;/b&gt;</b>"));
}

// The grid is a widget, so the run needs a QApplication; a QCoreApplication would not do.
TOVANE_TEST_MAIN(TestEmoticonGrid, QApplication)
#include "tst_emoticon_grid.moc"
