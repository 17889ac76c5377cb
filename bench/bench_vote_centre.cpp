// The vote centre against a bare column: launched votes reach the centre's
// list slot in pages of 20, each page asked for by the scroll bar nearing the
// end (the requests are answered in the same process, no network), every page
// painted. The bare side is a QScrollArea column given the same cards 20 at a
// time, each card the card's Designer form set up with the same texts and
// style sheets and nothing else. Timed: each page from its request (or its
// making) to painted; measured: the resident memory grown per card; each side
// in a process of its own, in turn, 5 rounds. Sizes: 400 votes, 1,000 with
// --full, 100 in one round with --smoke. Marks: the centre within 1.5 times
// the bare time per page and 1.3 times its memory per card, and its last five
// pages within 1.5 times its first five; a missed mark is a figure, not a
// failure.
#include "benchchildrun.h"
#include "benchmark.h"
#include "benchstats.h"
#include "card/voteinfowidget.h"
#include "core/commonfun.h"
#include "ui_voteinfowidget.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

// The bare column adds this many cards at a time, and the request check in runCentre and the page
// check in main both count with it. The page size the centre passes to requestVoteList has to
// agree with it, or those checks fail.
constexpr int kPage = 20;

// Everything comes from the index, so the two sides, each in its own process, build the same
// cards. Type runs through 1 to 3 and status through 1 and 2: vote 4 has type 2 and status 1.
VoteInfoData voteAt(int i)
{
    VoteInfoData vote;
    vote.voteId = QStringLiteral("v%1").arg(i);
    vote.voteTitle = QStringLiteral("投票 %1：周五团建去哪里").arg(i);
    vote.userId = QStringLiteral("launcher%1").arg(i % 7);
    vote.userName = QStringLiteral("同事%1").arg(i % 7);
    vote.voteType = 1 + i % 3;
    vote.voteStatus = 1 + i % 2;
    vote.sharingMode = true;
    vote.partakeNum = i % 50;
    vote.voteNum = i % 50;
    // Votes are created one minute apart; the LL suffix keeps the product in 64 bits. Each ends
    // seven days of 86,400,000 ms after its creation.
    vote.createTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0)).toMSecsSinceEpoch() + i * 60000LL;
    vote.endTime = vote.createTime + 7 * 86400000LL;
    for (int o = 0; o < 3; ++o) {
        VoteOptionItem option;
        option.optionId = QStringLiteral("o%1").arg(o);
        option.title = QStringLiteral("选项 %1").arg(o);
        vote.options << option;
    }
    return vote;
}

QString timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The centre answering its own list requests on the next turn of the loop.
class BenchCentre : public VoteWidget
{
public:
    explicit BenchCentre(int total)
        : VoteWidget(false)
        , m_total(total)
    { }
    // Counts the list requests, so that runCentre can tell a page asked for twice or not at all.
    int asked = 0;
    // Restarted by each request and read by runCentre after the repaint, so a page's time includes
    // making its votes, as it does on the bare side.
    QElapsedTimer pageClock;

protected:
    // Pages count from 1: page 2 of 20 holds votes 20 to 39. The last page is cut at m_total, and
    // a page beyond it is answered with an empty list.
    void requestVoteList(int pageNo, int pageSize, int type) override
    {
        ++asked;
        pageClock.start();
        QList<VoteInfoData> votes;
        for (int i = (pageNo - 1) * pageSize; i < qMin(m_total, pageNo * pageSize); ++i)
            votes << voteAt(i);
        // Queued, so the answer arrives only after the requesting code has returned and the event
        // loop turns, as a reply from a network would. The votes are captured by value because the
        // local list is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, pageNo, pageSize, type, votes] {
                slot_getVoteListFinished(true, type, pageNo, pageSize, m_total, votes, 200);
            },
            Qt::QueuedConnection);
    }

private:
    const int m_total;
};

// Writes one line that runSide takes apart by its spaces, with the memory last: two pages might
// give "5.100 6.200 840". Nothing else may go to standard output on a side's run.
void printResult(const std::vector<double> &pages, qint64 grownKb)
{
    // Milliseconds of every page, then the memory grown.
    for (double ms : pages)
        std::printf("%.3f ", ms);
    std::printf("%lld\n", static_cast<long long>(grownKb));
}

int runCentre(int total)
{
    // Read before the window exists, so the growth covers the window itself as well as its cards;
    // runBare counts its scroll area in the same way.
    const qint64 before = CommonFun::getProcessMemoryKB();
    auto *centre = new BenchCentre(total);
    centre->show();
    centre->showLaunchedVotes();
    auto *area = centre->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    std::vector<double> pages;
    int shown = 0;
    // Each turn handles events and then compares the number of cards with those already timed. New
    // cards end a page, an idle list is scrolled to ask for the next one, and a list still loading
    // just gets another turn.
    while (shown < total) {
        QCoreApplication::processEvents();
        const int cards = centre->voteList()->count();
        // Nothing more will come, so the loop must end even when cards are short of the total;
        // main then rejects the run by its number of pages.
        if (cards == shown && !centre->isLoading() && centre->isAllLoaded())
            break;
        if (cards == shown && !centre->isLoading()) {
            QScrollBar *bar = area->verticalScrollBar();
            bar->setValue(bar->maximum());
            // QScrollBar::setValue emits no signal when the value stays the same. Calling the slot
            // directly lets the centre see the end position in that case too.
            centre->slot_scrollBarValueChanged(bar->value());
            continue;
        }
        if (cards > shown) {
            // Lets the layout work posted by the new cards run before the painting. The repaint is
            // immediate, so it falls inside the measured time instead of waiting for a later turn.
            QCoreApplication::processEvents();
            centre->repaint();
            pages.push_back(centre->pageClock.nsecsElapsed() / 1e6);
            shown = cards;
        }
    }
    const qint64 grown = CommonFun::getProcessMemoryKB() - before;
    // The division rounds up: 400 votes need 419 / 20 = 20 requests. On a mismatch no figures are
    // printed and the exit code 2 makes runSide report a failed side.
    if (centre->asked != (total + kPage - 1) / kPage) {
        std::fprintf(stderr, "bench_vote_centre: %d requests for %d votes\n", centre->asked, total);
        return 2;
    }
    printResult(pages, grown);
    return 0;
}

// The card's form alone: the same widgets, texts and style sheets.
QWidget *bareCard(const VoteInfoData &vote)
{
    auto *card = new QWidget;
    // The form object only holds pointers. The widgets belong to the card, so they outlive this
    // local variable.
    Ui::VoteInfoWidget form;
    form.setupUi(card);
    const QString grey = QStringLiteral("143,143,143");
    // Each piece has its arg calls applied before the pieces are joined, so the markers start
    // again at %1 in every piece. Joining first would make one arg call fill %1 in all of them
    // with the same value.
    card->setStyleSheet(
        QStringLiteral("QWidget{background-color: rgba(%1, %2);}")
            .arg(QStringLiteral("255,255,255"))
            .arg(255)
        + QStringLiteral("QLabel#launchLabel,QLabel#launchSpacerLabel,QLabel#participaterDataLabel{"
                         "color: rgba(%1, %2);font:12px 'Microsoft YaHei';}")
              .arg(grey)
              .arg(255)
        + QStringLiteral("QLabel#peopleLabel,QLabel#participateLabel,QLabel#participateSpacerLabel,"
                         "QLabel#optionLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}")
              .arg(grey)
              .arg(255)
        + QStringLiteral("QLabel#privacySpacerLabel,QLabel#privacyLabel{color: rgba(%1, %2);"
                         "font:12px 'Microsoft YaHei';}")
              .arg(grey)
              .arg(255)
        + QStringLiteral(
              "QLabel#timeDescriptionLabel,QLabel#startTimeLabel,QLabel#rangeLabel,"
              "QLabel#endTimeDataLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}")
              .arg(grey)
              .arg(255));
    form.foldIconLabel->setStyleSheet(QStringLiteral("QLabel{rgba(%1, %2);}").arg(grey).arg(255));
    form.spacerLabel->setStyleSheet(QStringLiteral("border-top:1px dashed rgba(%1, %2);")
                                        .arg(QStringLiteral("224,224,224"))
                                        .arg(255));
    form.launchUserBtn->setStyleSheet(
        QStringLiteral("QPushButton{background: transparent;color: %1;font:12px 'Microsoft YaHei';"
                       "text-align:left;}QPushButton:disabled{color: %2;}")
            .arg(QStringLiteral("#34BB9C"), QStringLiteral("#8f8f8f")));
    form.voteBtn->setStyleSheet(
        QStringLiteral(
            "QPushButton{background-color:%1;color:#ffffff;font: 14px 'Microsoft YaHei';"
            "border-radius:2px;border-style:none;}QPushButton:hover{background-color:%1;}"
            "QPushButton:hover:pressed{background-color:%1;}QPushButton:disabled{"
            "background-color:#c8c8c8;}")
            .arg(QStringLiteral("#34BB9C")));
    form.foldIconLabel->setText(QString(QChar(0xE71A)));
    form.titleLabel->setText(vote.voteTitle);
    form.launchUserBtn->setText(vote.userName);
    form.optionLabel->setText(QString::number(vote.voteType));
    form.privacyLabel->setText(QStringLiteral("votePublic"));
    form.startTimeLabel->setText(timeText(vote.createTime));
    form.endTimeDataLabel->setText(timeText(vote.endTime));
    form.participaterDataLabel->setText(QString::number(vote.partakeNum));
    form.voteBtn->setText(QStringLiteral("vote"));
    // A hidden widget takes no room in the layout and is not painted, yet its creation still
    // counts in the card's time and memory.
    form.contentWidget->hide();
    return card;
}

int runBare(int total)
{
    const qint64 before = CommonFun::getProcessMemoryKB();
    QScrollArea area;
    // Lets the column grow with the cards added later; otherwise it would keep its size and the
    // scroll range would not follow.
    area.setWidgetResizable(true);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    layout->setContentsMargins(20, 20, 0, 20);
    area.setWidget(column);
    area.resize(585, 448);
    area.show();
    std::vector<double> pages;
    QElapsedTimer clock;
    for (int from = 0; from < total; from += kPage) {
        clock.start();
        for (int i = from; i < qMin(total, from + kPage); ++i)
            layout->addWidget(bareCard(voteAt(i)));
        // The layout has to be brought up to date first, or the scroll bar's maximum would still
        // be that of the earlier pages. Moving to the end then brings the new cards into view, so
        // that the repaint really paints them.
        QCoreApplication::processEvents();
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        area.repaint();
        pages.push_back(clock.nsecsElapsed() / 1e6);
    }
    printResult(pages, CommonFun::getProcessMemoryKB() - before);
    return 0;
}

// The defaults stand for a failed run: no pages and a negative memory figure, both of which main
// checks.
struct SideRun
{
    std::vector<double> pages;
    double kb = -1;
};

// Starts this same program again for one side, so that memory already taken by the other side
// cannot hide or swell the growth measured here.
SideRun runSide(const QString &side, int total)
{
    QProcess child;
    // The child's error messages go straight to this program's error output, leaving its standard
    // output to the figures parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(benchChildEnvironment());
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--side"), side, QString::number(total) });
    SideRun run;
    // Waits at most 30 minutes. A child that could not start, ran out of time or returned an error
    // gives the default SideRun.
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    // Stops one short of the end, as the last value is the memory: "5.100 6.200 840" gives two
    // pages and 840 KB.
    for (int i = 0; i + 1 < values.size(); ++i)
        run.pages.push_back(values[i].toDouble());
    run.kb = values.isEmpty() ? -1 : values.last().toDouble();
    return run;
}

// Averages up to count values beginning at from. A range running past the end is cut short, and an
// empty one gives 0 instead of a division by zero.
double meanOf(const std::vector<double> &values, size_t from, size_t count)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < values.size() && n < count; ++i, ++n)
        sum += values[i];
    return n ? sum / n : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QStringList args = QCoreApplication::arguments();
    const int side = args.indexOf(QStringLiteral("--side"));
    // Must come before the rounds: a child that went on past here would start children of its own.
    // The name and the total follow the switch, as in "--side centre 400".
    if (side > 0) {
        const int total = args.value(side + 2).toInt();
        return args.value(side + 1) == QLatin1String("centre") ? runCentre(total) : runBare(total);
    }
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    // A page costs more the longer the list: the smoke run's 100 votes take
    // about a third of the time of 200.
    const int total = smoke ? 100 : size == BenchMark::Size::Full ? 1000 : 400;
    const size_t pageCount = size_t(total + kPage - 1) / kPage;
    const int rounds = smoke ? 1 : 5;
    std::vector<double> pageMs, basePageMs, cardKb, baseCardKb, drift;
    for (int round = 0; round < rounds; ++round) {
        const SideRun ours = runSide(QStringLiteral("centre"), total);
        const SideRun bare = runSide(QStringLiteral("bare"), total);
        // The page counts must match exactly, which also guarantees the five pages that the
        // subtraction for the drift relies on.
        if (ours.pages.size() != pageCount || bare.pages.size() != pageCount || ours.kb < 0
            || bare.kb < 0) {
            std::fprintf(stderr, "bench_vote_centre: a side failed\n");
            return 1;
        }
        pageMs.push_back(meanOf(ours.pages, 0, ours.pages.size()));
        basePageMs.push_back(meanOf(bare.pages, 0, bare.pages.size()));
        // The window's own memory is shared out over the cards, so a short list shows a higher
        // figure per card than a long one.
        cardKb.push_back(ours.kb / total);
        baseCardKb.push_back(bare.kb / total);
        const double first = meanOf(ours.pages, 0, 5);
        // With 400 votes this sets pages 16 to 20 against pages 1 to 5. The smoke run has just
        // five pages, so both means cover the same ones and the result is 1. Fewer than five pages
        // would make the unsigned subtraction wrap around.
        drift.push_back(first > 0 ? meanOf(ours.pages, ours.pages.size() - 5, 5) / first : 0);
    }
    const double ms = percentile(pageMs, 0.5);
    const double baseMs = percentile(basePageMs, 0.5);
    const double kb = percentile(cardKb, 0.5);
    const double baseKb = percentile(baseCardKb, 0.5);
    // The drift is already a ratio within each round, and its median is taken here; the time and
    // memory ratios divide the medians of the two sides.
    const double lastToFirst = percentile(drift, 0.5);
    const double timeRatio = baseMs > 0 ? ms / baseMs : 0;
    const double memoryRatio = baseKb > 0 ? kb / baseKb : 0;
    std::printf("%d votes in pages of %d, per page painted: %8.2f ms  bare column %8.2f ms  "
                "ratio %.2f (limit 1.5)\n",
                total, kPage, ms, baseMs, timeRatio);
    std::printf("%d votes, resident memory per card:      %8.1f KB  bare column %8.1f KB  "
                "ratio %.2f (limit 1.3)\n",
                total, kb, baseKb, memoryRatio);
    std::printf("last five pages against the first five:  %.2f (limit 1.5)\n", lastToFirst);
    // The English locale fixes the grouping, as in "1,000 votes", so the labels do not change with
    // the machine's settings.
    const QByteArray votes = QLocale(QLocale::English).toString(total).toLatin1() + " votes";
    // A smoke run's figures mean nothing: they are shown, never held to a mark.
    const auto mark = [smoke](const QByteArray &what, double ratio, double limit) {
        if (smoke)
            BenchMark::figure(what.constData(), ratio);
        else
            BenchMark::ratio(what.constData(), ratio, limit);
    };
    mark("centre / bare column, page of 20 of " + votes + ", time", timeRatio, 1.5);
    mark("centre / bare column, " + votes + ", memory per card", memoryRatio, 1.3);
    mark("centre, last five pages / first five, " + votes + ", time", lastToFirst, 1.5);
    // Missed marks are figures; only a side that failed fails the run.
    return 0;
}
