// The workbench menu client's readers over large replies: a menu-tree reply of
// 20 functions with 500 entries each and a favourites reply of 5,000 entries,
// each read as the client reads it (the body parsed, its code checked, the
// records filled), as a ratio to the same text parsed by jsoncpp and walked
// into a flat list of id, name, parent and address. Plain timed program;
// --smoke runs it briefly, --full with more rounds. Mark: each within 2 times
// jsoncpp's time, the pair timed in alternating rounds.
#include "appcenter/workbenchmenureader.h"
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "json/jsonaccess.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {


// Builds two JSON replies in memory and times two ways of reading each: a plain jsoncpp walk that
// fills these flat records, and the client's reader behind clientRead. The sizes chosen in main
// give the function ids, the ids shape the menu-tree text, and both tree readers look the entries
// up by those same ids. Every reading step returns a count that main adds to one sum, which is
// printed and decides the exit code. The medians come back in the order the steps were passed,
// plain jsoncpp first, and the ratios rely on that order.
struct FlatEntry
{
    QString id;
    QString name;
    QString parentId;
    QString url;
};

// Gives "func-0", "func-1" and so on. The ids serve as object keys in the generated reply and as
// lookup keys in both readers, so one list has to be used for all three.
QStringList functionIds(int functions)
{
    QStringList ids;
    for (int f = 0; f < functions; ++f)
        ids << QStringLiteral("func-%1").arg(f);
    return ids;
}

// Each function becomes a member beside "code", keyed by its id. Parents go by tens: entry 37 of
// func-2 has menuId "func-2-37", parentId "func-2-3" and, as 37 % 3 is 1, isLeaf "1".
QByteArray makeMenuTrees(const QStringList &ids, int entries)
{
    QByteArray json = R"({"code":"0")";
    for (const QString &id : ids) {
        // The leading comma is right even for the first function, since "code" already stands
        // before it.
        json += R"(,")" + id.toUtf8() + R"(":{"versionCode":"v7","menulist":[)";
        for (int e = 0; e < entries; ++e) {
            const QByteArray n = QByteArray::number(e);
            if (e)
                json += ',';
            json += R"({"menuId":")" + id.toUtf8() + "-" + n
                + R"(","menuResourceName":"Menu entry )" + n + R"(","parentId":")" + id.toUtf8()
                + "-" + QByteArray::number(e / 10)
                + R"(","menuResourceUrl":"http://menu.tovane.test/page?entry=)" + n
                + R"(","functionId":")" + id.toUtf8() + R"(","isLeaf":")" + (e % 3 ? "1" : "0")
                + R"("})";
        }
        json += "]}";
    }
    json += "}";
    return json;
}

// The code and the ids are numbers here, where the tree reply has strings. Entries are grouped by
// fifties: entry 120 gets parentId 2 and isParent false, while entry 100 has isParent true.
QByteArray makeFavourites(int entries)
{
    QByteArray json = R"({"code":0,"data":[)";
    for (int e = 0; e < entries; ++e) {
        const QByteArray n = QByteArray::number(e);
        if (e)
            json += ',';
        json += R"({"id":)" + n + R"(,"resourceName":"Favourite )" + n + R"(","parentId":)"
            + QByteArray::number(e / 50) + R"(,"url":"http://portal.tovane.test/app?f=)" + n
            + R"(","order":)" + n + R"(,"isParent":)" + (e % 50 ? "false" : "true") + "}";
    }
    json += "]}";
    return json;
}

Json::Value plainParse(const QByteArray &reply)
{
    Json::CharReaderBuilder builder;
    // newCharReader hands over ownership, so the unique_ptr frees the reader after each parse.
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    reader->parse(reply.constData(), reply.constData() + reply.size(), &root, &errors);
    return root;
}

QString plainText(const Json::Value &value)
{
    // The copy through std::string and the conversion from UTF-8 are part of the baseline's
    // measured time.
    return QString::fromStdString(value.asString());
}

// The same texts through plain jsoncpp: what any reader has to do.
size_t baselineMenuTrees(const QByteArray &reply, const QStringList &ids)
{
    // The parse is inside the timed step, as it is in clientRead. The root is const, so looking up
    // an absent id yields a null value instead of inserting a member, and the loop over it adds no
    // entries.
    const Json::Value root = plainParse(reply);
    std::vector<FlatEntry> entries;
    for (const QString &id : ids) {
        for (const Json::Value &entry : root[id.toStdString()]["menulist"])
            entries.push_back({ plainText(entry["menuId"]), plainText(entry["menuResourceName"]),
                                plainText(entry["parentId"]),
                                plainText(entry["menuResourceUrl"]) });
    }
    return entries.size();
}

size_t baselineFavourites(const QByteArray &reply)
{
    const Json::Value root = plainParse(reply);
    std::vector<FlatEntry> entries;
    // The numeric ids are turned into text because the flat record holds strings only.
    for (const Json::Value &entry : root["data"])
        entries.push_back(
            { QString::number(entry["id"].asInt64()), plainText(entry["resourceName"]),
              QString::number(entry["parentId"].asInt64()), plainText(entry["url"]) });
    return entries.size();
}

// As the client reads a reply.
template<typename Read> size_t clientRead(const QByteArray &reply, Read read)
{
    Json::Value root;
    QString code;
    // The order matters: the code is read only from a root that parsed and is an object. Both
    // replies have to come out of readCode as "0", whether written as a string or a number;
    // otherwise the reply counts as 0 entries.
    if (!JsonAccess::parse(reply, &root) || !root.isObject()
        || !WorkBenchMenuReader::readCode(root, &code) || code != QLatin1String("0"))
        return 0;
    return read(root);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const int functions = smoke ? 4 : 20;
    const int perFunction = smoke ? 100 : 500;
    const int favourites = smoke ? 500 : 5000;
    // A full run changes only the number of rounds; its replies are as large as the default run's.
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 31 : 15;
    const QStringList ids = functionIds(functions);
    // Both texts are made once, before any timing, so building them costs neither side anything.
    const QByteArray trees = makeMenuTrees(ids, perFunction);
    const QByteArray favouriteReply = makeFavourites(favourites);

    size_t sink = 0; // keeps the work from being optimised away
    const std::vector<double> treeTimes
        = alternatingMediansMs(rounds,
                               { [&] { sink += baselineMenuTrees(trees, ids); },
                                 [&] {
                                     sink += clientRead(trees, [&](const Json::Value &root) {
                                         // The list is new in each round, so filling it from empty
                                         // and destroying it both fall within the client's time.
                                         QList<WorkBenchFuncIdData> items;
                                         if (!WorkBenchMenuReader::readMenuTrees(root, ids, &items))
                                             return size_t(0);
                                         size_t count = 0;
                                         for (const WorkBenchFuncIdData &item : items)
                                             count += size_t(item.menuMap.size());
                                         return count;
                                     });
                                 } });
    const std::vector<double> favouriteTimes = alternatingMediansMs(
        rounds,
        { [&] { sink += baselineFavourites(favouriteReply); },
          [&] {
              sink += clientRead(favouriteReply, [](const Json::Value &root) {
                  QList<MenuTreeData> items;
                  return WorkBenchMenuReader::readFavourites(root, &items) ? size_t(items.size())
                                                                           : size_t(0);
              });
          } });
    // The medians arrive in milliseconds and are kept in seconds, 12 ms as 0.012; the table
    // multiplies them by 1000 again.
    const double plainTrees = treeTimes[0] / 1000;
    const double readTrees = treeTimes[1] / 1000;
    const double plainFavourites = favouriteTimes[0] / 1000;
    const double readFavourites = favouriteTimes[1] / 1000;

    // A baseline median of zero gives a ratio of 0 instead of a division by zero.
    const double treesRatio = plainTrees > 0 ? readTrees / plainTrees : 0;
    const double favouritesRatio = plainFavourites > 0 ? readFavourites / plainFavourites : 0;
    std::printf("menu trees: %d functions x %d entries, %d bytes; favourites: %d entries, %d "
                "bytes; median of %d alternating rounds\n",
                functions, perFunction, int(trees.size()), favourites, int(favouriteReply.size()),
                rounds);
    std::printf("%-36s %10s %10s\n", "step", "ms", "x jsoncpp");
    std::printf("%-36s %10.2f %10.2f\n", "jsoncpp, menu trees as a flat list", plainTrees * 1000,
                1.0);
    std::printf("%-36s %10.2f %10.2f\n", "client, menu trees", readTrees * 1000, treesRatio);
    std::printf("%-36s %10.2f %10.2f\n", "jsoncpp, favourites as a flat list",
                plainFavourites * 1000, 1.0);
    std::printf("%-36s %10.2f %10.2f\n", "client, favourites", readFavourites * 1000,
                favouritesRatio);
    std::printf("(checksum %zu)\n", sink);
    // The labels below have their sizes written in: 20 functions of 500 entries make the 10,000,
    // and the favourites are 5,000. Smoke runs use smaller replies and print no such lines; a
    // change to the sizes in main needs the labels changed too.
    if (!smoke) {
        BenchMark::ratio("client / jsoncpp flat list, menu trees of 10,000 entries, time",
                         treesRatio, 2.0);
        BenchMark::ratio("client / jsoncpp flat list, 5,000 favourites, time", favouritesRatio,
                         2.0);
    }
    return sink > 0 ? 0 : 1;
}
