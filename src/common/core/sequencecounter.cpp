/*
 * Hands out process-wide numbers from one atomic counter; concurrent callers get different values.
 */
#include "core/sequencecounter.h"

#include <atomic>

namespace {

std::atomic<quint64> g_sequenceCounter { 0 };

} // namespace

quint64 SequenceCounter::next()
{
    return g_sequenceCounter.fetch_add(1, std::memory_order_relaxed);
}
