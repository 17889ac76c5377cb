// The option row and its bar: the bar's pixels by share and frame, the state
// colours, what setOptionData shows, the pointer, the chosen look, skin
// changes, the thumbnail's viewer and the voters cursor.
#include "core/commonfun.h"
#include "core/mainsignalsender.h"
#include "options/prowidget.h"
#include "options/votemsgitemwidget.h"
#include "records/account/sysuidata.h"
#include "shared/voteoptionpicture.h"
#include "testmain.h"
#include "votetestkit.h"

#include <QLabel>
#include <QSignalSpy>

using namespace VoteTestKit;

namespace {

// The same pair that states_data spells as #ecfaeb and #a5e6ae, so the pixel checks and the name
// checks agree on what state 1 looks like.
const QColor kGreenTrack(0xec, 0xfa, 0xeb);
const QColor kGreenFill(0xa5, 0xe6, 0xae);
const QColor kGreyTrack(0xf4, 0xf4, 0xf4);
const QColor kGreyFill(0xdd, 0xdd, 0xdd);

// Holds a row that is resized but not shown; a test calls show() itself when it needs that. The
// children are looked up by object name on every call, so renaming one in the row makes the lookup
// return null here.
struct Row
{
    Row() { widget.resize(518, 40); }
    // Both the type and the object name have to match: a plain QWidget called "widget" would not
    // be found.
    ProWidget *bar() const { return widget.findChild<ProWidget *>(QStringLiteral("widget")); }
    QLabel *label(const char *name) const
    {
        return widget.findChild<QLabel *>(QLatin1String(name));
    }
    // Delivers a bare event straight to the bar and returns once it has been handled, so Enter and
    // Leave can be tested without moving a real pointer.
    void send(QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(bar(), &event);
    }
    VoteMsgItemWidget widget;
};

// The images are compared exactly, so the 18 x 18 size and the unsmoothed scaling have to equal
// what the row puts on its label. The paths are relative and depend on the working directory.
QImage scaledMark(const QString &path)
{
    return QPixmap(path).scaled(18, 18, Qt::IgnoreAspectRatio, Qt::FastTransformation).toImage();
}

// Read anew on each call, so after useTheme() it gives the new skin's colour; a test that needs
// the earlier colour has to keep a copy.
QColor buttonColour()
{
    return QColor(CommonFun::getCurrentSkin().color49);
}

} // namespace

class TestVoteOptionRow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and for a data-driven one
    // around each data row, so no row sees what another left in the bed.
    void init();
    void cleanup();

    void barPixels_data();
    void barPixels();
    void states_data();
    void states();
    void optionData_data();
    void optionData();
    void pointer_data();
    void pointer();
    void chosenFrame();
    void skinChange();
    void thumbnailViewer_data();
    void thumbnailViewer();
    void votersCursor();

private:
    // Outlives the widgets of a test: they are locals of the test function and are gone before
    // cleanup() drops the bed.
    std::unique_ptr<Bed> m_bed;
};

void TestVoteOptionRow::init()
{
    m_bed.reset(new Bed);
}

void TestVoteOptionRow::cleanup()
{
    m_bed.reset();
}

void TestVoteOptionRow::barPixels_data()
{
    // The columns are float because QFETCH requires the exact column type; a double literal in a
    // row below would not match.
    QTest::addColumn<float>("share");
    QTest::addColumn<float>("drawn");
    QTest::addColumn<bool>("frame");
    // Runs the six shares once without and once with the frame, twelve rows in all, since the two
    // looks divide the width differently.
    for (bool frame : { false, true }) {
        const char *look = frame ? "frame" : "no frame";
        QTest::addRow("0, %s", look) << 0.0f << 0.0f << frame;
        QTest::addRow("0.25, %s", look) << 0.25f << 0.25f << frame;
        QTest::addRow("1, %s", look) << 1.0f << 1.0f << frame;
        QTest::addRow("1.5 as 1, %s", look) << 1.5f << 1.0f << frame;
        QTest::addRow("-0.5 as 0, %s", look) << -0.5f << 0.0f << frame;
        // NaN compares false with every number, so a plain pair of less-than and greater-than
        // tests would let it through; the bar has to end up at 0.
        QTest::addRow("NaN as 0, %s", look) << std::nanf("") << 0.0f << frame;
    }
}

void TestVoteOptionRow::barPixels()
{
    QFETCH(float, share);
    QFETCH(float, drawn);
    QFETCH(bool, frame);
    ProWidget bar;
    // At a share of 0.25 the odd width gives a fraction without a frame: 203 x 0.25 = 50.75, so
    // the truncation shows. With a frame, 200 x 0.25 is exactly 50.
    bar.resize(203, 38);
    bar.setState(1, share);
    bar.setBorder(frame);
    const QImage picture = grab(&bar);
    const int w = 203;
    const int h = 38;
    const int y = h / 2;
    // QVERIFY2 returns from the lambda only: a wrong pixel marks the test as failed, but the
    // checks after it still run. The message gives the column and the colour found there.
    auto check = [&](int x, const QColor &colour) {
        QVERIFY2(
            near(picture.pixelColor(x, y), colour),
            qPrintable(QStringLiteral("x %1: %2").arg(x).arg(picture.pixelColor(x, y).name())));
    };
    if (frame) {
        // The frame's side lines are at columns 0 and w - 2 = 201, which leaves 200 columns
        // between them. A share of 0.25 fills 1 to 50 and leaves the track 51 to 200.
        const int filled = int(float(w - 3) * drawn);
        check(0, buttonColour());
        check(w - 2, buttonColour());
        // The top and bottom lines lie on the first and the very last pixel row, unlike the
        // right-hand line, which is one column in from the edge.
        QVERIFY(near(picture.pixelColor(w / 2, 0), buttonColour()));
        QVERIFY(near(picture.pixelColor(w / 2, h - 1), buttonColour()));
        // At share 0 there is no fill to look at, and at share 1 filled equals w - 3 and there is
        // no track, so each end is checked only where it exists.
        if (filled > 0) {
            check(1, kGreenFill);
            check(filled, kGreenFill);
        }
        if (filled < w - 3) {
            check(filled + 1, kGreenTrack);
            check(w - 3, kGreenTrack);
        }
    } else {
        // The track is trunc(w - w x share) wide from the fill's end.
        const int filled = int(float(w) * drawn);
        // The two widths are truncated separately and need not add up to w: at 0.25 the fill is 50
        // and the track int(152.25) = 152, together 202. The check therefore ends at column 201
        // and leaves 202 out.
        const int track = int(float(w) - float(w) * drawn);
        if (filled > 0) {
            check(0, kGreenFill);
            check(filled - 1, kGreenFill);
        }
        if (track > 0) {
            check(filled, kGreenTrack);
            check(filled + track - 1, kGreenTrack);
        }
    }
}

void TestVoteOptionRow::states_data()
{
    // States 1 and 4 share the green pair, 2 and 3 the grey one; a number outside 1 to 4 falls
    // back to grey.
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("track");
    QTest::addColumn<QString>("fill");
    QTest::newRow("1") << 1 << "#ecfaeb"
                       << "#a5e6ae";
    QTest::newRow("2") << 2 << "#f4f4f4"
                       << "#dddddd";
    QTest::newRow("3") << 3 << "#f4f4f4"
                       << "#dddddd";
    QTest::newRow("4") << 4 << "#ecfaeb"
                       << "#a5e6ae";
    QTest::newRow("0 as 2") << 0 << "#f4f4f4"
                            << "#dddddd";
    QTest::newRow("5 as 2") << 5 << "#f4f4f4"
                            << "#dddddd";
    QTest::newRow("-1 as 2") << -1 << "#f4f4f4"
                             << "#dddddd";
}

void TestVoteOptionRow::states()
{
    QFETCH(int, state);
    QFETCH(QString, track);
    QFETCH(QString, fill);
    ProWidget bar;
    // Starts from green, so a state number that was merely ignored would leave green behind and
    // fail the grey rows.
    bar.setState(4, 0.5f);
    bar.setState(state, 0.5f);
    QCOMPARE(bar.trackColor(), track);
    QCOMPARE(bar.fillColor(), fill);
}

void TestVoteOptionRow::optionData_data()
{
    // In these rows the count text and the bar's ratio depend on showResult, the check mark goes
    // away once hasVoted is set, and the picture needs both hasVoted and showPicture.
    QTest::addColumn<bool>("showResult");
    QTest::addColumn<bool>("canVote");
    QTest::addColumn<bool>("hasVoted");
    QTest::addColumn<bool>("showPicture");
    QTest::addColumn<QString>("percentage");
    QTest::addColumn<QString>("count"); // empty: hidden
    QTest::addColumn<float>("ratio");
    QTest::addColumn<bool>("markShown");
    QTest::addColumn<bool>("pictureShown");
    QTest::newRow("voting") << false << true << false << false << "25"
                            << "" << 0.0f << true << false;
    QTest::newRow("voting, results public") << true << true << false << false << "25"
                                            << "3/12(25%)" << 0.25f << true << false;
    QTest::newRow("voted, text") << true << false << true << false << "25"
                                 << "3/12(25%)" << 0.25f << false << false;
    QTest::newRow("voted, picture") << true << false << true << true << "25"
                                    << "3/12(25%)" << 0.25f << false << true;
    QTest::newRow("not voted, picture") << true << false << false << true << "25"
                                        << "3/12(25%)" << 0.25f << true << false;
    // The text keeps the share as it was given, but the bar stays empty for a fractional one. The
    // picture tile differs: there 33.5 fills 0.335 of the line.
    QTest::newRow("33.5 fills nothing") << true << false << true << false << "33.5"
                                        << "3/12(33.5%)" << 0.0f << false << false;
    QTest::newRow("no results, no share") << false << false << true << false << "80"
                                          << "" << 0.0f << false << false;
}

void TestVoteOptionRow::optionData()
{
    QFETCH(bool, showResult);
    QFETCH(bool, canVote);
    QFETCH(bool, hasVoted);
    QFETCH(bool, showPicture);
    QFETCH(QString, percentage);
    QFETCH(QString, count);
    QFETCH(float, ratio);
    QFETCH(bool, markShown);
    QFETCH(bool, pictureShown);
    Row row;
    // The 3 votes and the total of 12 come back as "3/12", while the percentage is passed through
    // and not worked out from them. The tags in the title have to survive as plain characters.
    row.widget.setOptionData(showResult, canVote, option("o1", "<b>Noodles</b>", 3, percentage), 12,
                             false, "v1", hasVoted, showPicture);
    QCOMPARE(row.label("label_2")->text(), QStringLiteral("<b>Noodles</b>"));
    QCOMPARE(row.label("label_2")->textFormat(), Qt::PlainText);
    // The row is never shown here, so isVisible() would be false for every child; isHidden() tells
    // whether the row itself hid the label.
    QCOMPARE(!row.label("label")->isHidden(), !count.isEmpty());
    if (!count.isEmpty())
        QCOMPARE(row.label("label")->text(), count);
    QCOMPARE(row.bar()->ratio(), ratio);
    QCOMPARE(!row.label("lblbtn")->isHidden(), markShown);
    QCOMPARE(!row.label("piclbl")->isHidden(), pictureShown);
    // The option names no picture of its own, so the placeholder's path is expected.
    if (pictureShown)
        QCOMPARE(row.widget.pictureFile(), VoteOptionPicture::placeholderPath());
}

void TestVoteOptionRow::pointer_data()
{
    QTest::addColumn<bool>("canVote");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("voting") << true << false;
    QTest::newRow("voting, chosen") << true << true;
    QTest::newRow("closed") << false << false;
    QTest::newRow("closed, chosen") << false << true;
}

void TestVoteOptionRow::pointer()
{
    QFETCH(bool, canVote);
    QFETCH(bool, chosen);
    Row row;
    // Results are shown exactly when voting is closed, so canVote alone switches between the two
    // kinds of row.
    row.widget.setOptionData(!canVote, canVote, option("o7", "Rice", 1, "50", chosen), 2, false,
                             "v1", false, false);
    row.widget.show();
    QSignalSpy selects(&row.widget, &VoteMsgItemWidget::signal_OptionSelect);
    // A closed row must not react to the pointer, so its colour from before is what Enter and
    // Leave are measured against.
    const QString trackBefore = row.bar()->trackColor();

    row.send(QEvent::Enter);
    QCOMPARE(row.bar()->trackColor(), canVote ? QStringLiteral("#ecfaeb") : trackBefore);
    row.send(QEvent::Leave);
    // Leaving a chosen row keeps its colours; a not-chosen one goes back to 3.
    QCOMPARE(row.bar()->trackColor(),
             canVote && !chosen ? QStringLiteral("#f4f4f4")
                                : (canVote ? QStringLiteral("#ecfaeb") : trackBefore));

    // The right button is tried and counted first; after that a whole left click, press and
    // release together, has to give exactly one signal.
    QTest::mousePress(row.bar(), Qt::RightButton, {}, QPoint(20, 10));
    QTest::mouseRelease(row.bar(), Qt::RightButton, {}, QPoint(20, 10));
    QCOMPARE(selects.size(), 0);
    QTest::mousePress(row.bar(), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseRelease(row.bar(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(selects.size(), canVote ? 1 : 0);
    if (canVote)
        QCOMPARE(selects.first().first().toString(), QStringLiteral("o7"));
    // The row does not choose itself.
    QCOMPARE(row.widget.isSelected(), chosen);
}

void TestVoteOptionRow::chosenFrame()
{
    Row voting;
    voting.widget.setOptionData(false, true, option("o1", "A"), 2, false, "v1", false, false);
    // Choosing a row that can vote gives the bar its frame and swaps the mark; taking the choice
    // back restores the grey track at once, with no Leave needed.
    voting.widget.setSelected(true);
    QVERIFY(voting.bar()->hasBorder());
    QCOMPARE(voting.label("lblbtn")->pixmap(Qt::ReturnByValue).toImage(),
             scaledMark("Resources/images/icon/keim_ic_vote_pressed.png"));
    voting.widget.setSelected(false);
    QVERIFY(!voting.bar()->hasBorder());
    QCOMPARE(voting.bar()->trackColor(), QStringLiteral("#f4f4f4"));
    QCOMPARE(voting.label("lblbtn")->pixmap(Qt::ReturnByValue).toImage(),
             scaledMark("Resources/images/icon/keim_ic_vote_normal.png"));

    // With voting closed, setSelected(true) must not draw a frame.
    Row results;
    results.widget.setOptionData(true, false, option("o1", "A"), 2, false, "v1", false, false);
    results.widget.setSelected(true);
    QVERIFY(!results.bar()->hasBorder());
}

void TestVoteOptionRow::skinChange()
{
    Row row;
    // Chosen through its option data and not by setSelected(), so the pressed mark is in place
    // before the skin changes.
    row.widget.setOptionData(true, false, option("o1", "A", 2, "50", true), 4, false, "v1", false,
                             false);
    QCOMPARE(row.bar()->trackColor(), QStringLiteral("#ecfaeb"));
    Row voting;
    voting.widget.setOptionData(false, true, option("o2", "B"), 4, false, "v1", false, false);
    voting.widget.setSelected(true);
    const QColor green = buttonColour();
    // Column 0 at row 10 lies on the frame's left line, clear of the corners.
    QVERIFY(near(grab(voting.bar()).pixelColor(0, 10), green));
    // Switching the theme changes what getCurrentSkin() returns; the signal sent below is what
    // tells the existing rows, so it has to come second.
    m_bed->useTheme(QStringLiteral("ThemeBlue"));
    // If both themes had the same button colour, the frame check after the signal would prove
    // nothing.
    QVERIFY(buttonColour() != green);
    emit MainSignalSender::instance()->signal_skinChange(CommonFun::getCurrentSkin());
    // The chosen bar's frame follows the skin.
    QVERIFY(near(grab(voting.bar()).pixelColor(0, 10), buttonColour()));
    QCOMPARE(row.label("lblbtn")->pixmap(Qt::ReturnByValue).toImage(),
             scaledMark("Resources/images/icon/keim_ic_vote_pressed02.png"));
    // Guards the comparison before it in the same way: the two marks must really differ.
    QVERIFY(scaledMark("Resources/images/icon/keim_ic_vote_pressed02.png")
            != scaledMark("Resources/images/icon/keim_ic_vote_pressed.png"));
    // The track and fill colours belong to the state and stay the same under the other skin.
    QCOMPARE(row.bar()->trackColor(), QStringLiteral("#ecfaeb"));
    QCOMPARE(row.bar()->fillColor(), QStringLiteral("#a5e6ae"));
}

void TestVoteOptionRow::thumbnailViewer_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::newRow("picture") << "seen.png";
    QTest::newRow("no picture") << "";
}

void TestVoteOptionRow::thumbnailViewer()
{
    QFETCH(QString, objectId);
    // The picture is put into the cache before the row gets its option, and the path returned is
    // the one the viewer must be asked for.
    const QString expected = objectId.isEmpty()
        ? VoteOptionPicture::placeholderPath()
        : m_bed->cachePicture(objectId, testPicture(142, 142));
    m_bed->startBus();
    Row row;
    // Voted and showPicture are both set because the thumbnail is hidden otherwise, as
    // optionData_data shows.
    row.widget.setOptionData(true, false, option("o1", "A", 1, "10", false, objectId), 10, false,
                             "v1", true, true);
    row.widget.show();
    QTest::mouseDClick(row.label("piclbl"), Qt::LeftButton);
    // Delivers what the double-click posted without waiting for the event loop, so the requests
    // can be read on the next line.
    QCoreApplication::sendPostedEvents();
    const auto requests = m_bed->viewerRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().first, expected);
    // The list handed to the viewer holds just this one picture.
    QCOMPARE(requests.first().second, QStringList { expected });
}

void TestVoteOptionRow::votersCursor()
{
    Row row;
    // A marker text: it shows whether setOptionData touches the tool tip when the voters cannot be
    // looked up.
    row.bar()->setToolTip(QStringLiteral("old"));
    row.widget.setOptionData(true, false, option("o1", "A"), 1, false, "v1", true, false);
    QCOMPARE(row.bar()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(row.bar()->toolTip(), QStringLiteral("old"));
    row.widget.setOptionData(true, false, option("o1", "A"), 1, true, "v1", true, false);
    QCOMPARE(row.bar()->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(row.bar()->toolTip(), VoteMsgItemWidget::tr("checkoptiondetail"));
    // Uses the same row again: the cursor goes back to the arrow, but the tool tip set by the call
    // before stays.
    row.widget.setOptionData(true, false, option("o1", "A"), 1, false, "v1", true, false);
    QCOMPARE(row.bar()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(row.bar()->toolTip(), VoteMsgItemWidget::tr("checkoptiondetail"));
}

// Widgets need a QApplication. The moc file is included after the class because the class is
// declared in this source file and not in a header.
TOVANE_TEST_MAIN(TestVoteOptionRow, QApplication)
#include "tst_vote_option_row.moc"
