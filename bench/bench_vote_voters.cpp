// The voters window against a bare table: the voters of one option, half of
// them without a head picture on disk. The window gets the first server page
// of 1,000 and the others through its reply slot as it asks for them (no
// network); the contact queries 4157 and 4339 go over the bus to the
// lean TalkCore receiver. It is scrolled to its bottom until every voter has
// a cell, each display page painted. The bare side is a QTableView over a
// QStandardItemModel given the same cells and roles at once, scrolled five
// rows at a time and painted by a plain delegate drawing the same round
// picture, name and time. Timed: from the first page to the last page
// painted; measured: the resident memory that grows meanwhile; each side in a
// process of its own, in turn, 5 rounds. Sizes: 4,000 voters, 10,000 with
// --full, 1,200 in one round with --smoke. Marks: the window within 2.0 times
// the bare time and 1.5 times its memory growth; a missed mark is a figure,
// not a failure.
#include "benchchildrun.h"
#include "benchmark.h"
#include "benchstats.h"
#include "core/commonfun.h"
#include "pluginmanager.h"
#include "testpaths.h"
#include "voters/tableviewdelegate.h"
#include "voters/voteoptiondetail.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const qint64 kFirstVote = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();

VoteOptionSelectInfo voterAt(int i)
{
    VoteOptionSelectInfo voter;
    voter.userId = QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0'));
    voter.userName = QStringLiteral("投票人%1").arg(i);
    voter.employeeCode = QStringLiteral("E%1").arg(i);
    voter.subTime = kFirstVote + qint64(i) * 60000;
    return voter;
}

QList<VoteOptionSelectInfo> votersFrom(int from, int count)
{
    QList<VoteOptionSelectInfo> voters;
    for (int i = from; i < from + count; ++i)
        voters << voterAt(i);
    return voters;
}

// The window, its pages handed to its reply slot as it asks.
class BenchVoters : public VoteOptionDetail
{
public:
    BenchVoters(QWidget *parent, int total)
        : VoteOptionDetail(parent)
        , m_total(total)
    { }
    int asked = 0;

protected:
    void requestVoterPage(int pageNo) override
    {
        ++asked;
        const int from = (pageNo - 1) * kServerPageSize;
        const QList<VoteOptionSelectInfo> page
            = votersFrom(from, qBound(0, m_total - from, int(kServerPageSize)));
        QMetaObject::invokeMethod(
            this, [this, page] { slot_getVoteUserFinished(true, page, 0, 200); },
            Qt::QueuedConnection);
    }

private:
    const int m_total;
};

// Our side: prints milliseconds and the growth of resident memory in KB.
int runWindow(int total)
{
    PluginManager::setPluginsDirectory(TestPaths::inBuildTree(TOVANE_LEAN_RECEIVERS_DIR));
    PluginManager::instance()->loadPlugin();
    if (PluginManager::instance()->getPlugins().size() != 6) {
        std::fprintf(stderr, "bench_vote_voters: the lean receivers did not load\n");
        return 2;
    }
    const qint64 before = CommonFun::getProcessMemoryKB();
    QElapsedTimer clock;
    clock.start();
    QWidget host;
    host.resize(600, 400);
    auto *window = new BenchVoters(&host, total);
    host.show();
    window->show();
    VoteOptionItem option;
    option.optionId = QStringLiteral("o1");
    option.title = QStringLiteral("Tea");
    option.selectNum = total;
    window->setOptionInfo(QStringLiteral("v1"), option, false);
    window->setVoteUsers(true, votersFrom(0, qMin(total, int(VoteOptionDetail::kServerPageSize))),
                         200);
    auto *table = window->findChild<QTableView *>(QStringLiteral("tableView"));
    auto *model = qobject_cast<QStandardItemModel *>(table->model());
    table->viewport()->repaint();
    while (!window->allShown() || window->isFetching() || window->voterList().size() < total) {
        QCoreApplication::processEvents();
        QScrollBar *bar = table->verticalScrollBar();
        if (bar->value() == bar->maximum())
            window->slot_ScrollBarValueChang(bar->maximum());
        else
            bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        table->viewport()->repaint();
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 grown = CommonFun::getProcessMemoryKB() - before;
    if (window->voterList().size() != total || window->asked != (total - 1) / 1000
        || model->rowCount() != (total + 2) / 3) {
        std::fprintf(stderr, "bench_vote_voters: %d voters after %d pages\n",
                     int(window->voterList().size()), window->asked);
        return 2;
    }
    std::printf("%lld %lld\n", static_cast<long long>(elapsed), static_cast<long long>(grown));
    return 0;
}

// The bare side's painter: the same round picture, name and time.
class PlainDelegate : public QItemDelegate
{
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const QRect head(r.x() + 10, r.y() + 10, 40, 40);
        painter->drawPixmap(
            head, CommonFun::roundPixmapFromFile(index.data(Qt::UserRole + 94).toString(), 40));
        QFont font(QStringLiteral("Microsoft Yahei"));
        font.setPixelSize(12);
        painter->setFont(font);
        painter->setPen(QColor(35, 35, 35));
        const QRect name(head.right() + 10, head.top() + 4, r.right() - head.right() - 10, 16);
        painter->drawText(name, index.data(Qt::UserRole + 1).toString());
        font.setPixelSize(11);
        painter->setFont(font);
        painter->setPen(QColor(143, 143, 143));
        painter->drawText(QRect(name.left(), name.bottom() + 2, name.width(), 14),
                          index.data(Qt::UserRole + 83).toString());
    }
};

int runBare(int total, const QString &heads)
{
    const qint64 before = CommonFun::getProcessMemoryKB();
    QElapsedTimer clock;
    clock.start();
    const QString defaultHead = QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png");
    QStandardItemModel model;
    for (int i = 0; i < total; ++i) {
        const VoteOptionSelectInfo voter = voterAt(i);
        auto *item = new QStandardItem;
        item->setData(voter.userName, Qt::UserRole + 1);
        item->setData(QDateTime::fromMSecsSinceEpoch(voter.subTime).toString("MM-dd hh:mm"),
                      Qt::UserRole + 83);
        item->setData(voter.userId, Qt::UserRole + 90);
        const QString head = heads + QLatin1Char('/') + voter.userId + QStringLiteral(".png");
        item->setData(QFileInfo::exists(head) ? head : defaultHead, Qt::UserRole + 94);
        model.setItem(i / 3, i % 3, item);
    }
    PlainDelegate delegate;
    QTableView table;
    table.setModel(&model);
    table.setItemDelegate(&delegate);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.setShowGrid(false);
    table.setFrameShape(QFrame::NoFrame);
    table.verticalHeader()->setDefaultSectionSize(60);
    table.horizontalHeader()->setDefaultSectionSize(160);
    table.resize(480, 226);
    table.show();
    QScrollBar *bar = table.verticalScrollBar();
    for (int value = 0;; value += 5) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        table.viewport()->repaint();
        if (value >= bar->maximum())
            break;
    }
    const qint64 elapsed = clock.elapsed();
    std::printf("%lld %lld\n", static_cast<long long>(elapsed),
                static_cast<long long>(CommonFun::getProcessMemoryKB() - before));
    return 0;
}

ChildRun runChild(const QString &side, int total, const QString &heads)
{
    QProcessEnvironment environment = benchChildEnvironment();
    environment.insert(QStringLiteral("TOVANE_LEAN_CONTACT_HEADS"), heads);
    return runBenchChild(QCoreApplication::applicationFilePath(),
                         { QStringLiteral("--side"), side, QString::number(total), heads },
                         environment);
}

// Half the voters have a head picture of their own on disk.
void makeHeads(const QString &folder, int total)
{
    QImage picture(60, 60, QImage::Format_RGB32);
    for (int i = 0; i < total; i += 2) {
        picture.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
        picture.save(folder + QLatin1Char('/') + voterAt(i).userId + QStringLiteral(".png"));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QStringList args = QCoreApplication::arguments();
    const int side = args.indexOf(QStringLiteral("--side"));
    if (side > 0) {
        const int total = args.value(side + 2).toInt();
        return args.value(side + 1) == QLatin1String("window")
            ? runWindow(total)
            : runBare(total, args.value(side + 3));
    }
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int total = smoke ? 1200 : size == BenchMark::Size::Full ? 10000 : 4000;
    const int rounds = smoke ? 1 : 5;
    QTemporaryDir heads;
    makeHeads(heads.path(), total);
    ChildRunMedians medians;
    const bool ran = runBenchRounds(
        rounds,
        [&](int) {
            return std::make_pair(runChild(QStringLiteral("window"), total, heads.path()),
                                  runChild(QStringLiteral("bare"), total, heads.path()));
        },
        &medians);
    if (!ran) {
        std::fprintf(stderr, "bench_vote_voters: a side failed\n");
        return 1;
    }
    const double timeRatio = medians.timeRatio();
    const double memoryRatio = medians.memoryRatio();
    std::printf("%d voters, scrolled to the end and painted: %9.0f ms  bare table %9.0f ms  "
                "ratio %.2f (limit 2.0)\n",
                total, medians.ms, medians.baseMs, timeRatio);
    std::printf("%d voters, resident memory grown:         %9.0f KB  bare table %9.0f KB  "
                "ratio %.2f (limit 1.5)\n",
                total, medians.kb, medians.baseKb, memoryRatio);
    const QByteArray voters = QLocale(QLocale::English).toString(total).toLatin1() + " voters";
    // A smoke run's figures mean nothing: they are shown, never held to a mark.
    const auto mark = [smoke](const QByteArray &what, double ratio, double limit) {
        if (smoke)
            BenchMark::figure(what.constData(), ratio);
        else
            BenchMark::ratio(what.constData(), ratio, limit);
    };
    mark("window / bare table, " + voters + " scrolled and painted, time", timeRatio, 2.0);
    mark("window / bare table, " + voters + ", memory grown", memoryRatio, 1.5);
    // Missed marks are figures; only a side that failed fails the run.
    return 0;
}
