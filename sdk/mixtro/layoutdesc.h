#pragma once

#include <stdint.h>

#include <map>
#include <string>

namespace ravo {
namespace mixcore {

// One window of a layout file.
struct LayoutWindow
{
    int32_t index = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
};

// One layout file.
struct LayoutDesc
{
    std::string title;
    std::string description;
    std::string comment;
    std::string name;
    int32_t key = -1;
    int32_t wincnt = 0;
    std::map<int32_t, LayoutWindow> windows; // by window index; the first one read stays
};

} // namespace mixcore
} // namespace ravo
