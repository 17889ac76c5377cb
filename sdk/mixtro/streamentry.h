#pragma once

#include <stdint.h>

struct RtcSource;
struct obs_scene_item;

// One RTC stream of the controller, kept by stream id.
struct StreamEntry
{
    RtcSource *sourceData = nullptr; // the kertc_source's private data; null when creation failed
    obs_scene_item *sceneItem = nullptr; // the source's item in the default scene
    int32_t index = 0; // the window the layout places the stream in
    int32_t width = 0; // size of the stream's last pushed picture
    int32_t height = 0;
};
