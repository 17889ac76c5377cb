#pragma once

#include "windowslot.h"

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct StreamEntry;

namespace ravo {
namespace mixcore {

// The controller's streams by id, ordered byte-wise.
using StreamMap = std::map<std::string, std::unique_ptr<StreamEntry>>;

// Result codes of layout::init().
enum LayoutResult : int32_t {
    LAYOUT_OK = 0,
    LAYOUT_NO_STREAMS = 1001,
    LAYOUT_UPDATE_FAILED = 1003,
};

// One layout type's windows, placing the controller's streams in them by
// writing each window's rectangle into its stream source's settings.
class layout
{
public:
    struct Margins
    {
        int32_t left = 10;
        int32_t top = 10;
        int32_t right = 10;
        int32_t bottom = 10;
    };

    layout(int32_t canvasWidth, int32_t canvasHeight, int32_t width, int32_t height,
           const Margins &margins);
    virtual ~layout() = default;

    // Every stream in the window of its index, in stream-id order; entries
    // whose index has no window are skipped. The second map is not read.
    virtual int32_t init(const StreamMap &sources, const StreamMap &unused);
    // Layout type 1: the last stream by id in window 0.
    virtual int32_t init(const StreamMap &sources);
    // Writes the slot's rectangle into the settings of its stream's source.
    virtual int32_t reset(WindowSlot &slot);

    const std::vector<WindowSlot> &windowSlots() const { return m_slots; }

private:
    friend std::unique_ptr<layout> create_real_layout(int32_t, int32_t, int32_t, int32_t, int32_t,
                                                      const layout::Margins &);

    std::vector<WindowSlot> m_slots;
    Margins m_margins;
    int32_t m_canvasWidth;
    int32_t m_canvasHeight;
    int32_t m_width;
    int32_t m_height;
};

// A layout instance of the type, with no windows when the type has no
// description; null when memory runs out.
std::unique_ptr<layout> create_real_layout(int32_t type, int32_t canvasWidth, int32_t canvasHeight,
                                           int32_t width, int32_t height,
                                           const layout::Margins &margins);

} // namespace mixcore
} // namespace ravo
