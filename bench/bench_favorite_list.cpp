// The favourites list against a bare QListView on a QStandardItemModel
// holding the same rows' name, text and size hint with the default delegate:
// favourites of a realistic mix (chat texts and pictures, files, service
// cards, web links, posts with pictures, mixed messages and unknown kinds),
// read from JSON items through the reader, heads of 50 people, each picture
// row's own small picture on disk (nothing is downloaded), TalkPanel's
// stand-in answering the summary query. It times loading every row page by
// page (and the last 1,000 rows against the first 1,000), painting every row
// while scrolling top to bottom a viewport at a time into an image (both views
// scrolled by pixels; after each step the bus delivers what painting posted
// to the plug-ins, as the event loop would), and the resident memory each
// adds, not counting what the stand-in records. Each side runs in a process
// of its own (the bench itself with --side), ours and the bare list
// alternating for 5 rounds; the figures are the rounds' medians. Marks: load
// 3, last 1,000 against the first 1,000 1.5, painting 10, memory 1.5. Sizes:
// 5,000 favourites by default, 20,000 and 50,000 with --full, 600 once with
// --smoke.
//
// The load took 25 to 45 times the bare list's time: every row was built in
// full as its page arrived, the chat message rendered and digested by the
// plug-in, its head and picture decoded once to check their suffixes, its
// time converted to a local date twice, its head reported to the plug-ins.
// A row now holds at load only what lays the list out (kind, code, size hint,
// body kind, and the line count of a row whose height depends on it) and is
// filled when first painted (FavoriteRowItem), so the rows never shown cost
// nothing; the first paint of a row pays its fill instead. Rows keep their
// roles in plain members rather than in QStandardItem's list of variants, the
// painter keeps a few screens of decoded pictures in a cache of its own
// rather than up to 10 MB of the program's pixmap cache, a person's head is
// checked once per file version, and the local dates of "now" and of the
// last row are kept with their bounds.
#include "benchmark.h"
#include "benchtiming.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "iplugin.h"
#include "list/favoritelistview.h"
#include "list/favoriterowroles.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"
#include "standinprobe.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPage = 10;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * 4 : 0;
}

void writePicture(const QString &path, int seed)
{
    QImage picture(48, 32, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(seed * 37 % 360, 120, 200));
    picture.save(path, "PNG");
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Item i of the mix; with `write`, its pictures written under `userDir`.
QJsonObject item(int i, const QString &userDir, bool write)
{
    const QString person = QStringLiteral("p%1").arg(i % 50);
    const QJsonObject common { { "creater", person },
                               { "nickName", QStringLiteral("同事%1").arg(i % 50) },
                               { "employeeCode", QStringLiteral("E%1").arg(i % 50) },
                               { "photoName", person } };
    QJsonObject content = common;
    QString kind = QStringLiteral("chatMessage");
    const QString picture = QStringLiteral("pic%1.png").arg(i);
    switch (i % 10) {
    case 0:
    case 1:
    case 2:
        content.insert("subType", 1);
        content.insert("body",
                       QStringLiteral("第%1条消息：明天上午十点评审新版界面，请带上设计稿，"
                                      "会后把意见汇总发到群里。")
                           .arg(i));
        break;
    case 3:
        if (write)
            writePicture(userDir + "/picFavorite/" + picture, i);
        content.insert("subType", 3);
        content.insert("body",
                       json({ { "id", picture }, { "fid", "f" + picture }, { "sz", 100 } }));
        break;
    case 4:
        content.insert("subType", 23);
        content.insert("body",
                       json({ { "id", QStringLiteral("file%1").arg(i) },
                              { "n", QStringLiteral("报告%1.docx").arg(i) },
                              { "sz", 1000 + i } }));
        break;
    case 5:
        kind = QStringLiteral("serviceMessage");
        if (write)
            writePicture(userDir + "/picFavorite/" + picture, i);
        content = { { "iServiceCode", "svc" },
                    { "serviceName", "人事服务" },
                    { "serviceIcon", "" },
                    { "title", QStringLiteral("年假安排通知 %1").arg(i) },
                    { "content", "" },
                    { "img", picture },
                    { "hlink", "https://hr.tovane.test" },
                    { "se", false } };
        break;
    case 6:
        kind = QStringLiteral("webMessage");
        if (write)
            writePicture(userDir + "/picFavorite/" + picture, i);
        content.insert("t", QStringLiteral("发布说明 %1").arg(i));
        content.insert("img", picture);
        content.insert("hlk", "https://docs.tovane.test/notes");
        break;
    case 7: {
        kind = QStringLiteral("dynamicMessage");
        const QString photo = QStringLiteral("photo%1").arg(i);
        if (write)
            writePicture(userDir + "/dynamic/" + photo + ".jpg.256x256.jpg", i);
        content.insert("content", QStringLiteral("周末团建的照片 {{#团建#|t1}} %1").arg(i));
        content.insert("pictures", QJsonArray { QJsonObject { { "photoid", photo } } });
        content.insert("type", "1");
        break;
    }
    case 8:
        kind = QStringLiteral("serviceMixMessage");
        if (write)
            writePicture(userDir + "/picFavorite/" + picture, i);
        content = { { "iServiceCode", "" },
                    { "serviceName", "公司新闻" },
                    { "serviceIcon", "" },
                    { "title", QStringLiteral("新办公室下月启用 %1").arg(i) },
                    { "content", "" },
                    { "at", "" },
                    { "type", 1 },
                    { "se", false },
                    { "imgs", QJsonArray { QJsonObject { { "id", "1" }, { "fid", picture } } } } };
        break;
    default:
        kind = QStringLiteral("noteMessage");
        break;
    }
    return { { "favoriteCode", 1000000 + i },
             { "createTime", 1797292800000LL - i * 60000LL },
             { "favoriteType", kind },
             { "content", content } };
}

QList<FavoriteData> readPages(const QList<QJsonObject> &items)
{
    QList<FavoriteData> favorites;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (const QJsonObject &object : items) {
        const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
        Json::Value value;
        std::string errors;
        reader->parse(text.constData(), text.constData() + text.size(), &value, &errors);
        FavoriteData favorite;
        favorite.fromJson(value);
        favorites << favorite;
    }
    return favorites;
}

// Paints every row, a viewport at a time from top to bottom, into an image.
// After each step `afterStep` runs untimed.
double scrollPaint(QListView *view, const std::function<void()> &afterStep = {})
{
    QImage image(view->viewport()->size(), QImage::Format_ARGB32);
    QScrollBar *bar = view->verticalScrollBar();
    double spent = 0;
    for (int value = 0;; value += view->viewport()->height()) {
        const auto start = Clock::now();
        bar->setValue(qMin(value, bar->maximum()));
        QPainter painter(&image);
        view->viewport()->render(&painter);
        painter.end();
        // What the event loop does between two scroll steps: deliver the
        // messages painting posted to the plug-ins.
        QCoreApplication::sendPostedEvents(EventManager::instance());
        spent += msSince(start);
        if (afterStep)
            afterStep();
        if (bar->value() >= bar->maximum())
            break;
    }
    return spent;
}

struct Figures
{
    double load = 0;
    double first = 0;
    double last = 0;
    double paint = 0;
    double memoryKb = 0;
    int rows = 0;
};

// `recorder` is the stand-in answering the summary queries: what it records
// of them is cleared after every page, outside the figures, so that neither
// the time nor the memory counts it.
Figures runFavorites(const QList<FavoriteData> &favorites, StandinProbe *recorder)
{
    Figures figures;
    const long before = residentKb();
    auto *view = new FavoriteListView;
    view->resize(249, 544);
    view->show();
    view->m_type = 1;
    const int count = favorites.size();
    for (int at = 0; at < count; at += kPage) {
        const auto pageStart = Clock::now();
        view->slot_showServerSearchedResult(favorites.mid(at, kPage));
        const double spent = msSince(pageStart);
        figures.load += spent;
        if (at < 1000)
            figures.first += spent;
        if (at >= count - 1000)
            figures.last += spent;
        if (recorder)
            recorder->clearReceivedEvents();
    }
    const auto settle = Clock::now();
    QApplication::processEvents();
    figures.load += msSince(settle);
    // A row is filled when first painted, which asks the stand-in too.
    figures.paint = scrollPaint(view, [recorder] {
        if (recorder)
            recorder->clearReceivedEvents();
    });
    figures.memoryKb = residentKb() - before;
    figures.rows = view->rowModel()->rowCount();
    delete view;
    return figures;
}

// What the bare list shows of a row.
struct BareRow
{
    QString text;
    QSize sizeHint;
};

Figures runBare(const QVector<BareRow> &rows)
{
    Figures figures;
    const long before = residentKb();
    auto *model = new QStandardItemModel;
    auto *view = new QListView;
    view->setModel(model);
    // Scrolled by pixels as the favourites list is, so both paint every row.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->resize(249, 544);
    view->show();
    const int count = rows.size();
    const auto start = Clock::now();
    for (int at = 0; at < count; at += kPage) {
        const auto pageStart = Clock::now();
        for (int i = at; i < qMin(count, at + kPage); ++i) {
            auto *row = new QStandardItem(rows.at(i).text);
            row->setSizeHint(rows.at(i).sizeHint);
            model->appendRow(row);
        }
        const double spent = msSince(pageStart);
        if (at < 1000)
            figures.first += spent;
        if (at >= count - 1000)
            figures.last += spent;
    }
    QApplication::processEvents();
    figures.load = msSince(start);
    figures.paint = scrollPaint(view);
    figures.memoryKb = residentKb() - before;
    figures.rows = model->rowCount();
    delete view;
    delete model;
    return figures;
}

// The account, its folders and settings under `scratch` (pictures already there), and TalkPanel's
// stand-in digesting the chat messages as the chat plug-in does; the stand-in, or null.
StandinProbe *setUpAccount(AppContext *context, LoginUserInfo *account, const QString &scratch)
{
    const QString userDir = scratch + QStringLiteral("/u1");
    QDir().mkpath(userDir + "/picFavorite");
    QDir().mkpath(userDir + "/dynamic");
    CommonFun::setAppContext(context);
    account->userId = QStringLiteral("u1");
    context->setLoginUserInfo(account);
    context->setConnected(true);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    settings->strDesignHeadImageDir = userDir + "/designHeadImage/";
    QDir().mkpath(settings->strDesignHeadImageDir);
    context->setUserSettings(settings);

    const QString fixture = scratch + QStringLiteral("/fixture.json");
    QFile fixtureFile(fixture);
    if (!fixtureFile.exists() && fixtureFile.open(QIODevice::WriteOnly))
        fixtureFile.write(
            R"({"TalkPanel":{"replies":{"4260":{"plainText":true},"4261":{"echo":true}}}})");
    fixtureFile.close();
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(fixture));
    PluginManager::setPluginsDirectory(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/plugins"));
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    StandinProbe *talkPanel = nullptr;
    for (IPlugin *plugin : PluginManager::instance()->getPlugins())
        talkPanel = talkPanel ? talkPanel : dynamic_cast<StandinProbe *>(plugin);
    return talkPanel;
}

void tearDownAccount(AppContext *context)
{
    PluginManager::instance()->unloadAll();
    context->setUserSettings(nullptr);
    context->setLoginUserInfo(nullptr);
    CommonFun::setAppContext(nullptr);
}

QList<FavoriteData> favoritesOf(int count, const QString &userDir, bool writePictures)
{
    QList<QJsonObject> items;
    for (int i = 0; i < count; ++i)
        items << item(i, userDir, writePictures);
    return readPages(items);
}

QString rowsFile(const QString &scratch, int count)
{
    return scratch + QStringLiteral("/rows-%1.dat").arg(count);
}

void printFigures(const Figures &figures)
{
    std::printf("%.3f %.3f %.3f %.3f %.0f %d\n", figures.load, figures.first, figures.last,
                figures.paint, figures.memoryKb, figures.rows);
}

// A side in its own process: "ours" reads the favourites and loads them into the list, "bare"
// reads the rows the parent wrote and gives them to the bare list. Prints its figures.
int runSide(const QString &side, int count, const QString &scratch)
{
    if (side == QLatin1String("bare")) {
        QFile file(rowsFile(scratch, count));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        QDataStream in(&file);
        QVector<BareRow> rows;
        while (!in.atEnd()) {
            BareRow row;
            in >> row.text >> row.sizeHint;
            rows << row;
        }
        printFigures(runBare(rows));
        return 0;
    }
    AppContext context;
    LoginUserInfo account;
    StandinProbe *talkPanel = setUpAccount(&context, &account, scratch);
    const QList<FavoriteData> favorites
        = favoritesOf(count, scratch + QStringLiteral("/u1"), false);
    printFigures(runFavorites(favorites, talkPanel));
    tearDownAccount(&context);
    return 0;
}

bool runChild(const QString &side, int count, const QString &scratch, Figures *figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--side"), side, QString::number(count), scratch });
    if (!child.waitForFinished(1800000) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0)
        return false;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 6)
        return false;
    *figures = { values.at(0).toDouble(), values.at(1).toDouble(), values.at(2).toDouble(),
                 values.at(3).toDouble(), values.at(4).toDouble(), values.at(5).toInt() };
    return true;
}

// The medians of the rounds' figures.
Figures medians(const std::vector<Figures> &rounds)
{
    auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const Figures &round : rounds)
            values.push_back(round.*field);
        return percentile(values, 0.5);
    };
    return { median(&Figures::load),  median(&Figures::first),    median(&Figures::last),
             median(&Figures::paint), median(&Figures::memoryKb), rounds.front().rows };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QStringList args = QCoreApplication::arguments();
    const int sideAt = args.indexOf(QStringLiteral("--side"));
    if (sideAt > 0)
        return runSide(args.value(sideAt + 1), args.value(sideAt + 2).toInt(),
                       args.value(sideAt + 3));

    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const QList<int> counts = smoke     ? QList<int> { 600 }
        : size == BenchMark::Size::Full ? QList<int> { 20000, 50000 }
                                        : QList<int> { 5000 };
    const int rounds = smoke ? 1 : 5;

    QTemporaryDir scratch;
    AppContext context;
    LoginUserInfo account;
    setUpAccount(&context, &account, scratch.path());
    const QString userDir = scratch.filePath(QStringLiteral("u1"));
    for (int person = 0; person < 50; ++person)
        writePicture(userDir + QStringLiteral("/designHeadImage/p%1.jpg").arg(person), person);

    // The pictures of the largest size serve the smaller ones too.
    for (int i = 0; i < counts.last(); ++i)
        item(i, userDir, true);

    bool ok = true;
    for (int count : counts) {
        const QList<FavoriteData> favorites = favoritesOf(count, userDir, false);
        // The bare list shows the same rows' name, text and size hint.
        {
            FavoriteListView source;
            source.slot_showServerSearchedResult(favorites);
            QFile file(rowsFile(scratch.path(), count));
            if (!file.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "bench_favorite_list: cannot write the rows\n");
                return 1;
            }
            QDataStream out(&file);
            for (int i = 0; i < source.rowModel()->rowCount(); ++i) {
                const QStandardItem *row = source.rowModel()->item(i);
                out << row->data(FavoriteRowRoles::Name).toString() + QLatin1Char('\n')
                        + row->data(FavoriteRowRoles::Body).toString()
                    << row->sizeHint();
            }
        }
        std::vector<Figures> oursRounds;
        std::vector<Figures> bareRounds;
        for (int round = 0; round < rounds && ok; ++round) {
            Figures ours;
            Figures bare;
            ok = runChild(QStringLiteral("ours"), count, scratch.path(), &ours)
                && runChild(QStringLiteral("bare"), count, scratch.path(), &bare);
            ok = ok && ours.rows == bare.rows && ours.rows > 0;
            oursRounds.push_back(ours);
            bareRounds.push_back(bare);
        }
        if (!ok) {
            std::fprintf(stderr, "bench_favorite_list: a side failed or showed other rows\n");
            break;
        }
        const Figures ours = medians(oursRounds);
        const Figures bare = medians(bareRounds);
        std::printf("favorites %d (%d rows), medians of %d rounds\n", count, ours.rows, rounds);
        reportRatio("  load every row page by page", ours.load, bare.load);
        reportRatio("  last 1,000 rows against the first 1,000", ours.last, ours.first);
        reportRatio("  paint while scrolling top to bottom", ours.paint, bare.paint);
        std::printf("  resident memory added: %.0f kB, bare %.0f kB, ratio %.2f\n", ours.memoryKb,
                    bare.memoryKb, ours.memoryKb / bare.memoryKb);
        if (smoke)
            continue;
        const auto what = [count](const char *compared, const char *figure) {
            return QStringLiteral("%1, %2 favourites, %3")
                .arg(QLatin1String(compared), QLocale(QLocale::English).toString(count),
                     QLatin1String(figure))
                .toUtf8();
        };
        BenchMark::ratio(what("list / bare list", "load time").constData(), ours.load / bare.load,
                         3.0);
        BenchMark::ratio(what("list, last 1,000 rows / first 1,000", "load time").constData(),
                         ours.last / ours.first, 1.5);
        BenchMark::ratio(what("list / bare list", "paint while scrolling").constData(),
                         ours.paint / bare.paint, 10.0);
        BenchMark::ratio(what("list / bare list", "resident memory added").constData(),
                         ours.memoryKb / bare.memoryKb, 1.5);
    }
    tearDownAccount(&context);
    return ok ? 0 : 1;
}
