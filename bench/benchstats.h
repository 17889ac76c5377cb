#pragma once

#include <algorithm>
#include <vector>

// Percentiles of timings, for the plain timed benchmarks.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size())));
    return values[index];
}
