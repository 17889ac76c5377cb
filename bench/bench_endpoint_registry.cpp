// Cost of the endpoint getters and of lookups in the live and meeting API map,
// the things every HTTP client does when it builds a request, against the
// same values looked up in plain QHashes, in alternating rounds; and the
// process's first live-API lookup, which builds the map. No argument: 5 rounds
// of 2,000 passes over every getter and 1,000,000 map lookups; --full: five
// times as many; --smoke: a brief run.
#include "benchalternating.h"
#include "benchmark.h"
#include "constants/endpointregistry.h"
#include "constants/endpointregistrytable.h"
#include "constants/liveapimap.h"
#include "core/appcontext.h"
#include "core/commonfun.h"

#include <QHash>
#include <QVector>

#include <chrono>
#include <cstdio>

namespace {

// Keeps the compiler from dropping work whose result nobody reads.
volatile long long g_sink = 0;

constexpr int kKinds = 4;

} // namespace

int main(int argc, char *argv[])
{
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const int scale = size == BenchMark::Size::Smoke ? 1
        : size == BenchMark::Size::Full              ? 500
                                                     : 100;
    const int rounds = 5;
    const int passes = 20 * scale;
    const int lookups = 10000 * scale;

    AppContext context;
    CommonFun::setAppContext(&context);

    // The first lookup of the process builds the map: timed once, before anything else.
    context.setEnvironmentType(0);
    if (liveApiTableBuildCount() != 0) {
        std::fprintf(stderr, "bench_endpoint_registry: the map was built before\n");
        return 1;
    }
    const auto firstStart = std::chrono::steady_clock::now();
    const QString firstUrl = getLiveApiUrl(QStringLiteral("LIVE_CREATE_ROOM"));
    const double firstMicros
        = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - firstStart)
              .count();
    std::printf("first live-API lookup (builds the map of %d rows): %.1f us\n",
                EndpointRegistry::liveApiRowCount, firstMicros);

    // The baseline: every getter's value per kind in a QHash keyed by its index.
    QVector<QHash<int, QString>> texts(kKinds);
    QVector<QHash<int, qint64>> numbers(kKinds);
    for (int kind = 0; kind < kKinds; ++kind) {
        context.setEnvironmentType(kind);
        for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
            const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
            if (getter.text)
                texts[kind].insert(i, getter.text());
            else
                numbers[kind].insert(i, getter.number());
        }
    }
    const auto allGetters = [&] {
        for (int pass = 0; pass < passes; ++pass) {
            for (int kind = 0; kind < kKinds; ++kind) {
                context.setEnvironmentType(kind);
                for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
                    const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
                    g_sink = g_sink + (getter.text ? getter.text().size() : getter.number());
                }
            }
        }
    };
    const auto allFromHash = [&] {
        for (int pass = 0; pass < passes; ++pass) {
            for (int kind = 0; kind < kKinds; ++kind) {
                for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
                    const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
                    g_sink = g_sink
                        + (getter.text ? texts[kind].value(i).size() : numbers[kind].value(i));
                }
            }
        }
    };
    const int calls = passes * kKinds * EndpointRegistry::getterCount;
    const AlternatingTimes getters = alternateMs(
        rounds, [] {}, allGetters, allFromHash);
    reportTimes(
        formatted("every getter in 4 kinds, %s calls", groupedCount(calls).c_str()).c_str(),
        formatted("endpoint getters / QHash lookup, %s calls, time", groupedCount(calls).c_str()),
        getters);
    std::printf("per getter: %.1f ns\n", getters.oursMedian() * 1e6 / calls);

    // Live and meeting API lookups, a hit and a miss, in kind 2.
    context.setEnvironmentType(2);
    QHash<QString, QString> liveUrls;
    for (int i = 0; i < EndpointRegistry::liveApiRowCount; ++i) {
        const EndpointRegistry::LiveApiRow &row = EndpointRegistry::liveApiRows[i];
        liveUrls.insert(QString::fromLatin1(row.key), QString::fromLatin1(row.urls[2]));
    }
    for (const char *key : { "MEETING_GET_SHARE_LINK", "MEETING_GET_SHARE_LINK_" }) {
        const QString name = QString::fromLatin1(key);
        if (getLiveApiUrl(name) != liveUrls.value(name)) {
            std::fprintf(stderr, "bench_endpoint_registry: %s differs\n", key);
            return 1;
        }
        const AlternatingTimes live = alternateMs(
            rounds, [] {},
            [&] {
                for (int i = 0; i < lookups; ++i)
                    g_sink = g_sink + getLiveApiUrl(name).size();
            },
            [&] {
                for (int i = 0; i < lookups; ++i)
                    g_sink = g_sink + liveUrls.value(name).size();
            });
        const char *outcome = name.endsWith(QLatin1Char('_')) ? "miss" : "hit";
        reportTimes(
            formatted("getLiveApiUrl, a %s, %s lookups", outcome, groupedCount(lookups).c_str())
                .c_str(),
            formatted("getLiveApiUrl / QHash lookup, a %s, %s lookups, time", outcome,
                      groupedCount(lookups).c_str()),
            live);
    }
    CommonFun::setAppContext(nullptr);
    return firstUrl.isEmpty() ? 1 : 0;
}
