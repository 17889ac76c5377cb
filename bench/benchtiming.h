#pragma once

// Medians of repeated timed runs and their ratio to a baseline, for the
// plain timed benchmarks that compare an operation with a plain statement.
#include "benchstats.h"

#include <malloc.h>

#include <chrono>
#include <cstddef>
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

// The median of `rounds` timed runs of `work`, in seconds.
template<typename Work> double medianSeconds(int rounds, Work work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> seconds;
    for (int r = 0; r < rounds; ++r) {
        const Clock::time_point start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return percentile(seconds, 0.5);
}

// The bytes the heap has handed out and not taken back.
inline size_t heapInUse()
{
    return mallinfo2().uordblks;
}

inline void reportRatio(const char *what, double ours, double baseline)
{
    std::printf("%-58s %9.2f ms  baseline %9.2f ms  ratio %.2f\n", what, ours, baseline,
                baseline > 0 ? ours / baseline : 0.0);
}
