// The option grid: the choice rules, the tile and row layouts at factors 1
// and 2, the result view after a vote, who may see the voters, clearing, and
// hostile option records run through rows, tiles and the grid.
#include "core/commonfun.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "options/prowidget.h"
#include "options/voteitemlistwidget.h"
#include "options/votemsgitemwidget.h"
#include "options/votepicitemwidget.h"
#include "shared/voteskin.h"
#include "testmain.h"
#include "votetestkit.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>

using namespace VoteTestKit;

namespace {

// Makes options with the ids "o0", "o1" and so on, which the tests use to name the item they
// click. All get the same percentage.
QList<VoteOptionItem> options(int count, const QString &percentage = QStringLiteral("10"))
{
    QList<VoteOptionItem> list;
    for (int i = 0; i < count; ++i)
        list << option(QStringLiteral("o%1").arg(i), QStringLiteral("Option %1").arg(i), 1,
                       percentage);
    return list;
}

QGridLayout *gridOf(VoteItemListWidget &grid)
{
    return grid.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
}

// Walks the layout and not the children of the grid, so an item that was taken out of the layout
// no longer counts. The result follows layout order, and items of another type are skipped.
template<typename Item> QList<Item *> itemsOf(VoteItemListWidget &grid)
{
    QList<Item *> items;
    QGridLayout *layout = gridOf(grid);
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *item = qobject_cast<Item *>(layout->itemAt(i)->widget()))
            items << item;
    }
    return items;
}

// Clicks the item of `id` as a user does.
void click(VoteItemListWidget &grid, const QString &id)
{
    // An item is found by the property that tag() sets. On a grid that was not tagged, the click
    // hits nothing and reports nothing. Only the press is sent, with no release.
    for (VoteMsgItemWidget *row : itemsOf<VoteMsgItemWidget>(grid)) {
        if (row->property("optionId").toString() == id)
            QTest::mousePress(row->findChild<ProWidget *>(QStringLiteral("widget")), Qt::LeftButton,
                              {}, QPoint(20, 10));
    }
    // The grid holds rows or tiles depending on the vote, so both kinds are searched; the loop for
    // the absent kind has nothing to do.
    for (VotePicItemWidget *tile : itemsOf<VotePicItemWidget>(grid)) {
        if (tile->property("optionId").toString() == id)
            QTest::mousePress(tile->findChild<QWidget *>(QStringLiteral("btnWidget")),
                              Qt::LeftButton);
    }
}

// Tags each item with its option id, in layout order.
void tag(VoteItemListWidget &grid, const QList<VoteOptionItem> &list)
{
    QGridLayout *layout = gridOf(grid);
    // Pairs items and options by position: item 0 gets the id of option 0. It has to be called
    // again after each refill, because new items carry no property.
    for (int i = 0; i < layout->count() && i < list.size(); ++i)
        layout->itemAt(i)->widget()->setProperty("optionId", list.at(i).optionId);
}

} // namespace

// The layout at factor 2, in a process of its own.
TOVANE_CHILD_CASE(tilesAtFactorTwo)
{
    Q_UNUSED(args);
    VoteItemListWidget grid;
    grid.initOptionList(vote(1, 1, options(7)), true, false);
    QGridLayout *layout = gridOf(grid);
    auto *outer = grid.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    // Twice the values that tileLayout() expects at factor 1: spacing 16 becomes 32, and margins
    // of 40 and 10 become 80 and 20. The seventh tile still starts the third row, so the number of
    // columns does not change with the factor.
    const bool ok = layout->horizontalSpacing() == 32 && layout->verticalSpacing() == 32
        && outer->contentsMargins() == QMargins(80, 20, 80, 20)
        && layout->itemAtPosition(2, 0) != nullptr;
    // The exit code is the only result the parent test looks at.
    return ok ? 0 : 1;
}

// Most tests fill a grid with initOptionList(), tag its items with their option ids, press on them
// and read the ids from signal_optionSelected. The others look at layout, pixels, cursors or log
// lines. One bed and one log serve the whole class, so a test that changes the user id relies on
// init() to set it back.
class TestVoteOptionGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void singleChoice_data();
    void singleChoice();
    void multipleChoice();
    void deselectingArrivedChoice();
    void tileLayout();
    void tileLayoutAtFactorTwo();
    void chosenBeforeShown_data();
    void chosenBeforeShown();
    void votedPictureVote();
    void updateTextVote();
    void updatePictureVote();
    void votersOffered_data();
    void votersOffered();
    void clearAndOtherKinds();
    void closedVote();
    void logLines();
    void hostileRecords_data();
    void hostileRecords();

private:
    std::unique_ptr<Bed> m_bed;
    QTemporaryDir m_logDir;
    LogProbe m_log;
};

void TestVoteOptionGrid::initTestCase()
{
    m_bed.reset(new Bed);
    const QString logPath = m_logDir.filePath(QStringLiteral("Debug.log"));
    HttpTestKit::startLog(m_bed->context(), logPath);
    m_log.setPath(logPath);
}

void TestVoteOptionGrid::init()
{
    // votersOffered() changes the id, so it is set anew before each test.
    m_bed->setMyUserId(QStringLiteral("me"));
}

void TestVoteOptionGrid::cleanup() { }

void TestVoteOptionGrid::singleChoice_data()
{
    QTest::addColumn<int>("subType");
    QTest::newRow("text") << 0;
    QTest::newRow("picture") << 1;
}

void TestVoteOptionGrid::singleChoice()
{
    QFETCH(int, subType);
    VoteItemListWidget grid;
    const QList<VoteOptionItem> list = options(3);
    // The second argument of vote() is the number of options that may be chosen, here one; the
    // first picks text rows (0) or picture tiles (1).
    grid.initOptionList(vote(subType, 1, list), true, false);
    tag(grid, list);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    // The first click chooses o1, the second moves the choice to o2, and the third takes o2 back,
    // which leaves an empty list. Each of the three clicks reports.
    click(grid, "o1");
    click(grid, "o2");
    click(grid, "o2");
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.at(0).first().toStringList(), QStringList { "o1" });
    QCOMPARE(reports.at(1).first().toStringList(), QStringList { "o2" });
    QCOMPARE(reports.at(2).first().toStringList(), QStringList());
    // A click on an id without item reports nothing.
    grid.slot_OptionSelect(QStringLiteral("nobody"));
    QCOMPARE(reports.size(), 3);
}

void TestVoteOptionGrid::multipleChoice()
{
    VoteItemListWidget grid;
    const QList<VoteOptionItem> list = options(5);
    // Up to three of the five options may be chosen.
    grid.initOptionList(vote(0, 3, list), true, false);
    tag(grid, list);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    // b before a still reports a, b.
    click(grid, "o3");
    click(grid, "o1");
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o1", "o3" }));
    click(grid, "o4");
    click(grid, "o0"); // the fourth: nothing changes, the three again
    QCOMPARE(reports.size(), 4);
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o1", "o3", "o4" }));
    // Deselecting never goes below none: three off, then one more click on an
    // unselected option may select it.
    for (const char *id : { "o1", "o3", "o4" })
        click(grid, id);
    QCOMPARE(reports.last().first().toStringList(), QStringList());
    // Chooses o1 and takes it back through the slot itself, so the count should be at none again.
    // The next three clicks then fill the limit exactly.
    grid.slot_OptionSelect(QStringLiteral("o1"));
    grid.slot_OptionSelect(QStringLiteral("o1"));
    for (const char *id : { "o0", "o2", "o3" })
        click(grid, id);
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o0", "o2", "o3" }));
    // If the count had slipped below none on the way, a fourth option would be accepted here.
    click(grid, "o4");
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o0", "o2", "o3" }));
}

void TestVoteOptionGrid::deselectingArrivedChoice()
{
    // An option that arrives chosen is not counted; deselecting it leaves the
    // count at none, so two may still be chosen.
    VoteItemListWidget grid;
    QList<VoteOptionItem> list = options(4);
    // The option is marked in the record before the grid sees it, so no click has been counted for
    // it.
    list[0].optionSelect = true;
    grid.initOptionList(vote(0, 2, list), true, false);
    tag(grid, list);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    click(grid, "o0");
    QCOMPARE(reports.last().first().toStringList(), QStringList());
    click(grid, "o0");
    click(grid, "o1");
    // With o0 and o1 the limit of two is reached. Had the first deselection brought the count to
    // minus one, o2 would still get in and the report would hold three ids.
    click(grid, "o2");
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o0", "o1" }));
}

void TestVoteOptionGrid::tileLayout()
{
    VoteItemListWidget grid;
    grid.initOptionList(vote(1, 1, options(7)), true, false);
    QGridLayout *layout = gridOf(grid);
    // In these points x is the row and y the column. Tiles are placed three to a row, so tile i
    // lands in row i / 3 and column i % 3; tile 6, the last, comes to row 2, column 0.
    const QList<QPoint> places { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 },
                                 { 1, 1 }, { 1, 2 }, { 2, 0 } };
    for (int i = 0; i < places.size(); ++i) {
        QLayoutItem *item = layout->itemAtPosition(places.at(i).x(), places.at(i).y());
        QVERIFY(item && qobject_cast<VotePicItemWidget *>(item->widget()));
        QCOMPARE(item->widget()->parentWidget(), &grid);
        // A tile that kept a window flag would open on its own beside the grid instead of inside
        // it.
        QVERIFY(!item->widget()->isWindow());
    }
    QVERIFY(!layout->itemAtPosition(2, 1));
    QCOMPARE(layout->horizontalSpacing(), 16);
    QCOMPARE(layout->verticalSpacing(), 16);
    QCOMPARE(grid.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"))->contentsMargins(),
             QMargins(40, 10, 40, 10));

    // A text vote uses a single column, one row per option, with narrower spacing and margins than
    // the tiles.
    VoteItemListWidget text;
    text.initOptionList(vote(0, 1, options(4)), true, false);
    QCOMPARE(gridOf(text)->verticalSpacing(), 4);
    QCOMPARE(text.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"))->contentsMargins(),
             QMargins(10, 5, 10, 5));
    for (int i = 0; i < 4; ++i) {
        QWidget *row = gridOf(text)->itemAtPosition(i, 0)->widget();
        QVERIFY(qobject_cast<VoteMsgItemWidget *>(row));
        // A row starts as a tool window; in the grid it is a child.
        QCOMPARE(row->parentWidget(), &text);
        QVERIFY(!row->isWindow());
    }
}

void TestVoteOptionGrid::tileLayoutAtFactorTwo()
{
    // 192 against the usual 96 gives the factor 2. The child process inherits the variable, while
    // this process keeps its own layout.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("tilesAtFactorTwo"));
    // Put back before the result is checked, because a failing check returns at once and later
    // tests would start their children with the wrong value.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
}

// The two ways a tile can be chosen before the first paint: by its record or by a click.
void TestVoteOptionGrid::chosenBeforeShown_data()
{
    QTest::addColumn<bool>("arrives");
    QTest::newRow("arrives chosen") << true;
    QTest::newRow("clicked") << false;
}

void TestVoteOptionGrid::chosenBeforeShown()
{
    // A tile chosen before the grid is first painted shows the chosen look:
    // the green ground under its title and the frame in the button colour.
    QFETCH(bool, arrives);
    QList<VoteOptionItem> list = options(3);
    list[1].optionSelect = arrives;
    VoteItemListWidget grid;
    grid.initOptionList(vote(1, 1, list), true, false);
    tag(grid, list);
    if (!arrives)
        click(grid, "o1");
    // Renders the grid without showing it, so this is its first paint.
    const QImage picture = grab(&grid);
    const QList<VotePicItemWidget *> tiles = itemsOf<VotePicItemWidget>(grid);
    QCOMPARE(tiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const bool chosen = i == 1;
        QCOMPARE(tiles.at(i)->isSelected(), chosen);
        auto *title = tiles.at(i)->findChild<QLabel *>(QStringLiteral("lblInfo"));
        // Samples near the lower right corner of the title label, away from the start of the text.
        // The point is mapped to the grid because the picture covers the whole grid.
        const QColor ground = picture.pixelColor(
            title->mapTo(&grid, QPoint(title->width() - 6, title->height() - 4)));
        QVERIFY2(near(ground, chosen ? QColor(235, 251, 235) : QColor(244, 244, 244)),
                 qPrintable(QStringLiteral("tile %1: %2").arg(i).arg(ground.name())));
        auto *frame = tiles.at(i)->findChild<QWidget *>(QStringLiteral("backWidget"));
        // The leftmost pixel at half height lies on the frame line. It must have the button colour
        // on the chosen tile and must not have it on the other two.
        const QColor edge = picture.pixelColor(frame->mapTo(&grid, QPoint(0, frame->height() / 2)));
        QCOMPARE(near(edge, QColor(VoteSkin::current().buttonColour)), chosen);
    }
}

void TestVoteOptionGrid::votedPictureVote()
{
    VoteInfoData info = vote(1, 1, options(4));
    info.userSubStatus = true;
    VoteItemListWidget grid;
    grid.initOptionList(info, false, true);
    // Once the user has voted, a picture vote is shown as rows; the tiles are only for choosing.
    QCOMPARE(itemsOf<VotePicItemWidget>(grid).size(), 0);
    const QList<VoteMsgItemWidget *> rows = itemsOf<VoteMsgItemWidget>(grid);
    QCOMPARE(rows.size(), 4);
    for (VoteMsgItemWidget *row : rows) {
        // isHidden() is asked instead of isVisible(), because the grid itself is never shown and
        // isVisible() would be false for each of its children.
        QVERIFY(!row->findChild<QLabel *>(QStringLiteral("piclbl"))->isHidden());
        QVERIFY(row->findChild<QLabel *>(QStringLiteral("lblbtn"))->isHidden());
    }
}

void TestVoteOptionGrid::updateTextVote()
{
    VoteItemListWidget grid;
    grid.initOptionList(vote(0, 1, options(3)), true, false);
    // Kept so that the rows can be compared after the update: a text vote must reuse its widgets,
    // not build new ones.
    const QList<VoteMsgItemWidget *> rows = itemsOf<VoteMsgItemWidget>(grid);
    QList<VoteOptionItem> updated = options(3, QStringLiteral("50"));
    updated[1].selectNum = 7;
    // This id has no row. The update must pass over it and not add a fourth row.
    updated << option(QStringLiteral("unknown"), QStringLiteral("X"), 9, QStringLiteral("90"));
    grid.updateOptionList(updated, 14, true, QStringLiteral("v1"), QStringLiteral("New title"));
    QCOMPARE(itemsOf<VoteMsgItemWidget>(grid), rows);
    // 7 is the selectNum set above, 14 the total passed to the update and 50 the percentage of the
    // record.
    QCOMPARE(rows.at(1)->findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("7/14(50%)"));
    QCOMPARE(rows.at(1)->m_strVoteTitle, QStringLiteral("New title"));
    // No item reports clicks now.
    QSignalSpy selects(rows.at(0), &VoteMsgItemWidget::signal_OptionSelect);
    QTest::mousePress(rows.at(0)->findChild<ProWidget *>(QStringLiteral("widget")), Qt::LeftButton);
    QCOMPARE(selects.size(), 0);
}

void TestVoteOptionGrid::updatePictureVote()
{
    VoteItemListWidget grid;
    const QList<VoteOptionItem> list = options(4);
    grid.initOptionList(vote(1, 1, list), true, false);
    QCOMPARE(itemsOf<VotePicItemWidget>(grid).size(), 4);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    // Unlike a text vote, a picture vote changes its widgets here: four tiles go and four rows
    // take their place in column 0, in option order.
    grid.updateOptionList(options(4, QStringLiteral("25")), 4, false, QStringLiteral("v1"),
                          QStringLiteral("Lunch"));
    QCOMPARE(itemsOf<VotePicItemWidget>(grid).size(), 0);
    const QList<VoteMsgItemWidget *> rows = itemsOf<VoteMsgItemWidget>(grid);
    QCOMPARE(rows.size(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(gridOf(grid)->itemAtPosition(i, 0)->widget(), rows.at(i));
        QVERIFY(!rows.at(i)->findChild<QLabel *>(QStringLiteral("piclbl"))->isHidden());
        // A press on the new rows must not reach the grid as a choice; the count of reports is
        // checked once at the end.
        QTest::mousePress(rows.at(i)->findChild<ProWidget *>(QStringLiteral("widget")),
                          Qt::LeftButton);
    }
    // The grid's own rule is still open, but the old tiles are gone from it.
    grid.slot_OptionSelect(QStringLiteral("o1"));
    QCOMPARE(reports.size(), 0);
}

// Seeing the voters needs a vote that is not anonymous. Beyond that, the user must have voted, or
// must be the launcher of a vote that has ended, which is status 2.
void TestVoteOptionGrid::votersOffered_data()
{
    QTest::addColumn<QString>("myId");
    QTest::addColumn<QString>("launcher");
    QTest::addColumn<bool>("anonymous");
    QTest::addColumn<bool>("voted");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("offered");
    // Meets both of the other conditions, so the refusal can only come from the anonymous flag.
    QTest::newRow("anonymous launcher, ended") << "me"
                                               << "me" << true << true << 2 << false;
    QTest::newRow("voted") << "me"
                           << "other" << false << true << 1 << true;
    QTest::newRow("launcher, ended") << "me"
                                     << "me" << false << false << 2 << true;
    // Being the launcher is not enough while the status is 1; the same user is offered the voters
    // in the row before.
    QTest::newRow("launcher, under way") << "me"
                                         << "me" << false << false << 1 << false;
    // "me2" contains "me", so a comparison by substring would take this user for the launcher.
    QTest::newRow("id only contains the launcher's") << "me2"
                                                     << "me" << false << false << 2 << false;
    // Two empty ids are equal, yet they must not make the user the launcher.
    QTest::newRow("empty launcher id") << ""
                                       << "" << false << false << 2 << false;
}

void TestVoteOptionGrid::votersOffered()
{
    QFETCH(QString, myId);
    QFETCH(QString, launcher);
    QFETCH(bool, anonymous);
    QFETCH(bool, voted);
    QFETCH(int, status);
    QFETCH(bool, offered);
    // Set before the grid is filled, so that the rows are built for this user.
    m_bed->setMyUserId(myId);
    VoteInfoData info = vote(0, 1, options(2));
    info.userId = launcher;
    info.anonYmous = anonymous;
    info.userSubStatus = voted;
    info.voteStatus = status;
    VoteItemListWidget grid;
    grid.initOptionList(info, false, true);
    for (VoteMsgItemWidget *row : itemsOf<VoteMsgItemWidget>(grid)) {
        // The pointing hand over a row is the visible sign that its voters can be opened; a row
        // without that offer keeps the arrow.
        QCOMPARE(row->findChild<ProWidget *>(QStringLiteral("widget"))->cursor().shape(),
                 offered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void TestVoteOptionGrid::clearAndOtherKinds()
{
    VoteItemListWidget grid;
    const QList<VoteOptionItem> list = options(3);
    grid.initOptionList(vote(1, 2, list), true, false);
    tag(grid, list);
    // Leaves one choice counted, so that clearing has something to reset.
    click(grid, "o0");
    grid.clearOptionList();
    QCOMPARE(gridOf(grid)->count(), 0);
    // The tiles must be gone as soon as clearOptionList() returns. A deletion put off to the event
    // loop would still find them here.
    QCOMPARE(grid.findChildren<VotePicItemWidget *>().size(), 0);
    // The count starts again: two may be chosen after a refill.
    grid.initOptionList(vote(1, 2, list), true, false);
    tag(grid, list);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    // If the earlier choice of o0 were still counted, the limit of two would be reached with o1
    // and o2 would be refused.
    click(grid, "o1");
    click(grid, "o2");
    QCOMPARE(reports.last().first().toStringList(), (QStringList { "o1", "o2" }));

    VoteItemListWidget other;
    // Kind 2 is neither text nor picture. Both filling and updating must leave such a grid empty.
    other.initOptionList(vote(2, 1, list), true, false);
    QCOMPARE(gridOf(other)->count(), 0);
    other.updateOptionList(list, 3, false, QStringLiteral("v1"), QStringLiteral("t"));
    QCOMPARE(gridOf(other)->count(), 0);
}

void TestVoteOptionGrid::closedVote()
{
    VoteItemListWidget grid;
    const QList<VoteOptionItem> list = options(3);
    grid.initOptionList(vote(0, 1, list), false, true);
    QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
    // Calls the slot directly, past the rows, so it is the grid itself that has to refuse. No row
    // may look selected afterwards either.
    grid.slot_OptionSelect(QStringLiteral("o1"));
    QCOMPARE(reports.size(), 0);
    for (VoteMsgItemWidget *row : itemsOf<VoteMsgItemWidget>(grid))
        QVERIFY(!row->isSelected());
}

void TestVoteOptionGrid::logLines()
{
    // The texts are compared in full, including the space at the end of each.
    const QStringList word { "enter fun VoteItemListWidget::updateOptionList() ",
                             "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Word ",
                             "exit fun VoteItemListWidget::updateOptionList() " };
    const QStringList pic { "enter fun VoteItemListWidget::updateOptionList() ",
                            "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Pic ",
                            "exit fun VoteItemListWidget::updateOptionList() " };
    for (int subType : { 0, 1 }) {
        VoteItemListWidget grid;
        grid.initOptionList(vote(subType, 1, options(2)), true, false);
        // Set after the grid is filled, so lines written by initOptionList() are left out.
        m_log.mark();
        grid.updateOptionList(options(2), 2, false, QStringLiteral("v1"), QStringLiteral("t"));
        QStringList logged;
        for (const QString &line : m_log.linesSinceMark()) {
            // Keeps the debug lines that name the grid and cuts off what stands before the
            // message, up to and including "]: ", which is three characters long.
            if (line.contains(QLatin1String("[DEBUG]"))
                && line.contains(QLatin1String("VoteItemListWidget")))
                logged << line.mid(line.indexOf(QLatin1String("]: ")) + 3);
        }
        // Compares the whole list, so a missing, extra or reordered line fails as well.
        QCOMPARE(logged, subType == 0 ? word : pic);
    }
}

void TestVoteOptionGrid::hostileRecords_data()
{
    QTest::addColumn<QList<VoteOptionItem>>("list");
    QTest::addColumn<int>("voteType");
    // Joined from parts, because a NUL inside a plain C string would end the text after the "a".
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("markup title") << QList<VoteOptionItem> { option("o1", "<b>x</b>", 1, "50") }
                                  << 1;
    // 1 << 20 is 1,048,576 characters, all of them the wide letter W and without a space to break
    // at.
    QTest::newRow("1 MB title") << QList<VoteOptionItem> { option("o1", QString(1 << 20, 'W'), 1,
                                                                  "50") }
                                << 1;
    QTest::newRow("NUL in title") << QList<VoteOptionItem> { option("o1", nul, 1, "50") } << 1;
    QList<VoteOptionItem> shares;
    // Each text serves as title and as percentage. Qt's number parsing accepts "1e9", "nan" and
    // "inf", so those do not simply fail to convert.
    for (const char *share : { "abc", "-5", "1e9", "nan", "inf" })
        shares << option(QStringLiteral("s%1").arg(share), share, 1, share);
    QTest::newRow("shares") << shares << 2;
    QTest::newRow("negative counts") << QList<VoteOptionItem> { option("o1", "A", -3, "10") } << 1;
    QTest::newRow("1,000 options") << options(1000) << 3;
    // With a limit of zero or below nothing may be chosen; hostileRecords() checks this for both
    // rows.
    QTest::newRow("voteType 0") << options(3) << 0;
    QTest::newRow("voteType -1") << options(3) << -1;
}

void TestVoteOptionGrid::hostileRecords()
{
    QFETCH(QList<VoteOptionItem>, list);
    QFETCH(int, voteType);
    QElapsedTimer timer;
    timer.start();
    // Each list goes through rows and through tiles, with a new grid for each.
    for (int subType : { 0, 1 }) {
        VoteItemListWidget grid;
        grid.initOptionList(vote(subType, voteType, list), true, true);
        tag(grid, list);
        QSignalSpy reports(&grid, &VoteItemListWidget::signal_optionSelected);
        // At most five clicks, which is more than the highest limit in the data, 3, and keeps the
        // run with 1,000 options short.
        const int clicks = std::min(int(list.size()), 5);
        for (int i = 0; i < clicks; ++i)
            click(grid, list.at(i).optionId);
        // Clicks may still report here, but each report has to be empty.
        if (voteType <= 0) {
            for (const QList<QVariant> &report : reports)
                QCOMPARE(report.first().toStringList(), QStringList());
        }
        for (VoteMsgItemWidget *row : itemsOf<VoteMsgItemWidget>(grid)) {
            const ProWidget *bar = row->findChild<ProWidget *>(QStringLiteral("widget"));
            // A NaN fails both comparisons, so this also proves that "nan" did not reach the bar
            // as a ratio.
            QVERIFY(bar->ratio() >= 0.0f && bar->ratio() <= 1.0f);
        }
        // Tiles have a lower upper bound than rows: 0.999 instead of 1.
        for (VotePicItemWidget *tile : itemsOf<VotePicItemWidget>(grid))
            QVERIFY(tile->ratio() >= 0.0f && tile->ratio() <= 0.999f);
        if (list.size() == 1) {
            const QString title = list.first().title;
            if (subType == 0) {
                // A row keeps the title as it came, markup, NUL and full length included.
                QCOMPARE(itemsOf<VoteMsgItemWidget>(grid)
                             .first()
                             ->findChild<QLabel *>(QStringLiteral("label_2"))
                             ->text(),
                         title);
            } else {
                const QString shown = itemsOf<VotePicItemWidget>(grid)
                                          .first()
                                          ->findChild<QLabel *>(QStringLiteral("lblInfo"))
                                          ->text();
                // A tile may shorten the title. Without its last three characters, the shown text
                // must then be the beginning of the title: "WWWW..." leaves "WWWW".
                QVERIFY(shown == title || title.startsWith(shown.chopped(3)));
            }
        }
        // For tiles this also runs the change to rows with the same records. Nothing is compared
        // afterwards; the update only has to get through.
        grid.updateOptionList(list, 10, true, QStringLiteral("v1"), QStringLiteral("t"));
    }
    // The time is printed for the reader and has no limit that could fail the test.
    qInfo("%s: %lld ms", QTest::currentDataTag(), static_cast<long long>(timer.elapsed()));
}

TOVANE_TEST_MAIN(TestVoteOptionGrid, QApplication)
#include "tst_vote_option_grid.moc"
