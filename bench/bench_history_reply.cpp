// The server-history reader on replies of 1,000 and 20,000 messages of mixed
// kinds (text, group notices with members, agent events, forwards), against
// QJsonDocument::fromJson of the same bytes in alternating rounds of the same
// run: median times, their ratio (mark 2), the time per message, and the heap
// the read leaves in use with its result held (mallinfo2; mark 2). Plain timed
// program; --smoke runs it briefly, --full with more rounds.
//
// The reader takes 1.0 to 1.2 times the document's time (it took 3.2 to 3.8
// at 1,000 messages and 2.2 to 3.0 at 20,000 when each element was parsed
// into a jsoncpp tree, then read from it into its record). It now reads the
// records straight from the text with JsonPullReader, as RosterGroupReader
// does: ServerMessageData gathers an element's members as they come, whatever
// their order, then reads them by the same rules as from a tree, and any body
// the pull reader or those rules do not take is read through the tree as
// before. Most of what remains is the records' texts and lists themselves.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "message/serverhistoryreader.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {


// One reply of `count` messages, the same every run.
QByteArray makeReply(int count)
{
    std::mt19937 random(6060);
    std::uniform_int_distribution<int> kind(0, 19);
    std::uniform_int_distribution<int> length(20, 160);
    QByteArray body = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            body += ',';
        const QByteArray common = R"("sid":"room)" + QByteArray::number(i % 50)
            + R"(@muc.test","ctr":"u)" + QByteArray::number(i % 300) + R"(","ctrRsc":"pc","ct":)"
            + QByteArray::number(1700000000000LL + i) + R"(,"ctrNn":"张三)"
            + QByteArray::number(i % 7) + R"(","seq":)" + QByteArray::number(100000 + i)
            + R"(,"mid":"m-)" + QByteArray::number(i) + R"(","fm":0,"rtp":0)";
        const int k = kind(random);
        if (k < 10) { // text
            const QByteArray text(length(random), 'a' + char(i % 26));
            body += R"({"tp":1,)" + common + R"(,"bar":false,"subtp":0,"bd":"{\"c\":\")" + text
                + R"(\",\"f\":{\"n\":\"微软雅黑\",\"s\":10}}"})";
        } else if (k < 14) { // group notice with members
            QByteArray members;
            for (int m = 0; m < 5; ++m)
                members += (m ? "," : "") + QByteArray(R"({"id":"u)") + QByteArray::number(m)
                    + R"(","n":"成员)" + QByteArray::number(m) + R"(","p":"p.jpg","s":1})";
            body += R"({"tp":101,)" + common + R"(,"sys":false,"his":true,"in":true,"invitee":[)"
                + members + "]}";
        } else if (k < 17) { // agent event
            body += R"({"tp":202,)" + common
                + R"(,"agtId":"a-1","wgN":"售后","uv":{"id":"v1","n":"访客"},"av":{"id":"s1","n":"客服"}})";
        } else { // forward
            body += R"({"tp":3,"fw":true,)" + common
                + R"(,"subtp":2,"sc":"card","bd":"{\"title\":\"转发的消息\",\"items\":[1,2,3]}"})";
        }
    }
    body += "]";
    return body;
}

struct Figures
{
    double reader = 0;
    double document = 0;
    size_t readerHeap = 0;
    size_t documentHeap = 0;
    int messages = 0;
};

Figures measure(const QByteArray &body, int rounds, qint64 *sink)
{
    Figures figures;
    const std::vector<double> medians
        = alternatingMediansMs(rounds,
                               { [&] {
                                    QList<ServerMessageData> messages;
                                    ServerHistoryReader::read(body, &messages);
                                    *sink += messages.size();
                                    figures.messages = messages.size();
                                },
                                 [&] {
                                     const QJsonDocument document = QJsonDocument::fromJson(body);
                                     *sink += document.array().size();
                                 } });
    figures.reader = medians[0] / 1000;
    figures.document = medians[1] / 1000;
    malloc_trim(0);
    size_t before = heapInUse();
    {
        QList<ServerMessageData> messages;
        ServerHistoryReader::read(body, &messages);
        figures.readerHeap = heapInUse() - before;
        *sink += messages.size();
    }
    malloc_trim(0);
    before = heapInUse();
    {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        figures.documentHeap = heapInUse() - before;
        *sink += document.isArray();
    }
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    const std::vector<int> sizes
        = smoke ? std::vector<int> { 100 } : std::vector<int> { 1000, 20000 };
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 31 : 15;
    qint64 sink = 0;
    std::vector<Figures> results;
    std::printf("%8s %10s %12s %12s %8s %12s %12s %12s %8s\n", "messages", "bytes", "reader ms",
                "QJsonDoc ms", "ratio", "us/message", "reader KiB", "QJsonDoc KiB", "heap x");
    for (const int messages : sizes) {
        const QByteArray body = makeReply(messages);
        const Figures f = measure(body, rounds, &sink);
        results.push_back(f);
        const double ratio = f.document > 0 ? f.reader / f.document : 0;
        const double heapRatio = f.documentHeap ? double(f.readerHeap) / double(f.documentHeap) : 0;
        std::printf("%8d %10d %12.2f %12.2f %8.2f %12.3f %12zu %12zu %8.2f\n", f.messages,
                    int(body.size()), f.reader * 1000, f.document * 1000, ratio,
                    f.reader * 1e6 / messages, f.readerHeap / 1024, f.documentHeap / 1024,
                    heapRatio);
        if (f.messages != messages) {
            std::fprintf(stderr, "bench_history_reply: %d of %d messages read\n", f.messages,
                         messages);
            return 1;
        }
        if (!smoke) {
            const QByteArray what = "reader / QJsonDocument, "
                + QLocale(QLocale::English).toString(messages).toLatin1() + " messages, ";
            BenchMark::ratio((what + "time").constData(), ratio, 2.0);
            BenchMark::ratio((what + "heap").constData(), heapRatio, 2.0);
        }
    }
    if (results.size() == 2)
        std::printf("time per message at %d vs %d: %.2f x\n", sizes[1], sizes[0],
                    (results[1].reader / sizes[1]) / (results[0].reader / sizes[0]));
    std::printf("median of %d alternating rounds (checksum %lld)\n", rounds,
                static_cast<long long>(sink));
    return sink > 0 ? 0 : 1;
}
