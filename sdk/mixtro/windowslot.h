#pragma once

#include <stdint.h>

struct StreamEntry;

namespace ravo {
namespace mixcore {

// A window of a layout instance and the stream placed in it.
struct WindowSlot
{
    int32_t number = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    StreamEntry *entry = nullptr;
};

} // namespace mixcore
} // namespace ravo
