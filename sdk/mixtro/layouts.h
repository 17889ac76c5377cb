#pragma once

#include "layoutdesc.h"

#include <stdint.h>

#include <cstddef>

namespace ravo {
namespace mixcore {

// The layout descriptions of the canvas preset, read once per process from
// ./layouts/<preset> under the current directory.
class layouts
{
public:
    // A "wincnt" above this makes a file invalid.
    static const int32_t kMaxWindows = 64;
    // A layout file larger than this is skipped unread: no layout comes near it.
    static constexpr long long kMaxFileBytes = 1024 * 1024;

    // Reads the folder of preset 0 (540P), 1 (720P) or 2 (1080P); false when
    // no description at all was loaded.
    static bool init(int32_t resolution);
    // Parses one file's text; false when it is no valid layout.
    static bool parse(const char *json, LayoutDesc *desc);
    // The description of a layout type, or null.
    static const LayoutDesc *find(int32_t key);
    static std::size_t size();
};

} // namespace mixcore
} // namespace ravo
