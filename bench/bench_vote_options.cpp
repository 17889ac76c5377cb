// The option area of a vote card against bare Qt widgets showing the same,
// text and picture votes with cached pictures: 25 and 500 options by default,
// 50 (the creation form's limit) and 1,000 (what the service may send) with
// --full, 10 and 20 once with --smoke. The bare column is a QVBoxLayout of
// rows, two QLabels with the same texts and style sheets over a QProgressBar
// at the share; the bare tiles a QGridLayout of QLabels showing the same
// cached pictures. Timed: initOptionList until painted once, then
// updateOptionList to the results until painted, ours and the bare side in
// turn, 5 rounds; measured: the resident memory the filled area adds
// (CommonFun::getProcessMemoryKB), each in a process of its own, ours and the
// bare side in turn, 5 rounds (by default and in the smoke run for the larger
// grid only: every round starts two processes). Marks: the picture fill within 3 times the
// bare tiles' time, the text fill and both updates within 2; 1.5 times the
// bare memory; the larger grid's fill within 1.2 times twenty times the
// smaller one's. A missed mark is a figure, not a failure.
//
// The picture fill. A tile is its Designer form: seven widgets under four
// style sheets (the tile's ground, the fixed looks inside the
// frame, the picture, the count line), each parsed, matched and turned into
// palettes and render rules per tile by Qt's style sheet style, against one
// QLabel per bare tile. The count line, hidden in the grid, had its gradient
// sheet worked out with the rest of the tile all the same, a fifth of what
// a tile cost; it is now read when the line is first shown. What remains is
// Qt's own work for the form: the same tree with no style sheet at all
// already takes 13 times the bare tile's instructions (4 to 8 times its
// time), so the 3.0 mark is out of reach while a tile is that form; it would
// take a tile painted as one widget (picture, mark, title, frame) whose
// widgets are made only when the pointer or a caller needs them, which the
// form, whose widgets callers reach by name, does not allow. The larger grid's mark
// compares a fill whose pictures stay in Qt's 10 MB pixmap cache from round
// to round with one whose 1,000 thumbnails do not fit and are decoded again
// each round (nearly half its instructions; the bare tiles pay the same and
// grow about a hundredfold): meeting it would take keeping some 80 MB of
// decoded thumbnails after their card is gone.
#include "benchmark.h"
#include "benchtiming.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "options/voteitemlistwidget.h"
#include "settings/usersettingdata.h"
#include "shared/voteoptionpicture.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

enum class Kind { Text, Picture };

const QString kLabelStyle
    = QStringLiteral("QLabel{font-size: 12px '微软雅黑'; color: rgba(130,130,130, 255)}");

VoteInfoData makeVote(Kind kind, int count, bool results)
{
    VoteInfoData info;
    info.voteId = QStringLiteral("v1");
    info.voteTitle = QStringLiteral("Where shall we go");
    info.userId = QStringLiteral("someone");
    info.voteSubType = kind == Kind::Picture ? 1 : 0;
    info.voteType = 1;
    info.voteStatus = 1;
    info.voteNum = count * 3;
    for (int i = 0; i < count; ++i) {
        VoteOptionItem option;
        option.optionId = QStringLiteral("o%1").arg(i, 5, 10, QLatin1Char('0'));
        option.title = QStringLiteral("Option number %1").arg(i);
        option.objectId = kind == Kind::Picture ? QStringLiteral("p%1.png").arg(i) : QString();
        option.selectNum = results ? i % 7 : 0;
        option.totalPercentage = results ? QString::number((i * 13) % 100) : QStringLiteral("0");
        info.options << option;
    }
    return info;
}

void cachePictures(int count)
{
    QDir().mkpath(VoteOptionPicture::cacheFolder());
    const QSize side = CommonFun::scaleSizeByDpi(QSize(142, 142));
    for (int i = 0; i < count; ++i) {
        const QString path = VoteOptionPicture::cachePath(QStringLiteral("p%1.png").arg(i));
        if (QFileInfo::exists(path))
            continue;
        QImage picture(side, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
        QPainter painter(&picture);
        painter.fillRect(0, side.height() / 2, side.width(), side.height() / 2,
                         QColor::fromHsv((i * 53) % 360, 160, 140));
        painter.end();
        picture.save(path);
    }
}

QString countText(const VoteOptionItem &option, int voteNum)
{
    return QStringLiteral("%1/%2(%3%)")
        .arg(option.selectNum)
        .arg(voteNum)
        .arg(option.totalPercentage);
}

// The bare column row: two labels over a progress bar.
QWidget *bareRow(const VoteOptionItem &option, int voteNum, const QString &thumbnail)
{
    auto *row = new QWidget;
    auto *outer = new QHBoxLayout(row);
    outer->setContentsMargins(1, 1, 1, 1);
    if (!thumbnail.isEmpty()) {
        auto *picture = new QLabel;
        picture->setFixedSize(38, 38);
        picture->setScaledContents(true);
        picture->setPixmap(QPixmap(thumbnail));
        outer->addWidget(picture);
    }
    auto *bar = new QProgressBar;
    bar->setFixedHeight(38);
    bar->setTextVisible(false);
    bar->setValue(option.totalPercentage.toInt());
    auto *inner = new QHBoxLayout(bar);
    auto *title = new QLabel(option.title);
    auto *count = new QLabel(countText(option, voteNum));
    for (QLabel *label : { title, count }) {
        label->setStyleSheet(kLabelStyle);
        label->setAttribute(Qt::WA_TranslucentBackground);
        inner->addWidget(label);
    }
    outer->addWidget(bar);
    return row;
}

// One filled area, ours or the bare one. Timed areas paint into one canvas
// kept across runs, so the time is the widgets' painting and not a fresh
// canvas of up to 160 MB mapped for every run; the memory runs grab a
// canvas of their own, which is freed before they measure.
class Area
{
public:
    Area(bool ours, Kind kind, int count, QImage *canvas = nullptr)
        : m_ours(ours)
        , m_kind(kind)
        , m_count(count)
        , m_canvas(canvas)
    { }

    void init()
    {
        const VoteInfoData info = makeVote(m_kind, m_count, false);
        if (m_ours) {
            m_grid = std::make_unique<VoteItemListWidget>();
            m_grid->initOptionList(info, true, false);
            m_top = m_grid.get();
        } else {
            m_bare = std::make_unique<QWidget>();
            m_bare->setFixedWidth(540);
            if (m_kind == Kind::Text) {
                auto *column = new QVBoxLayout(m_bare.get());
                for (const VoteOptionItem &option : info.options)
                    column->addWidget(bareRow(option, info.voteNum, QString()));
            } else {
                auto *grid = new QGridLayout(m_bare.get());
                for (int i = 0; i < info.options.size(); ++i) {
                    auto *tile = new QLabel;
                    tile->setFixedSize(142, 142);
                    tile->setPixmap(
                        QPixmap(VoteOptionPicture::cachePath(info.options.at(i).objectId)));
                    grid->addWidget(tile, i / 3, i % 3);
                }
            }
            m_top = m_bare.get();
        }
        paint();
    }

    void update()
    {
        const VoteInfoData info = makeVote(m_kind, m_count, true);
        if (m_ours) {
            m_grid->updateOptionList(info.options, info.voteNum, true, info.voteId, info.voteTitle);
        } else if (m_kind == Kind::Text) {
            auto *column = static_cast<QVBoxLayout *>(m_bare->layout());
            for (int i = 0; i < column->count(); ++i) {
                QWidget *row = column->itemAt(i)->widget();
                row->findChild<QProgressBar *>()->setValue(
                    info.options.at(i).totalPercentage.toInt());
                row->findChildren<QLabel *>().last()->setText(
                    countText(info.options.at(i), info.voteNum));
            }
        } else {
            auto *grid = static_cast<QGridLayout *>(m_bare->layout());
            while (QLayoutItem *item = grid->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (int i = 0; i < info.options.size(); ++i) {
                grid->addWidget(bareRow(info.options.at(i), info.voteNum,
                                        VoteOptionPicture::cachePath(info.options.at(i).objectId)),
                                i, 0);
            }
        }
        paint();
    }

private:
    void paint()
    {
        m_top->resize(m_top->width(), m_top->sizeHint().height());
        if (!m_canvas) {
            m_top->grab();
            return;
        }
        if (m_canvas->width() < m_top->width() || m_canvas->height() < m_top->height()) {
            *m_canvas = QImage(qMax(m_canvas->width(), m_top->width()),
                               qMax(m_canvas->height(), m_top->height()),
                               QImage::Format_ARGB32_Premultiplied);
        }
        m_top->render(m_canvas);
    }

    bool m_ours;
    Kind m_kind;
    int m_count;
    QImage *m_canvas;
    std::unique_ptr<VoteItemListWidget> m_grid;
    std::unique_ptr<QWidget> m_bare;
    QWidget *m_top = nullptr;
};

const char *kindName(Kind kind)
{
    return kind == Kind::Text ? "text" : "picture";
}

// The resident memory one filled area adds, measured in a child of its own.
double memoryKb(bool ours, Kind kind, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--memory"),
                  ours ? QStringLiteral("ours") : QStringLiteral("bare"),
                  QLatin1String(kindName(kind)), QString::number(count),
                  UserSettingData::instance()->strUserDir });
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

// Medians of ours and the baseline, and their ratio.
struct Medians
{
    double ours = -1;
    double bare = -1;

    double ratio() const { return bare > 0 ? ours / bare : 0; }
};

// The medians of `rounds` timed runs of ours and of the baseline taken in
// turn, so that both meet the same machine; each run after its untimed
// preparation.
Medians alternatingMedians(int rounds, const std::function<void()> &prepareOurs,
                           const std::function<void()> &ours,
                           const std::function<void()> &prepareBare,
                           const std::function<void()> &bare)
{
    std::vector<double> oursMs, bareMs;
    for (int round = 0; round < rounds; ++round) {
        oursMs.push_back(medianMs(1, prepareOurs, ours));
        bareMs.push_back(medianMs(1, prepareBare, bare));
    }
    return { percentile(oursMs, 0.5), percentile(bareMs, 0.5) };
}

// The medians of the memory runs, ours and the bare one in turn; -1 when one failed.
Medians memoryMedians(int rounds, Kind kind, int count)
{
    std::vector<double> ours, bare;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(memoryKb(true, kind, count));
        bare.push_back(memoryKb(false, kind, count));
        if (ours.back() < 0 || bare.back() < 0)
            return {};
    }
    return { percentile(ours, 0.5), percentile(bare, 0.5) };
}

QByteArray optionsText(int count)
{
    return QLocale(QLocale::English).toString(count).toLatin1() + " options";
}

int measureMemory(const QStringList &args)
{
    const bool ours = args.value(0) == QLatin1String("ours");
    const Kind kind = args.value(1) == QLatin1String("picture") ? Kind::Picture : Kind::Text;
    const int count = args.value(2).toInt();
    UserSettingData::instance()->strUserDir = args.value(3);
    // Everything a first area loads once (fonts, styles, plug-ins) is loaded
    // by a small one first, in both.
    {
        Area warm(ours, kind, 3);
        warm.init();
        warm.update();
    }
    const qint64 before = CommonFun::getProcessMemoryKB();
    Area area(ours, kind, count);
    area.init();
    area.update();
    std::printf("%lld\n", static_cast<long long>(CommonFun::getProcessMemoryKB() - before));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    AppContext context;
    CommonFun::setAppContext(&context);
    const QStringList args = app.arguments();
    const int memoryAt = args.indexOf(QStringLiteral("--memory"));
    if (memoryAt > 0)
        return measureMemory(args.mid(memoryAt + 1));

    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QTemporaryDir userDir;
    UserSettingData::instance()->strUserDir = userDir.path();
    const bool full = size == BenchMark::Size::Full;
    const std::vector<int> counts = smoke ? std::vector<int> { 10, 20 }
        : full                            ? std::vector<int> { 50, 1000 }
                                          : std::vector<int> { 25, 500 };
    const int rounds = smoke ? 1 : 5;
    cachePictures(counts.back());
    // A smoke run's figures mean nothing: they are shown, never held to a mark.
    const auto mark = [smoke](const QByteArray &what, double ratio, double limit) {
        if (smoke)
            BenchMark::figure(what.constData(), ratio);
        else
            BenchMark::ratio(what.constData(), ratio, limit);
    };

    QImage canvas;
    for (Kind kind : { Kind::Text, Kind::Picture }) {
        const QByteArray name = kindName(kind);
        const QByteArray bareName = kind == Kind::Text ? "bare column" : "bare tiles";
        // The picture fill's mark; the text column and both updates keep 2.0.
        const double fillMark = kind == Kind::Text ? 2.0 : 3.0;
        double oursInit[2] = {};
        for (size_t c = 0; c < counts.size(); ++c) {
            const int count = counts.at(c);
            const QByteArray options = optionsText(count);
            std::unique_ptr<Area> area;
            const auto fresh
                = [&](bool ours) { area = std::make_unique<Area>(ours, kind, count, &canvas); };
            const auto filled = [&](bool ours) {
                fresh(ours);
                area->init();
            };
            const Medians init = alternatingMedians(
                rounds, [&] { fresh(true); }, [&] { area->init(); }, [&] { fresh(false); },
                [&] { area->init(); });
            const Medians update = alternatingMedians(
                rounds, [&] { filled(true); }, [&] { area->update(); }, [&] { filled(false); },
                [&] { area->update(); });
            area.reset();
            oursInit[c] = init.ours;
            reportRatio((name + ", " + options + ": initOptionList, painted").constData(),
                        init.ours, init.bare);
            reportRatio((name + ", " + options + ": updateOptionList, painted").constData(),
                        update.ours, update.bare);
            mark(name + " fill / " + bareName + ", " + options + ", time", init.ratio(), fillMark);
            mark(name + " update / " + bareName + ", " + options + ", time", update.ratio(), 2.0);
            // Each memory round starts two processes: the short and the smoke
            // runs measure the larger grid only, where the figure is more than
            // the noise (a sanitizer-built child takes seconds to start on a
            // loaded machine).
            if (!full && count != counts.back())
                continue;
            const Medians memory = memoryMedians(rounds, kind, count);
            if (memory.ours < 0 || memory.bare < 0) {
                std::fprintf(stderr, "bench_vote_options: a memory run failed\n");
                return 1;
            }
            std::printf("%-58s %9.0f KB  baseline %9.0f KB  ratio %.2f\n",
                        (name + ", " + options + ": resident memory").constData(), memory.ours,
                        memory.bare, memory.ratio());
            mark(name + " fill and update / " + bareName + ", " + options + ", memory",
                 memory.ratio(), 1.5);
        }
        const double scale = double(counts.back()) / counts.front();
        const double growth = oursInit[0] > 0 ? oursInit[1] / oursInit[0] / scale : 0;
        std::printf("%s: %d options take %.2f times the %d-option time (limit %.1f)\n",
                    name.constData(), counts.back(), oursInit[1] / oursInit[0], counts.front(),
                    1.2 * scale);
        mark(name + " fill, " + optionsText(counts.back()) + " / " + QByteArray::number(scale)
                 + " x " + optionsText(counts.front()) + ", time",
             growth, 1.2);
    }
    CommonFun::setAppContext(nullptr);
    // Missed marks are figures; only work that failed fails the run.
    return 0;
}
