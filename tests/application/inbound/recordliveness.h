#pragma once

#include <QtGlobal>

#ifdef TOVANE_ASAN
// The sanitizer runtime's own query (GCC ships no header for it): whether the
// block is a live allocation of its allocator.
extern "C" int __sanitizer_get_ownership(const volatile void *p);
#endif

// Whether a record a test handed over by address is still allocated. Only the
// sanitizer's allocator can tell (a freed block stays in its quarantine, so
// the answer holds for the rest of a case); elsewhere a test skips the check.
namespace RecordLiveness {

inline bool isAvailable()
{
#ifdef TOVANE_ASAN
    return true;
#else
    return false;
#endif
}

inline bool isLive(qint64 address)
{
#ifdef TOVANE_ASAN
    return __sanitizer_get_ownership(reinterpret_cast<const void *>(quintptr(address))) != 0;
#else
    Q_UNUSED(address);
    return true;
#endif
}

} // namespace RecordLiveness
