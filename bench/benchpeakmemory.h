#pragma once

// The process's peak resident set, for benchmarks that compare the memory
// two ways of doing the same work need in one run.
#include <fstream>
#include <string>

// The peak resident set since the last reset, in KiB.
inline long peakKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// Starts the peak over from the current resident set.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
