#pragma once

// The private data of one "kertc_source", shared by libobs-kertc and mixtro:
// mixtro reads the stream-library source and keeps the first timestamps of
// the frames it pushes; the source keeps the rest.

#include <stdbool.h>
#include <stdint.h>

#if defined(KERTC_BUILDING)
#define KERTC_API __attribute__((visibility("default")))
#else
#define KERTC_API
#endif

struct obs_source;
class RtcMedia;

struct RtcSource
{
    struct obs_source *source; // the stream-library source itself
    RtcMedia *media; // queues and the audio and video threads
    bool opened; // the media object runs
    void *reservedParams; // zero
    uint32_t reservedFlags; // zero
    int32_t mediaState; // 1 after a start, 5 after a stop
    uint64_t firstAudioTimestamp; // owned by mixtro's frame peeker
    uint64_t firstVideoTimestamp; // owned by mixtro's frame peeker
    int32_t displayX; // the rectangle the pictures are fitted into,
    int32_t displayY; // from the settings "display_x", "display_y",
    int32_t displayWidth; // "display_width" and "display_height"
    int32_t displayHeight;
};

extern "C" {
// Opens the media object of a kertc_source's private data; false on failure.
KERTC_API bool kertc_source_open(RtcSource *source);
// Opens the media object when needed and marks it active.
KERTC_API void kertc_source_start(RtcSource *source);
}
