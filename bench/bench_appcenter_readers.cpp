// The workbench entry's readers over a large reply: 5,000 applications in 100
// groups, read as the user's applications (kind 2) and as the centre's tree
// (kind 4) with 5,000 known applications, each time as a ratio to the same
// text parsed by jsoncpp and walked into a flat list of code, name, address
// and icon. Then the popular list as the client reads it, content groups
// flattened into their applications, from the reply's text, against the same
// text parsed and walked flat by jsoncpp. Then the memory the records hold
// with and without the known map, which every record shares. Plain timed
// program; --smoke runs it briefly, --full with more rounds. Marks: each time
// within 3 times jsoncpp's, the memory with the known map within 1.2 times
// that without. Every pair is timed in alternating rounds.
#include "appcenter/appcenterlistreader.h"
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "records/feed/capplicationdatanew.h"
#include "json/jsonaccess.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>

#include <json/reader.h>
#include <json/value.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {


struct FlatEntry
{
    QString code;
    QString name;
    QString address;
    QString icon;
};

QByteArray makeReply(int groups, int perGroup)
{
    QByteArray json = R"({"code":"0","version":12,"result":[)";
    for (int g = 0; g < groups; ++g) {
        if (g)
            json += ',';
        json += R"({"type":"1","id":"g)" + QByteArray::number(g) + R"(","name":"Group )"
            + QByteArray::number(g) + R"(","icon":"gicon)" + QByteArray::number(g)
            + R"(","isAdded":true,"child":[)";
        for (int a = 0; a < perGroup; ++a) {
            const QByteArray n = QByteArray::number(g * perGroup + a);
            if (a)
                json += ',';
            json += R"({"type":"3","appCode":"a)" + n + R"(","name":"Application )" + n
                + R"(","pcUrl":"https://app.tovane.test/open?app=)" + n + R"(","icon":"icon)" + n
                + R"(","description":"What application )" + n
                + R"( does","remind":true,"version":"1.)" + QByteArray::number(a % 12)
                + R"(","frequentlyUsed":false,"defaultNavigator":true,"isAdded":false})";
        }
        json += "]}";
    }
    json += "]}";
    return json;
}

// A popular list: every other element a content group of `perGroup`
// applications, the others single applications.
QByteArray makePopularReply(int elements, int perGroup)
{
    QByteArray json = R"({"code":"0","version":12,"result":[)";
    int next = 0;
    const auto application = [&next](bool full) {
        const QByteArray n = QByteArray::number(next++);
        QByteArray entry = R"({"appCode":"a)" + n + R"(","name":"Application )" + n
            + R"(","pcUrl":"https://app.tovane.test/open?app=)" + n + R"(","icon":"icon)" + n
            + R"(","defaultNavigator":true)";
        if (full)
            entry += R"(,"type":"3","description":"What it does","remind":true,"version":"1.)"
                + QByteArray::number(next % 12) + '"';
        return entry + '}';
    };
    for (int e = 0; e < elements; ++e) {
        if (e)
            json += ',';
        if (e % 2) {
            json += application(true);
            continue;
        }
        json += R"({"type":"2","name":"Content )" + QByteArray::number(e) + R"(","content":[)";
        for (int a = 0; a < perGroup; ++a)
            json += (a ? "," : "") + application(false);
        json += "]}";
    }
    json += "]}";
    return json;
}

QMap<QString, CApplicationDataNew> makeKnown(int count)
{
    QMap<QString, CApplicationDataNew> known;
    for (int i = 0; i < count; ++i) {
        CApplicationDataNew record;
        record.appCode = QStringLiteral("a%1").arg(i);
        record.name = QStringLiteral("Application %1").arg(i);
        record.version = QStringLiteral("1.%1").arg(i % 10);
        record.remind = true;
        known.insert(record.appCode, record);
    }
    return known;
}

void walkFlat(const Json::Value &node, std::vector<FlatEntry> *out)
{
    if (!node.isObject())
        return;
    const Json::Value &children = node["child"];
    if (children.isArray()) {
        for (const Json::Value &child : children)
            walkFlat(child, out);
        return;
    }
    out->push_back({ QString::fromStdString(node["appCode"].asString()),
                     QString::fromStdString(node["name"].asString()),
                     QString::fromStdString(node["pcUrl"].asString()),
                     QString::fromStdString(node["icon"].asString()) });
}

// The same text through plain jsoncpp: what any reader has to do.
size_t baseline(const QByteArray &reply)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(reply.constData(), reply.constData() + reply.size(), &root, &errors))
        return 0;
    std::vector<FlatEntry> entries;
    for (const Json::Value &element : root["result"])
        walkFlat(element, &entries);
    return entries.size();
}

// The popular list through plain jsoncpp: parsed, walked flat into the
// content groups' applications.
size_t popularBaseline(const QByteArray &reply)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(reply.constData(), reply.constData() + reply.size(), &root, &errors))
        return 0;
    std::vector<FlatEntry> entries;
    for (const Json::Value &element : root["result"]) {
        const Json::Value &content = element["content"];
        if (content.isArray()) {
            for (const Json::Value &entry : content)
                walkFlat(entry, &entries);
        } else {
            walkFlat(element, &entries);
        }
    }
    return entries.size();
}

// The popular list as the client reads it, from the reply's text.
size_t readPopular(const QByteArray &reply, const QMap<QString, CApplicationDataNew> &known)
{
    Json::Value root;
    if (!JsonAccess::parse(reply, &root) || !root.isObject())
        return 0;
    QList<CApplicationDataNew> records;
    if (!AppCenterListReader::readPopularApplications(root["result"], known, &records))
        return 0;
    return size_t(records.size());
}

// As the client reads a list: one record per element, the known map given to
// each before it is read.
QList<CApplicationDataNew> readRecords(const QByteArray &reply, int kind,
                                       const QMap<QString, CApplicationDataNew> &known)
{
    QList<CApplicationDataNew> records;
    Json::Value root;
    if (!JsonAccess::parse(reply, &root) || !root.isObject())
        return records;
    const Json::Value &result = root["result"];
    for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
        CApplicationDataNew record;
        record.knownApps = known;
        if (!record.readAppNode(1, QString(), result[i], kind))
            return {};
        if (kind == 2)
            record.commonIndex = int(i);
        else
            record.listIndex = int(i);
        records.append(record);
    }
    return records;
}

// Bytes the records of one reading hold while they are alive.
size_t recordsMemory(const QByteArray &reply, int kind,
                     const QMap<QString, CApplicationDataNew> &known)
{
    malloc_trim(0);
    const size_t before = heapInUse();
    const QList<CApplicationDataNew> records = readRecords(reply, kind, known);
    const size_t after = heapInUse();
    return after > before && !records.isEmpty() ? after - before : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const int groups = smoke ? 10 : 100;
    const int perGroup = 50;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 31 : 15;
    const QByteArray reply = makeReply(groups, perGroup);
    const QMap<QString, CApplicationDataNew> known = makeKnown(groups * perGroup);
    const QMap<QString, CApplicationDataNew> none;

    size_t sink = 0; // keeps the work from being optimised away
    const std::vector<double> listTimes = alternatingMediansMs(
        rounds,
        { [&] { sink += baseline(reply); },
          [&] {
              for (const CApplicationDataNew &group : readRecords(reply, 2, known))
                  sink += size_t(group.children.size());
          },
          [&] {
              for (const CApplicationDataNew &group : readRecords(reply, 4, known))
                  sink += size_t(group.children.size());
          } });
    const double plain = listTimes[0] / 1000;
    const double kind2 = listTimes[1] / 1000;
    const double kind4 = listTimes[2] / 1000;

    const QByteArray popular = makePopularReply(groups * 2, perGroup);
    const std::vector<double> popularTimes
        = alternatingMediansMs(rounds,
                               { [&] { sink += popularBaseline(popular); },
                                 [&] { sink += readPopular(popular, known); } });
    const double popularPlain = popularTimes[0] / 1000;
    const double popularRead = popularTimes[1] / 1000;
    const double ratioPopular = popularPlain > 0 ? popularRead / popularPlain : 0;

    const size_t withKnown = recordsMemory(reply, 2, known);
    const size_t withoutKnown = recordsMemory(reply, 2, none);
    const double memoryRatio = withoutKnown ? double(withKnown) / double(withoutKnown) : 0;
    const double ratio2 = plain > 0 ? kind2 / plain : 0;
    const double ratio4 = plain > 0 ? kind4 / plain : 0;

    std::printf("reply: %d applications in %d groups, %d bytes; %d known; median of %d "
                "alternating rounds\n",
                groups * perGroup, groups, int(reply.size()), int(known.size()), rounds);
    std::printf("%-34s %10s %10s\n", "step", "ms", "x jsoncpp");
    std::printf("%-34s %10.2f %10.2f\n", "jsoncpp, flat list", plain * 1000, 1.0);
    std::printf("%-34s %10.2f %10.2f\n", "readAppNode kind 2, known map", kind2 * 1000, ratio2);
    std::printf("%-34s %10.2f %10.2f\n", "readAppNode kind 4, known map", kind4 * 1000, ratio4);
    std::printf("popular list: %d elements, %d applications, %d bytes\n", groups * 2,
                groups * (perGroup + 1), int(popular.size()));
    std::printf("%-34s %10.2f %10.2f\n", "jsoncpp, popular walked flat", popularPlain * 1000, 1.0);
    std::printf("%-34s %10.2f %10.2f\n", "popular list, content flattened", popularRead * 1000,
                ratioPopular);
    std::printf("records' memory: %.1f KiB with the known map, %.1f KiB without, ratio %.2f\n",
                double(withKnown) / 1024, double(withoutKnown) / 1024, memoryRatio);
    std::printf("(checksum %zu)\n", sink);
    if (!smoke) {
        BenchMark::ratio("kind 2 records / jsoncpp flat list, 5,000 applications, time", ratio2,
                         3.0);
        BenchMark::ratio("kind 4 records / jsoncpp flat list, 5,000 applications, time", ratio4,
                         3.0);
        BenchMark::ratio("popular list / jsoncpp flat walk, 5,100 applications, time", ratioPopular,
                         3.0);
        BenchMark::ratio("records with / without the known map, 5,000 applications, memory",
                         memoryRatio, 1.2);
    }
    return sink > 0 ? 0 : 1;
}
