// Cost of the endpoint getters and of lookups in the live and meeting API map,
// the things every HTTP client does when it builds a request.
#include "constants/endpointregistry.h"
#include "constants/endpointregistrytable.h"
#include "constants/liveapimap.h"
#include "core/appcontext.h"
#include "core/commonfun.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

AppContext &context()
{
    static AppContext appContext;
    CommonFun::setAppContext(&appContext);
    return appContext;
}

// Registered first, so that it makes the process's first lookup: the one that
// builds the table.
void BM_LiveApiFirstLookup(benchmark::State &state)
{
    context().setEnvironmentType(0);
    for (auto _ : state) {
        if (liveApiTableBuildCount() != 0) {
            state.SkipWithError("the table was built before; run this benchmark first");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        QString url = getLiveApiUrl(QStringLiteral("LIVE_CREATE_ROOM"));
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(url);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_LiveApiFirstLookup)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One getter, in each environment kind.
void BM_Getter(benchmark::State &state)
{
    context().setEnvironmentType(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(getUrlCenterUserSearch());
}
BENCHMARK(BM_Getter)->DenseRange(0, 3)->ArgName("kind");

// Every getter once per iteration; "per_getter" is the mean time of one call.
void BM_AllGetters(benchmark::State &state)
{
    context().setEnvironmentType(int(state.range(0)));
    for (auto _ : state) {
        for (int i = 0; i < EndpointRegistry::getterCount; ++i) {
            const EndpointRegistry::Getter &getter = EndpointRegistry::getters[i];
            if (getter.text)
                benchmark::DoNotOptimize(getter.text());
            else
                benchmark::DoNotOptimize(getter.number());
        }
    }
    state.counters["per_getter"]
        = benchmark::Counter(double(state.iterations()) * EndpointRegistry::getterCount,
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllGetters)->DenseRange(0, 3)->ArgName("kind");

void BM_LiveApiLookup(benchmark::State &state, const char *key)
{
    context().setEnvironmentType(2);
    const QString name = QString::fromLatin1(key);
    for (auto _ : state)
        benchmark::DoNotOptimize(getLiveApiUrl(name));
}
BENCHMARK_CAPTURE(BM_LiveApiLookup, hit, "MEETING_GET_SHARE_LINK");
BENCHMARK_CAPTURE(BM_LiveApiLookup, miss, "MEETING_GET_SHARE_LINK_");

} // namespace
