/*
 * Counts the allocations a thread makes while it has a live AllocationCounter, by hooking the
 * address sanitizer's allocator. Without TOVANE_ASAN no hook exists, the numbers stay 0 and
 * isAvailable() returns false, so ask it before relying on them.
 */
#include "allocationcounter.h"

#include <cstddef>
#include <mutex>

#ifdef TOVANE_ASAN
// Part of the sanitizer runtime's allocator interface.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void *));
#endif

namespace TestSupport {
namespace {

// Plain thread-locals of the program itself: reading them inside the hook
// allocates nothing.
thread_local quint64 t_allocations = 0;
// Shared by the counters of a thread: creating or resetting one restarts the maximum for all.
thread_local quint64 t_largest = 0;
thread_local int t_activeCounters = 0;

#ifdef TOVANE_ASAN
void onMalloc(const volatile void *, size_t size)
{
    if (t_activeCounters > 0) {
        ++t_allocations;
        if (size > t_largest)
            t_largest = size;
    }
}

void onFree(const volatile void *) { }

void installHooks()
{
    static std::once_flag once;
    // Installed once per process, as a second installation could count each allocation twice.
    std::call_once(once, [] { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); });
}
#endif

} // namespace

bool AllocationCounter::isAvailable()
{
#ifdef TOVANE_ASAN
    return true;
#else
    return false;
#endif
}

AllocationCounter::AllocationCounter()
{
#ifdef TOVANE_ASAN
    installHooks();
#endif
    ++t_activeCounters;
    m_start = t_allocations;
    t_largest = 0;
}

AllocationCounter::~AllocationCounter()
{
    --t_activeCounters;
}

quint64 AllocationCounter::count() const
{
    // The total only grows, so counters may nest: started at 40 and now at 43 gives 3.
    return t_allocations - m_start;
}

quint64 AllocationCounter::largestBytes() const
{
    return t_largest;
}

void AllocationCounter::reset()
{
    m_start = t_allocations;
    t_largest = 0;
}

} // namespace TestSupport
