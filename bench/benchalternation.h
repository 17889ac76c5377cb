#pragma once

// Rounds that alternate the compared steps: each round runs every step once,
// in turn, so that ours and the baseline see the same state of a loaded
// machine. The median of each step's times.
#include "benchstats.h"

#include <chrono>
#include <functional>
#include <vector>

// One median per step, in milliseconds, in the order of `steps`.
inline std::vector<double> alternatingMediansMs(int rounds,
                                                const std::vector<std::function<void()>> &steps)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> times(steps.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t step = 0; step < steps.size(); ++step) {
            const Clock::time_point start = Clock::now();
            steps[step]();
            times[step].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &stepTimes : times)
        medians.push_back(percentile(stepTimes, 0.5));
    return medians;
}
