// Reading colleague-circle home timelines: HttpDynamicFun's reader, from the
// reply text to the emitted list of statuses, against JsonAccess::parse of
// the same bytes, measured alternately in the same run. Replies of 100,
// 1,000 and (with --full) 5,000 statuses, each with 9 pictures, 20 praises
// and 20 comments. Prints the median times and their ratio (mark 3), and the heap
// the emitted list holds as a multiple of the reply's size (mark 8), with
// the peak heap growth while reading beside it. Plain timed program; --smoke
// runs it briefly, --full with more rounds.
#include "benchmark.h"
#include "benchstats.h"
#include "circle/httpdynamicfun.h"
#include "heapsampler.h"
#include "json/jsonaccess.h"
#include "networkthreadcheck.h"

#include <QCoreApplication>
#include <QLocale>

#include <malloc.h>

#ifdef TOVANE_ASAN
// The sanitizers' allocator keeps its own count; mallinfo2 does not see it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

// The reader as the reply slot calls it.
class TimelineReader : public HttpDynamicFun
{
public:
    QList<DynamicResponseData> read(const QString &body)
    {
        QList<DynamicResponseData> emitted;
        connect(this, &HttpDynamicFun::signal_getHomeTimelineFinished, this,
                [&](bool ok, int, QList<DynamicResponseData> posts) {
                    if (ok)
                        emitted = posts;
                });
        resolveJsonGetHomeTimeline(body);
        disconnect(this, &HttpDynamicFun::signal_getHomeTimelineFinished, this, nullptr);
        return emitted;
    }
};

QByteArray makeTimeline(int statuses)
{
    QByteArray out = R"({"code":0,"data":{"statuses":[)";
    for (int s = 0; s < statuses; ++s) {
        const QByteArray id = QByteArray::number(100000 + s);
        if (s)
            out += ',';
        out += R"({"_id":)" + id + R"(,"uid":"u)" + id + R"(","nick":"同事 )" + id
            + R"(","photoName":"head-)" + id + R"(.png","content":"今天的分享 status )" + id
            + R"( with some words of text","title":"T)" + id
            + R"(","create":1700000000123,"countComment":20,"readCount":300,"countPraise":20,)"
              R"("isForum":false,"essense":false,"topicName":"话题","topics":[12],"type":5,)"
              R"("info":"{\"t\":\"Page\",\"img\":\"i.png\",\"hlk\":\"https://example.test/a\"}",)"
              R"("praiseFlag":1,"lat":31.2,"lng":121.5,)"
              R"("address":"{\"province\":\"P\",\"city\":\"C\",\"district\":\"D\"}","pictures":[)";
        for (int p = 0; p < 9; ++p)
            out += QByteArray(p ? "," : "") + R"({"photoid":"pic-)" + id + '-'
                + QByteArray::number(p) + R"(","size":"20480","width":640,"height":480})";
        out += R"(],"praises":[)";
        for (int p = 0; p < 20; ++p)
            out += QByteArray(p ? "," : "") + R"({"uid":"p)" + QByteArray::number(p)
                + R"(","nick":"赞 )" + QByteArray::number(p) + "\"}";
        out += R"(],"comments":[)";
        for (int c = 0; c < 20; ++c) {
            const QByteArray cid = QByteArray::number(c);
            out += QByteArray(c ? "," : "") + R"({"_id":)" + id + cid + R"(,"uid":"a)" + cid
                + R"(","nick":"A)" + cid + R"(","comment":"回复 comment )" + cid
                + R"(","create":1700000000456,"replyCMTId":0,"replyUid":"w)" + cid
                + R"(","replyNick":"W)" + cid + R"(","photoName":"h)" + cid + ".png\"}";
        }
        out += "]}";
    }
    out += "]}}";
    return out;
}

// The heap's blocks in use.
size_t heapHeld()
{
#ifdef TOVANE_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

double elapsedMs(const std::function<void()> &work)
{
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    QCoreApplication app(argc, argv);
    // 5,000 statuses (24 MB) take a minute: only the full run reads them.
    QList<int> sizes { 100, 1000 };
    if (smoke)
        sizes = { 20, 100 };
    else if (size == BenchMark::Size::Full)
        sizes << 5000;

    std::printf("%8s %9s %10s %9s %7s %10s %9s %9s\n", "statuses", "body MB", "reader ms",
                "parse ms", "ratio", "list MB", "list x", "peak x");
    for (const int statuses : sizes) {
        const QByteArray body = makeTimeline(statuses);
        const QString text = QString::fromUtf8(body);
        // The reader must really read everything it is timed on.
        {
            TimelineReader check;
            const QList<DynamicResponseData> posts = check.read(text);
            if (posts.size() != statuses || posts.constLast().comments.size() != 20
                || posts.constLast().pictureDimensions.size() != 9) {
                std::fprintf(stderr, "bench_circle_readers: %d statuses did not read\n", statuses);
                return 1;
            }
        }

        const bool full = size == BenchMark::Size::Full;
        int rounds = statuses < 1000 ? 15 : 7;
        if (smoke)
            rounds = 2;
        else if (full)
            rounds = statuses < 5000 ? 31 : 9;
        std::vector<double> readerTimes;
        std::vector<double> parseTimes;
        for (int r = 0; r < rounds; ++r) {
            readerTimes.push_back(elapsedMs([&] {
                TimelineReader reader;
                const QList<DynamicResponseData> posts = reader.read(text);
                Q_UNUSED(posts)
            }));
            parseTimes.push_back(elapsedMs([&] {
                Json::Value root;
                JsonAccess::parse(body, &root);
            }));
        }
        const double readerMs = percentile(readerTimes, 0.5);
        const double parseMs = percentile(parseTimes, 0.5);

        // The heap the emitted list holds once the reader is done, and the
        // most the heap grew while it read (its JSON tree included).
        const size_t base = heapHeld();
        HeapSampler sampler(heapHeld);
        QList<DynamicResponseData> kept;
        {
            TimelineReader reader;
            kept = reader.read(text);
        }
        const size_t peak = sampler.stop();
        const size_t after = heapHeld();
        const double listBytes = after > base ? double(after - base) : 0.0;
        const double peakBytes = peak > base ? double(peak - base) : 0.0;
        kept.clear();

        const double ratio = readerMs / parseMs;
        const double listRatio = listBytes / body.size();
        const double peakRatio = peakBytes / body.size();
        std::printf("%8d %9.2f %10.2f %9.2f %7.2f %10.2f %9.2f %9.2f\n", statuses,
                    body.size() / 1048576.0, readerMs, parseMs, ratio, listBytes / 1048576.0,
                    listRatio, peakRatio);
        if (!smoke) {
            const QByteArray what
                = QLocale(QLocale::English).toString(statuses).toLatin1() + " statuses, ";
            BenchMark::ratio(("reader / JsonAccess::parse, " + what + "time").constData(), ratio,
                             3.0);
            BenchMark::ratio(("emitted list's heap / reply bytes, " + what).chopped(2).constData(),
                             listRatio, 8.0);
            BenchMark::figure(("peak heap growth / reply bytes, " + what).chopped(2).constData(),
                              peakRatio);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
