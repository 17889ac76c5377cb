/*
 * Places streams in windows by writing rectangles into their sources' settings.
 * create_real_layout() copies the windows of a layout description into numbered slots; an init()
 * then ties stream entries to slots and calls reset(), which sends the slot's rectangle to the
 * source. Slots hold plain pointers to entries that the stream map owns, so an entry must outlive
 * its use through a slot.
 */
#include "layout.h"

#include "layouts.h"
#include "ravolog.h"
#include "rtcsource.h"
#include "streamentry.h"

#include <obs.h>

#include <new>

namespace ravo {
namespace mixcore {

layout::layout(int32_t canvasWidth, int32_t canvasHeight, int32_t width, int32_t height,
               const Margins &margins)
    : m_margins(margins)
    , m_canvasWidth(canvasWidth)
    , m_canvasHeight(canvasHeight)
    , m_width(width)
    , m_height(height)
{ }

int32_t layout::init(const StreamMap &sources, const StreamMap &)
{
    if (sources.empty()) {
        Log(RAVO_ERROR, "layout::init(2 params), invalid parameters");
        return LAYOUT_NO_STREAMS;
    }
    bool failed = false;
    for (const auto &[id, entry] : sources) {
        // Duplicate indexes are not refused: with ids "a" and "b" both at 0, both sources get the
        // rectangle of window 0, and the slot ends up holding "b".
        if (entry->index < 0 || std::size_t(entry->index) >= m_slots.size())
            continue;
        WindowSlot &slot = m_slots[std::size_t(entry->index)];
        slot.entry = entry.get();
        // The loop goes on after a failure, so one stream cannot keep the rest from being placed.
        failed |= reset(slot) != 0;
    }
    Log(RAVO_INFO, "layout::init(2 params), finished");
    return failed ? LAYOUT_UPDATE_FAILED : LAYOUT_OK;
}

int32_t layout::init(const StreamMap &sources)
{
    if (sources.empty()) {
        Log(RAVO_ERROR, "layout::init(1 param), invalid parameters");
        return LAYOUT_NO_STREAMS;
    }
    if (m_slots.empty())
        return LAYOUT_OK;
    // Byte order decides which id is last: of "10" and "9" it is "9".
    m_slots[0].entry = sources.rbegin()->second.get();
    Log(RAVO_INFO, "layout::init(1 param), finished");
    return reset(m_slots[0]);
}

int32_t layout::reset(WindowSlot &slot)
{
    obs_source_t *source
        = slot.entry && slot.entry->sourceData ? slot.entry->sourceData->source : nullptr;
    // An empty slot, or a stream without a source, is no failure.
    if (!source)
        return 0;
    if (obs_data_t *settings = obs_source_get_settings(source)) {
        obs_data_set_int(settings, "display_x", slot.left);
        obs_data_set_int(settings, "display_y", slot.top);
        obs_data_set_int(settings, "display_width", slot.width);
        obs_data_set_int(settings, "display_height", slot.height);
        // The settings object is the source's own, with a reference added, hence the release; the
        // update makes the source take up the changed values.
        obs_source_update(source, settings);
        obs_data_release(settings);
    }
    Log(RAVO_INFO, "layout::reset finished %d: x = %d, y = %d, width = %d, height = %d, s = %p",
        slot.number, slot.left, slot.top, slot.width, slot.height, static_cast<void *>(source));
    return 0;
}

std::unique_ptr<layout> create_real_layout(int32_t type, int32_t canvasWidth, int32_t canvasHeight,
                                           int32_t width, int32_t height,
                                           const layout::Margins &margins)
{
    std::unique_ptr<layout> instance(new (std::nothrow)
                                         layout(canvasWidth, canvasHeight, width, height, margins));
    const LayoutDesc *desc = instance ? layouts::find(type) : nullptr;
    // An unknown type gives a layout without slots, in which init() places nothing; running out of
    // memory gives null.
    if (!desc)
        return instance;
    Log(RAVO_INFO, "create_real_layout type %d has %d window", type, desc->wincnt);
    instance->m_slots.resize(std::size_t(desc->wincnt));
    for (int32_t i = 0; i < desc->wincnt; ++i) {
        WindowSlot &slot = instance->m_slots[std::size_t(i)];
        slot.number = i;
        // Windows are found by the index stored in the description, not by position; a slot
        // without a window of its number keeps its default rectangle.
        const auto window = desc->windows.find(i);
        if (window != desc->windows.end()) {
            slot.left = window->second.left;
            slot.top = window->second.top;
            slot.width = window->second.width;
            slot.height = window->second.height;
        }
        Log(RAVO_INFO,
            "create_real_layout %i window info : width is %d ,height is %d ,left is %d , top is  "
            "%d ",
            i, slot.width, slot.height, slot.left, slot.top);
    }
    return instance;
}

} // namespace mixcore
} // namespace ravo
