// The favourites list against a bare QListView on a QStandardItemModel
// holding the same rows' name, text and size hint with the default delegate:
// 20,000 and 50,000 favourites of a realistic mix (chat texts and pictures,
// files, service cards, web links, posts with pictures, mixed messages and
// unknown kinds), read from JSON items through the reader, heads of 50
// people, each picture row's own small picture on disk (nothing is
// downloaded), TalkPanel's stand-in answering the summary query. It times
// loading every row page by page (and the last 1,000 rows against the first
// 1,000), painting every row while scrolling top to bottom a viewport at a
// time into an image (both views scrolled by pixels), and the resident memory
// each adds, not counting what the stand-in records. Plain timed program;
// --smoke runs 600 favourites and checks nothing.
#include "benchtiming.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "list/favoritelistview.h"
#include "iplugin.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "standinprobe.h"
#include "settings/usersettingdata.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <memory>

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

// Item i of the mix, its pictures written under `userDir`.
QJsonObject item(int i, const QString &userDir)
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
        writePicture(userDir + "/picFavorite/" + picture, i);
        content.insert("t", QStringLiteral("发布说明 %1").arg(i));
        content.insert("img", picture);
        content.insert("hlk", "https://docs.tovane.test/notes");
        break;
    case 7: {
        kind = QStringLiteral("dynamicMessage");
        const QString photo = QStringLiteral("photo%1").arg(i);
        writePicture(userDir + "/dynamic/" + photo + ".jpg.256x256.jpg", i);
        content.insert("content", QStringLiteral("周末团建的照片 {{#团建#|t1}} %1").arg(i));
        content.insert("pictures", QJsonArray { QJsonObject { { "photoid", photo } } });
        content.insert("type", "1");
        break;
    }
    case 8:
        kind = QStringLiteral("serviceMixMessage");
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
double scrollPaint(QListView *view)
{
    QImage image(view->viewport()->size(), QImage::Format_ARGB32);
    QScrollBar *bar = view->verticalScrollBar();
    const auto start = Clock::now();
    for (int value = 0;; value += view->viewport()->height()) {
        bar->setValue(qMin(value, bar->maximum()));
        QPainter painter(&image);
        view->viewport()->render(&painter);
        painter.end();
        if (bar->value() >= bar->maximum())
            break;
    }
    return msSince(start);
}

struct Figures
{
    double load = 0;
    double first = 0;
    double last = 0;
    double paint = 0;
    long memoryKb = 0;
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
    figures.paint = scrollPaint(view);
    figures.memoryKb = residentKb() - before;
    delete view;
    return figures;
}

Figures runBare(const QList<FavoriteData> &favorites, const QList<QStandardItem *> &rows)
{
    Q_UNUSED(favorites);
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
            const QStandardItem *source = rows.at(i);
            auto *row = new QStandardItem(source->data(373).toString() + QLatin1Char('\n')
                                          + source->data(374).toString());
            row->setSizeHint(source->sizeHint());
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
    delete view;
    delete model;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QTemporaryDir scratch;
    const QString userDir = scratch.filePath(QStringLiteral("u1"));
    QDir().mkpath(userDir + "/picFavorite");
    QDir().mkpath(userDir + "/dynamic");
    AppContext context;
    CommonFun::setAppContext(&context);
    LoginUserInfo account;
    account.userId = QStringLiteral("u1");
    context.setLoginUserInfo(&account);
    context.setConnected(true);
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserId = QStringLiteral("u1");
    settings->strUserDir = userDir;
    settings->strDesignHeadImageDir = userDir + "/designHeadImage/";
    QDir().mkpath(settings->strDesignHeadImageDir);
    for (int person = 0; person < 50; ++person)
        writePicture(settings->strDesignHeadImageDir + QStringLiteral("p%1.jpg").arg(person),
                     person);
    context.setUserSettings(settings);

    // TalkPanel's stand-in digests the chat messages as the chat plug-in does.
    const QString fixture = scratch.filePath(QStringLiteral("fixture.json"));
    QFile fixtureFile(fixture);
    if (fixtureFile.open(QIODevice::WriteOnly))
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

    bool ok = true;
    for (int count : smoke ? QList<int> { 600 } : QList<int> { 20000, 50000 }) {
        QList<QJsonObject> items;
        for (int i = 0; i < count; ++i)
            items << item(i, userDir);
        const QList<FavoriteData> favorites = readPages(items);
        const Figures ours = runFavorites(favorites, talkPanel);
        // The bare list shows the same rows' name, text and size hint.
        FavoriteListView source;
        source.slot_showServerSearchedResult(favorites);
        QList<QStandardItem *> rows;
        for (int i = 0; i < source.rowModel()->rowCount(); ++i)
            rows << source.rowModel()->item(i);
        const Figures bare = runBare(favorites, rows);

        std::printf("favorites %d (%d rows)\n", count, int(rows.size()));
        reportRatio("  load every row page by page", ours.load, bare.load);
        reportRatio("  last 1,000 rows against the first 1,000", ours.last, ours.first);
        reportRatio("  paint while scrolling top to bottom", ours.paint, bare.paint);
        std::printf("  resident memory added: %ld kB, bare %ld kB, ratio %.2f\n", ours.memoryKb,
                    bare.memoryKb, bare.memoryKb > 0 ? double(ours.memoryKb) / bare.memoryKb : 0.0);
        if (!smoke) {
            ok &= ours.load <= 40 * bare.load;
            ok &= ours.last <= 1.5 * ours.first;
            ok &= ours.paint <= 10 * bare.paint;
            ok &= bare.memoryKb <= 0 || ours.memoryKb <= 6 * bare.memoryKb;
        }
    }
    PluginManager::instance()->unloadAll();
    context.setUserSettings(nullptr);
    context.setLoginUserInfo(nullptr);
    CommonFun::setAppContext(nullptr);
    if (!ok)
        std::printf("bench_favorite_list: a figure is past its limit\n");
    return ok ? 0 : 1;
}
