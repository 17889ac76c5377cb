// Reading a roster reply: RosterGroupReader (the JSON layer, then the
// GroupInfoList) against QJsonDocument::fromJson of the same bytes, in
// alternating rounds of the same run. Rosters of 2,000 and 50,000 members in
// groups of 100, in the roster and the friend-list shape. Reports median
// times, their ratio (mark 2), the time per member (50,000 within 1.5 times
// 2,000) and the peak heap growth while reading (mallinfo2; mark 2). Plain
// timed program; --smoke runs it briefly, --full with more rounds.
//
// The reader took 3 to 3.5 times the document's time at 2,000 members, 6 to 7
// at 50,000, and twice its heap: the safe JSON layer built a jsoncpp tree of
// the whole reply (about seven allocations per member, and as many frees)
// before a value was read. It now reads plain JSON straight from the text
// (JsonPullReader), with the reply reader leaving the body unparsed for it;
// only a reply the pull reader does not take (comments, values of other
// types, anything unusual) is parsed into a tree and judged there.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "core/httpreplyreader.h"
#include "heapsampler.h"
#include "networkthreadcheck.h"
#include "roster/rostergroupreader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLocale>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A reply of `members` members in groups of 100, names of Chinese and ASCII.
QByteArray makeReply(int members, const RosterGroupReader::Keys &keys)
{
    QByteArray out = R"({"code":0,"data":{"version":42,")" + QByteArray(keys.groups) + R"(":[)";
    for (int group = 0; group * 100 < members; ++group) {
        if (group > 0)
            out += ',';
        out += R"({"groupId":"group-)" + QByteArray::number(group) + R"(","groupName":"分组)"
            + QByteArray::number(group) + R"(",")" + keys.memberCount + R"(":100,")" + keys.members
            + R"(":[)";
        for (int i = 0; i < 100 && group * 100 + i < members; ++i) {
            const QByteArray number = QByteArray::number(group * 100 + i);
            if (i > 0)
                out += ',';
            out += R"({"nickName":"同事)" + number + R"( Lee","userId":"u)"
                + number.rightJustified(8, '0') + R"("})";
        }
        out += "]}";
    }
    out += "]}}";
    return out;
}

// The heap's blocks in use, counting those it mapped apart (a large reply's).
size_t heapHeldWithMappings()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The most the heap grew above its level at the start while `work` ran:
// sampled by a second thread, and taken by `work` itself through `atPeak`
// at the point it knows to be its highest.
double peakGrowthMb(const std::function<void(const std::function<void()> &atPeak)> &work)
{
    const size_t base = heapHeldWithMappings();
    HeapSampler sampler(heapHeldWithMappings);
    work([&sampler] { sampler.sample(); });
    const size_t peak = sampler.stop();
    return peak > base ? double(peak - base) / (1024.0 * 1024.0) : 0.0;
}

double medianOf(int rounds, const std::function<double()> &measure)
{
    std::vector<double> values;
    for (int r = 0; r < rounds; ++r)
        values.push_back(measure());
    return percentile(values, 0.5);
}

struct Figures
{
    double readerMs = 0;
    double documentMs = 0;
    double readerMb = 0;
    double documentMb = 0;
};

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const QList<int> sizes = smoke ? QList<int> { 200, 2000 } : QList<int> { 2000, 50000 };
    const struct
    {
        const char *name;
        const RosterGroupReader::Keys &keys;
    } shapes[] = { { "roster", RosterGroupReader::rosterKeys() },
                   { "friend list", RosterGroupReader::friendKeys() } };

    std::printf("%-12s %8s %11s %11s %7s %9s %9s %9s %7s\n", "shape", "members", "reader ms",
                "QJsonDoc ms", "ratio", "ns/member", "reader MB", "QJson MB", "heap x");
    for (const auto &shape : shapes) {
        QList<double> perMember;
        QList<double> documentPerMember;
        for (const int members : sizes) {
            const QByteArray reply = makeReply(members, shape.keys);
            const bool large = members > 10000;
            const int rounds = smoke            ? 2
                : size == BenchMark::Size::Full ? (large ? 15 : 61)
                                                : (large ? 7 : 21);

            // The reader must really read everything it is timed on.
            RosterGroupReader check(shape.keys);
            if (check.read(reply) != RosterGroupReader::Read
                || check.groups().size() * 100 < members
                || check.groups().constLast().items.isEmpty()) {
                std::fprintf(stderr,
                             "bench_roster_reply: the %s reply of %d members did not read\n",
                             shape.name, members);
                return 1;
            }
            if (QJsonDocument::fromJson(reply).isNull()) {
                std::fprintf(stderr, "bench_roster_reply: QJsonDocument refused the reply\n");
                return 1;
            }

            Figures figures;
            const auto readAll = [&] {
                RosterGroupReader reader(shape.keys);
                reader.read(reply);
            };
            const auto parseAll = [&] {
                const QJsonDocument document = QJsonDocument::fromJson(reply);
                Q_UNUSED(document)
            };
            const std::vector<double> medians = alternatingMediansMs(rounds, { readAll, parseAll });
            figures.readerMs = medians[0];
            figures.documentMs = medians[1];
            const int heapRounds = smoke ? 1 : size == BenchMark::Size::Full ? 5 : 3;
            // Highest with the reply and the list both alive, and with the
            // document alive.
            figures.readerMb = medianOf(heapRounds, [&] {
                return peakGrowthMb([&](const std::function<void()> &atPeak) {
                    const HttpReplyReader parsed(200, reply);
                    RosterGroupReader reader(shape.keys);
                    reader.read(parsed);
                    atPeak();
                });
            });
            figures.documentMb = medianOf(heapRounds, [&] {
                return peakGrowthMb([&](const std::function<void()> &atPeak) {
                    const QJsonDocument document = QJsonDocument::fromJson(reply);
                    atPeak();
                });
            });

            const double ratio = figures.readerMs / figures.documentMs;
            const double nsPerMember = figures.readerMs * 1e6 / members;
            const double heapRatio
                = figures.documentMb > 0 ? figures.readerMb / figures.documentMb : 0;
            perMember.append(nsPerMember);
            documentPerMember.append(figures.documentMs * 1e6 / members);
            std::printf("%-12s %8d %11.2f %11.2f %7.2f %9.0f %9.1f %9.1f %7.2f\n", shape.name,
                        members, figures.readerMs, figures.documentMs, ratio, nsPerMember,
                        figures.readerMb, figures.documentMb, heapRatio);
            if (!smoke) {
                const QByteArray what = QByteArray(shape.name) + " / QJsonDocument, "
                    + QLocale(QLocale::English).toString(members).toLatin1() + " members, ";
                BenchMark::ratio((what + "time").constData(), ratio, 2.0);
                BenchMark::ratio((what + "heap").constData(), heapRatio, 2.0);
            }
        }
        const double growth = perMember.last() / perMember.first();
        std::printf("%-12s time per member at %d / at %d: %.2f\n", shape.name, sizes.last(),
                    sizes.first(), growth);
        if (!smoke) {
            BenchMark::ratio(
                (QByteArray(shape.name) + ", time per member, 50,000 / 2,000").constData(), growth,
                1.5);
            // The document's own growth beside it: on a loaded machine both
            // move with the heap's state more than with the reading.
            BenchMark::figure(
                (QByteArray(shape.name) + ", QJsonDocument's time per member, 50,000 / 2,000")
                    .constData(),
                documentPerMember.last() / documentPerMember.first());
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
