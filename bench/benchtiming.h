#pragma once

// Medians of repeated timed runs and their ratio to a baseline, for the
// plain timed benchmarks that compare an operation with a plain statement.
#include "benchstats.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// The median of `rounds` runs of `measured`, each after an untimed `prepare`.
inline double medianMs(int rounds, const std::function<void()> &prepare,
                       const std::function<void()> &measured)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = Clock::now();
        measured();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return percentile(times, 0.5);
}

inline void reportRatio(const char *what, double ours, double baseline)
{
    std::printf("%-58s %9.2f ms  baseline %9.2f ms  ratio %.2f\n", what, ours, baseline,
                baseline > 0 ? ours / baseline : 0.0);
}
