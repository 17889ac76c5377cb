// The organisation and search readers against QJsonDocument::fromJson of the
// same bytes, in alternating rounds of the same run: the median time of each
// (mark 2), the reader's time per node at a small and a large size (the large
// within 1.5 times the small), and the heap each holds at its peak (mallinfo2;
// mark 2). Plain timed program; --smoke runs it briefly at small sizes, --full
// with more rounds. Figures come from a Release build.
//
// Both readers used to miss the time mark (2.5 to 4.4) and mostly the heap mark
// (2.0 to 2.3): the JSON layer built a jsoncpp tree of the whole reply (1.3 to
// 1.9 times the document's time, twice its heap) before the records' texts
// were read from it. They now fill their records straight from the text
// (JsonPullReader through JsonPullValue) and leave anything but plain JSON of
// the expected types to the tree; the service call judges the code the text
// reading found, so the reply slots never build the tree either. The
// "parsing" column is the tree the readers no longer build.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "org/contactsearchreader.h"
#include "org/orgreplyreader.h"
#include "json/jsonaccess.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray employee(int id, const QByteArray &orgId)
{
    const QByteArray n = QByteArray::number(id);
    return R"({"userId":"u)" + n + R"(","nickName":"张三)" + n
        + R"(","empChSpell":"zhangsan","orgId":")" + orgId + R"(","email":"u)" + n
        + R"(@corp.test","photoName":"p)" + n + R"(.jpg","employeeCode":"E)" + n
        + R"(","duty":"engineer","presence":[{"av":true,"show":"away","pt":"windows","rsc":"pc"},)"
          R"({"av":true,"show":"","pt":"ios","rsc":"mobile"}]})";
}

// One department with its branch: `depth` more levels of two departments,
// four employees on each.
void department(QByteArray *out, int *counter, int depth, const QByteArray &parent)
{
    const int id = ++*counter;
    const QByteArray orgId = "d" + QByteArray::number(id);
    *out += R"({"orgId":")" + orgId + R"(","orgName":"研发部)" + QByteArray::number(id)
        + R"(","parentId":")" + parent + '"';
    if (id % 3) // every third department leaves its spelling to the reader
        *out += R"(,"spelling":"yanfabu)" + QByteArray::number(id) + '"';
    if (depth > 0) {
        *out += R"(,"children":{"org":[)";
        for (int i = 0; i < 2; ++i) {
            if (i)
                *out += ',';
            department(out, counter, depth - 1, orgId);
        }
        *out += R"(],"emp":[)";
        for (int i = 0; i < 4; ++i) {
            if (i)
                *out += ',';
            *out += employee(*counter * 10 + i, orgId);
        }
        *out += "]}";
    }
    *out += '}';
}

// A located branch of about `nodes` departments and employees, departments
// five levels deep.
QByteArray locationReply(int nodes, int *count)
{
    // A branch of 31 departments (15 with four employees each) is 91 nodes.
    const int branches = qMax(1, nodes / 91);
    QByteArray out = R"({"code":0,"location":{"orgId":"L","orgName":"总部","authType":1,)"
                     R"("children":{"org":[)";
    int counter = 0;
    for (int i = 0; i < branches; ++i) {
        if (i)
            out += ',';
        department(&out, &counter, 4, "L");
    }
    out += "]}}}";
    *count = 1 + counter + (counter - branches * 16) * 4;
    return out;
}

QByteArray searchReply(int users)
{
    QByteArray out = R"({"code":0,"data":{"count":)" + QByteArray::number(users)
        + R"(,"userList":[)";
    for (int i = 0; i < users; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i)
            out += ',';
        out += R"({"companyCode":"C1","userId":"u)" + n + R"(","employeeCode":"E)" + n
            + R"(","photoName":"p)" + n + R"(.jpg","nickName":"李四)" + n
            + R"(","spelling":"lisi","duty":"engineer","orgName":"研发部","companyName":"Corp",)"
              R"("mobile":"13900000000","otherPhone":"","email":"u@corp.test","orgId":"d1",)"
              R"("leaderId":"l1","leaderName":"王五","labelObjectId":"","honorLevel":2,)"
              R"("presenceList":[{"available":"true","show":"dnd","platform":"windows",)"
              R"("resource":"pc"},{"available":"true","platform":"android","resource":"mobile"}]})";
    }
    out += R"(],"orgList":[)";
    for (int i = 0; i < 20; ++i) {
        if (i)
            out += ',';
        out += R"({"orgId":"d)" + QByteArray::number(i) + R"(","orgName":"研发部","fullName":"总部/研发部","parentOrgId":"root"})";
    }
    out += R"(],"room":{"roomId":"r1","subject":"项目群","notes":"","createDate":"2024-01-01",)"
           R"("owner":"o","creator":"c","userCount":120,"maxUsers":500,"subOwner":["s1"],)"
           R"("img":"r1.png","roomType":1}}})";
    return out;
}

struct Measure
{
    double medianMs = 0;
    size_t peakBytes = 0;
};

// `run` reads once; with `atPeak` it returns the heap in use at its peak,
// measured while what it built is still alive (mallinfo2 walks the heap, so
// the timed runs leave it out).
using Run = std::function<size_t(bool atPeak)>;

size_t peakBytes(const Run &run)
{
    const size_t before = heapInUse();
    const size_t atPeak = run(true);
    return atPeak > before ? atPeak - before : 0;
}

size_t readQt(const QByteArray &body, bool atPeak)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        std::exit(1);
    return atPeak ? heapInUse() : 0;
}

// The JSON layer's part of the reader.
size_t readParse(const QByteArray &body, bool atPeak)
{
    Json::Value root;
    if (!JsonAccess::parse(body, &root))
        std::exit(1);
    return atPeak ? heapInUse() : 0;
}

struct Row
{
    const char *name;
    int nodes;
    Measure reader;
    Measure qt;
    Measure parse;
};

// The reader, QJsonDocument and the JSON layer's parse, alternating.
void measureRow(Row *row, int runs, const QByteArray &body, const Run &reader)
{
    const std::vector<double> medians = alternatingMediansMs(
        runs,
        { [&] { reader(false); }, [&] { readQt(body, false); }, [&] { readParse(body, false); } });
    row->reader = { medians[0], peakBytes(reader) };
    row->qt = { medians[1], peakBytes([&](bool atPeak) { return readQt(body, atPeak); }) };
    row->parse = { medians[2], 0 };
}

void print(const Row &row)
{
    std::printf("%-26s %7d nodes  reader %8.2f ms  QJsonDocument %8.2f ms  ratio %5.2f  "
                "%7.1f ns/node  heap %6.1f MB vs %6.1f MB (%.2fx)  of which parsing %8.2f ms\n",
                row.name, row.nodes, row.reader.medianMs, row.qt.medianMs,
                row.reader.medianMs / row.qt.medianMs, row.reader.medianMs * 1e6 / row.nodes,
                row.reader.peakBytes / 1048576.0, row.qt.peakBytes / 1048576.0,
                double(row.reader.peakBytes) / double(std::max<size_t>(row.qt.peakBytes, 1)),
                row.parse.medianMs);
}

void reportPair(const Row &small, const Row &large)
{
    for (const Row *row : { &small, &large }) {
        const QByteArray what = QByteArray(row->name) + " / QJsonDocument, "
            + QLocale(QLocale::English).toString(row->nodes).toLatin1() + " nodes, ";
        BenchMark::ratio((what + "time").constData(), row->reader.medianMs / row->qt.medianMs, 2.0);
        BenchMark::ratio(
            (what + "heap").constData(),
            double(row->reader.peakBytes) / double(std::max<size_t>(row->qt.peakBytes, 1)), 2.0);
    }
    const double smallPerNode = small.reader.medianMs / small.nodes;
    const double largePerNode = large.reader.medianMs / large.nodes;
    BenchMark::ratio((QByteArray(small.name) + ", time per node, large / small").constData(),
                     largePerNode / smallPerNode, 1.5);
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const int runs = smoke ? 2 : size == BenchMark::Size::Full ? 15 : 7;
    const int scale = smoke ? 10 : 1;

    std::vector<Row> rows;
    for (const int nodes : { 5000 / scale, 50000 / scale }) {
        int count = 0;
        const QByteArray body = locationReply(nodes, &count);
        Row row { "getPCLocation", count, {}, {}, {} };
        if (!OrgReplyReader::readLocationPlain(body)) {
            std::fprintf(stderr, "location: not read from the text\n");
            std::exit(1);
        }
        measureRow(&row, runs, body, [&](bool atPeak) {
            const OrgReplyReader::Result result = OrgReplyReader::readLocation(body);
            if (!result.ok || result.elements.size() != count) {
                std::fprintf(stderr, "location: %d of %d nodes read\n",
                             int(result.elements.size()), count);
                std::exit(1);
            }
            return atPeak ? heapInUse() : 0;
        });
        rows.push_back(row);
    }
    const ContactSearchReader::Account account { QStringLiteral("C1"),
                                                 QStringLiteral("/data/u1") };
    for (const int users : { 1000 / scale, 10000 / scale }) {
        const QByteArray body = searchReply(users);
        Row row { "search.do", users, {}, {}, {} };
        if (!ContactSearchReader::readPlain(body, account)) {
            std::fprintf(stderr, "search: not read from the text\n");
            std::exit(1);
        }
        measureRow(&row, runs, body, [&](bool atPeak) {
            const ContactSearchReader::Result result = ContactSearchReader::read(body, account);
            if (!result.ok || result.users.userCount != users) {
                std::fprintf(stderr, "search: %d of %d users read\n", result.users.userCount,
                             users);
                std::exit(1);
            }
            return atPeak ? heapInUse() : 0;
        });
        rows.push_back(row);
    }
    for (const Row &row : rows)
        print(row);
    if (!smoke) {
        reportPair(rows[0], rows[1]);
        reportPair(rows[2], rows[3]);
    }
    return 0;
}
