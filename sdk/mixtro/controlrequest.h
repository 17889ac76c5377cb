#pragma once

#include <cstdint>

namespace ravo {
namespace mixcore {

// A request for the controller thread. The only kind posted: reset the layout.
struct ControlRequest
{
    enum Kind : int32_t { RESET_LAYOUT = 3 };
    int32_t kind = RESET_LAYOUT;
};

} // namespace mixcore
} // namespace ravo
