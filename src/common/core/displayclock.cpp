/*
 * Both readings consult one process-wide number: a fixed moment in milliseconds, or a marker that
 * sends them to the system clock.
 */
#include "core/displayclock.h"

#include <atomic>
#include <limits>

namespace {

// Zero and negative values are real moments, at and before the epoch, so the smallest number
// serves as the marker.
constexpr qint64 kSystemTime = std::numeric_limits<qint64>::min();
std::atomic<qint64> g_fixedMsecs { kSystemTime };

} // namespace

QDateTime DisplayClock::now()
{
    // Loaded once, so the test and the result use the same value.
    const qint64 fixed = g_fixedMsecs.load(std::memory_order_relaxed);
    return fixed == kSystemTime ? QDateTime::currentDateTime()
                                : QDateTime::fromMSecsSinceEpoch(fixed);
}

qint64 DisplayClock::nowMSecsSinceEpoch()
{
    const qint64 fixed = g_fixedMsecs.load(std::memory_order_relaxed);
    return fixed == kSystemTime ? QDateTime::currentMSecsSinceEpoch() : fixed;
}

void DisplayClock::setFixedNow(const QDateTime &moment)
{
    g_fixedMsecs.store(moment.toMSecsSinceEpoch(), std::memory_order_relaxed);
}

void DisplayClock::useSystemTime()
{
    g_fixedMsecs.store(kSystemTime, std::memory_order_relaxed);
}
