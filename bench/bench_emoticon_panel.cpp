// The emoticon panel's custom section against a bare QListView in icon mode
// over a QStandardItemModel with the same pictures, in one run:
// - switch: a group button clicked until "defineTable" shows and has painted
//   its first 24 cells, against the bare grid cleared, given the same 24
//   pictures and painted, in alternating rounds;
// - step: one step of the 96-cell window through a 500-picture group, against
//   the bare grid appending those 24 and dropping 24, a bare step after every
//   step of the panel; also the panel's last five steps against its first five;
// - memory: resident growth after every group was shown and scrolled to its
//   end, against the bare grid holding all 500 pictures of one group.
// Marks: switch 1.5, step 1.5, last against first steps 1.5, memory 0.5.
// 4,000 generated emoticons (the default group and seven groups of 500,
// small PNG files), all published in the context first; the default run
// times 15 switches, --full 31; --smoke runs 50 pictures a group briefly.
// In Release the panel meets every mark (switch 1.2 to 1.3, step 1.1 to 1.2,
// memory 0.17 to 0.21): the grid holds a window of 96 decoded cells, never a
// whole group, and a switch fills only its first 24.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonpaths.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int kGroups = 8; // "default" and seven of the user's own
constexpr int kBatch = 24;

struct Marks
{
    double switchRatio = 1.5;
    double stepRatio = 1.5;
    double memoryRatio = 0.5;
    double stepDrift = 1.5;
};

QString groupName(int index)
{
    return index == 0 ? QObject::tr("default") : QStringLiteral("G%1").arg(index);
}

// Small pictures, every fourth a two-frame GIF made from the same colours.
QList<GIFEMOTICON> writePictures(const QString &folder, int group, int count)
{
    QDir().mkpath(folder);
    QList<GIFEMOTICON> records;
    for (int i = 0; i < count; ++i) {
        const int seed = group * 1000 + i;
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(QRgb(0xff000000u | (quint32(seed) * 2654435761u >> 8))));
        const QString path = folder + QStringLiteral("/%1.png").arg(i);
        image.save(path, "PNG");
        GIFEMOTICON record;
        record.imagePath = path;
        record.showImagePath = path;
        records.append(record);
    }
    return records;
}

void publish(const QString &group, const QList<GIFEMOTICON> &records)
{
    CommonFun::getAppContext()->updateEmoticonList(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(group, records); });
}

// The bare grid: the same view settings a picker grid starts from.
struct BareGrid
{
    QListView view;
    QStandardItemModel model;

    BareGrid()
    {
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setResizeMode(QListView::Adjust);
        view.setModel(&model);
        view.setIconSize(QSize(32, 32));
        view.resize(429, 254);
        view.show();
    }

    void append(const GIFEMOTICON &record)
    {
        auto *item = new QStandardItem;
        // Decoded on every fill, as the picker decodes its cells: a QPixmap
        // from a path would come from Qt's pixmap cache after the first switch
        // and time no decoding at all.
        item->setData(QPixmap::fromImage(QImage(record.imagePath)), Qt::DecorationRole);
        item->setSizeHint(QSize(70, 70));
        model.appendRow(item);
    }

    void paint()
    {
        view.doItemsLayout();
        view.viewport()->repaint();
    }
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int perGroup = smoke ? 50 : 500;
    const int rounds = smoke ? 3 : size == BenchMark::Size::Full ? 31 : 15;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    AppContext context;
    LoginUserInfo account;
    account.userId = QStringLiteral("bench");
    context.setLoginUserInfo(&account);
    MyProfileData profile;
    profile.card.userId = account.userId;
    context.setMyProfile(profile);
    CommonFun::setAppContext(&context);

    // Every picture and group first.
    QList<QList<GIFEMOTICON>> groups;
    CEmoticonManager *manager = CEmoticonManager::instance();
    for (int g = 0; g < kGroups; ++g) {
        const QString name = groupName(g);
        if (g > 0)
            manager->createGroup(name);
        groups.append(writePictures(home.path() + QStringLiteral("/pictures/%1").arg(g), g, perGroup));
        publish(name, groups.last());
    }

    // The bare grid's memory first, on a heap the panel has not churned.
    qint64 bareGrowthKB = 0;
    {
        settle();
        malloc_trim(0);
        const qint64 before = CommonFun::getProcessMemoryKB();
        BareGrid holding;
        for (const GIFEMOTICON &record : groups.at(4))
            holding.append(record);
        holding.paint();
        bareGrowthKB = std::max<qint64>(1, CommonFun::getProcessMemoryKB() - before);
    }

    CImageSelect *panel = CImageSelect::instance();
    panel->showPanel(QStringLiteral("bench@tovane.test"), 0);
    panel->refreshGroups();
    for (int g = 0; g < kGroups; ++g)
        panel->slot_loadedDefineEmo(groupName(g));
    panel->slot_selfDefineEmo();
    auto *table = panel->findChild<CImageTable *>(QStringLiteral("defineTable"));
    auto *pages = panel->findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    settle();
    const qint64 memoryBefore = CommonFun::getProcessMemoryKB();

    // A group's button, paging the group bar to it when it is not shown.
    auto buttonOf = [&](int g) {
        for (int turn = 0; turn <= 2 * kGroups; ++turn) {
            if (auto *button = qobject_cast<QAbstractButton *>(panel->groupButtons().value(groupName(g))))
                return button;
            if (turn < kGroups)
                panel->slot_pageDownBtnClicked();
            else
                panel->slot_pageUpBtnClicked();
        }
        return static_cast<QAbstractButton *>(nullptr);
    };
    auto showAndScroll = [&](int g, const std::function<void()> &afterStep,
                             std::vector<double> *times) {
        QAbstractButton *button = buttonOf(g);
        if (panel->currentGroup() == groupName(g))
            panel->clickDefaultSet();
        button->click();
        panel->slot_selfDefineEmo();
        while (!panel->isAtEnd()) {
            table->doItemsLayout();
            const int bottom = table->verticalScrollBar()->maximum();
            const auto start = std::chrono::steady_clock::now();
            panel->slot_tableViewValueChang(bottom);
            table->doItemsLayout();
            table->viewport()->repaint();
            if (times)
                times->push_back(std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
            afterStep();
        }
    };

    // Memory: every group shown and scrolled to its end.
    for (int g = 0; g < kGroups; ++g)
        showAndScroll(
            g, [] {}, nullptr);
    settle();
    malloc_trim(0);
    const qint64 panelGrowthKB = CommonFun::getProcessMemoryKB() - memoryBefore;

    // Switch: between two groups, each click measured to the painted grid, and the bare grid
    // refilled with the same 24 pictures.
    BareGrid bare;
    const QList<GIFEMOTICON> &sample = groups.at(1);
    int target = 1;
    const AlternatingTimes switches = alternateMs(
        rounds, [] {},
        [&] {
            target = target == 1 ? 2 : 1;
            buttonOf(target)->click();
            table->doItemsLayout();
            table->viewport()->repaint();
        },
        [&] {
            bare.model.clear();
            for (int i = 0; i < kBatch; ++i)
                bare.append(sample.at(i));
            bare.paint();
        });
    if (pages->currentIndex() != 1 || table->model()->rowCount() != kBatch) {
        std::fprintf(stderr, "the switch did not show the group's first batch\n");
        return 1;
    }

    // Step: through one whole group, one step at a time, each followed by a bare step.
    std::vector<double> steps;
    std::vector<double> bareSteps;
    int next = kBatch;
    showAndScroll(
        3,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kBatch; ++i)
                bare.append(sample.at((next + i) % sample.size()));
            next += kBatch;
            bare.model.removeRows(0, kBatch);
            bare.paint();
            bareSteps.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        },
        &steps);
    if (steps.empty()) {
        std::fprintf(stderr, "the panel took no step through the group\n");
        return 1;
    }
    // Only full steps count: once the window holds 96 cells each step also drops 24.
    const size_t warm = std::min<size_t>(3, steps.size() - 1);
    const std::vector<double> fullSteps(steps.begin() + warm, steps.end());
    const std::vector<double> fullBareSteps(bareSteps.begin() + warm, bareSteps.end());
    const double stepMs = percentile(fullSteps, 0.5);
    const double bareStepMs = percentile(fullBareSteps, 0.5);

    const Marks marks;
    const double switchRatio = switches.ratio();
    const double stepRatio = stepMs / bareStepMs;
    const double memoryRatio = double(std::max<qint64>(0, panelGrowthKB)) / double(bareGrowthKB);
    const size_t five = std::min<size_t>(5, fullSteps.size());
    const double firstFive = percentile(std::vector<double>(fullSteps.begin(), fullSteps.begin() + five), 0.5);
    const double lastFive = percentile(std::vector<double>(fullSteps.end() - five, fullSteps.end()), 0.5);
    const double drift = lastFive / firstFive;

    std::printf("switch: panel %.3f ms, bare %.3f ms, ratio %.2f (mark %.1f)\n", switches.oursMedian(),
                switches.baselineMedian(), switchRatio, marks.switchRatio);
    std::printf("step: panel %.3f ms, bare %.3f ms, ratio %.2f (mark %.1f); last five / first five "
                "%.2f (mark %.1f)\n",
                stepMs, bareStepMs, stepRatio, marks.stepRatio, drift, marks.stepDrift);
    std::printf("memory: panel +%lld KB after %d groups, bare +%lld KB for one group, ratio %.2f "
                "(mark %.1f)\n",
                static_cast<long long>(panelGrowthKB), kGroups,
                static_cast<long long>(bareGrowthKB), memoryRatio, marks.memoryRatio);
    if (!smoke) {
        BenchMark::ratio("panel / bare grid, group switch to 24 painted cells, time", switchRatio,
                         marks.switchRatio);
        BenchMark::ratio("panel / bare grid, one step of 24 cells, time", stepRatio,
                         marks.stepRatio);
        BenchMark::ratio("panel, last five steps / first five, time", drift, marks.stepDrift);
        BenchMark::ratio("panel 8 groups of 500 / bare grid of 500, resident memory", memoryRatio,
                         marks.memoryRatio);
    }
    return 0;
}
