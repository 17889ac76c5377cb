// Cost of building one monitor upload from records with the shared separators,
// and of the level-name lookup every log line makes.
#include "constants/sharedconstants.h"

#include <benchmark/benchmark.h>

#include <QStringList>

static void BM_LevelName(benchmark::State &state)
{
    int level = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(logLevelName(level));
        level = (level + 1) % 8;
    }
}
BENCHMARK(BM_LevelName);

static void BM_JoinUpload(benchmark::State &state)
{
    const QStringList fields{"lumex-favorite-20001", "1700000000000", "u123",
                             QStringList{"a", "b"}.join(LIST_SEPARATOR), "message"};
    const int records = int(state.range(0));
    for (auto _ : state) {
        QStringList lines;
        lines.reserve(records);
        for (int i = 0; i < records; ++i)
            lines << fields.join(FIELD_SEPARATOR);
        benchmark::DoNotOptimize(lines.join(RECORD_SEPARATOR));
    }
}
BENCHMARK(BM_JoinUpload)->Arg(1)->Arg(50);
