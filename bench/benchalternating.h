#pragma once

// Our side and the bare baseline timed in alternating rounds of one run, for
// the ratios BenchMark prints: a load that comes and goes on the machine falls
// on both sides alike.
#include "benchmark.h"
#include "benchstats.h"
#include "benchtiming.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

struct AlternatingTimes
{
    std::vector<double> ours; // milliseconds per round
    std::vector<double> baseline;

    double oursMedian() const { return percentile(ours, 0.5); }
    double baselineMedian() const { return percentile(baseline, 0.5); }
    // Ours over the baseline; not a number when the baseline took no time,
    // which meets no mark.
    double ratio() const
    {
        const double base = baselineMedian();
        return base > 0 ? oursMedian() / base : std::numeric_limits<double>::quiet_NaN();
    }
};

// `rounds` rounds of both sides, each side after an untimed `prepare`; the side
// that goes first changes every round.
inline AlternatingTimes alternateMs(int rounds, const std::function<void()> &prepare,
                                    const std::function<void()> &ours,
                                    const std::function<void()> &baseline)
{
    using Clock = std::chrono::steady_clock;
    AlternatingTimes times;
    const auto timed = [&prepare](const std::function<void()> &work, std::vector<double> &into) {
        prepare();
        const auto start = Clock::now();
        work();
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            timed(ours, times.ours);
            timed(baseline, times.baseline);
        } else {
            timed(baseline, times.baseline);
            timed(ours, times.ours);
        }
    }
    return times;
}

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

// A count as the figures' labels write it: 50000 -> "50,000".
inline std::string groupedCount(long long count)
{
    std::string digits = std::to_string(count < 0 ? -count : count);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(size_t(at), 1, ',');
    return count < 0 ? "-" + digits : digits;
}

// printf into a std::string, for labels with sizes in them.
inline std::string formatted(const char *format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

// The case's line in the benchmark's table, then its MARK line: with a mark
// when `mark` is above 0 (time: at or below it), a plain figure otherwise.
inline void reportTimes(const char *label, const std::string &what, const AlternatingTimes &times,
                        double mark = 0)
{
    reportRatio(label, times.oursMedian(), times.baselineMedian());
    if (mark > 0)
        BenchMark::ratio(what.c_str(), times.ratio(), mark);
    else
        BenchMark::figure(what.c_str(), times.ratio());
}
