#pragma once

// Ours and a baseline timed in alternating rounds, so that a busy spell of the machine weighs on
// both, and the medians of their rounds.
#include "benchstats.h"

#include <chrono>
#include <vector>

struct AlternatingMedians
{
    double ours = 0; // milliseconds
    double baseline = 0;

    // Not finite when the baseline took no measurable time: such a ratio meets no mark.
    double ratio() const { return ours / baseline; }
};

// `rounds` rounds of an untimed `prepare`, a timed `ours`, again `prepare` and a timed `baseline`.
template<typename Prepare, typename Ours, typename Baseline>
AlternatingMedians alternatingMedians(int rounds, Prepare &&prepare, Ours &&ours,
                                      Baseline &&baseline)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto &&work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> oursMs;
    std::vector<double> baselineMs;
    for (int round = 0; round < rounds; ++round) {
        prepare();
        oursMs.push_back(timed(ours));
        prepare();
        baselineMs.push_back(timed(baseline));
    }
    return { percentile(oursMs, 0.5), percentile(baselineMs, 0.5) };
}
