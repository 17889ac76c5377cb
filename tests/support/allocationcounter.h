#pragma once

#include <QtGlobal>

namespace TestSupport {

// Counts the heap allocations the current thread makes while the counter
// exists, through the sanitizer's malloc hooks. Only AddressSanitizer builds
// have the hooks: elsewhere isAvailable() is false and count() stays 0, so a
// test skips its allocation check there. Counters may nest.
class AllocationCounter
{
public:
    static bool isAvailable();

    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    // Allocations since construction or the last reset().
    quint64 count() const;
    // The largest single allocation since then; nested counters share it, so
    // an inner one's construction or reset() starts it afresh.
    quint64 largestBytes() const;
    void reset();

private:
    quint64 m_start = 0;
};

} // namespace TestSupport
