#pragma once

// What crosses mixtro's exported boundary besides the controller itself: the
// canvas presets, the records that setParam() takes, and the status and error
// callback with its codes and texts. Callers compile against this header;
// pointers are 64-bit, so the records have no fixed byte offsets.

#include <stdint.h>

// The canvas presets that ConfigParam::baseResolution and
// ConfigParam::outputResolution index.
struct ResolutionPreset
{
    int32_t width;
    int32_t height;
    int32_t fps;
};

static const int kResolutionPresetCount = 3;
static const ResolutionPreset kResolutionPresets[kResolutionPresetCount] = {
    { 960, 540, 25 }, // 0: 540P
    { 1280, 720, 25 }, // 1: 720P
    { 1920, 1080, 25 }, // 2: 1080P
};

// The caller's status and error callback: called with the caller's `opaque`
// on the thread where the condition arises.
typedef void (*error_proc)(void *opaque, int32_t code, const char *text);

// The kinds of record that setParam() takes.
enum ParamKind : int32_t {
    PARAM_CONFIG = 0, // ConfigParam
    PARAM_LAYOUT = 1, // LayoutParam
    PARAM_STREAM_LIST = 2, // StreamListParam
    PARAM_STREAMING = 3, // StreamingParam
};

struct ConfigParam
{
    int32_t sampleRate;
    int32_t channels; // 2: stereo, anything else: mono
    void *hwnd; // kept, not used
    int32_t baseResolution; // index into kResolutionPresets: the composed canvas
    int32_t outputResolution; // index into kResolutionPresets: the encoded picture
};

struct LayoutParam
{
    int32_t marginLeft;
    int32_t marginRight;
    int32_t marginTop;
    int32_t marginBottom;
    int32_t layoutType; // 1 to 14
};

// Announces a new list of streams; its content is not read.
struct StreamListParam
{
    int32_t reserved;
};

struct StreamingParam
{
    void *opaque;
    ::error_proc error_proc; // null silences the callback
};

// Codes that reach error_proc. 110 is not used.
enum MixtroCode : int32_t {
    MIXTRO_STREAM_EVENT = 0, // output events: "start streaming"
    MIXTRO_ALREADY_INITIALIZED = 101,
    MIXTRO_LAYOUT_INIT_FAILED = 102,
    MIXTRO_SEMAPHORE_FAILED = 103,
    MIXTRO_THREAD_FAILED = 104,
    MIXTRO_LIBOBS_INIT_FAILED = 105,
    MIXTRO_RESET_AUDIO_FAILED = 106,
    MIXTRO_RESET_VIDEO_FAILED = 107,
    MIXTRO_PEEKER_INIT_FAILED = 108,
    MIXTRO_INVALID_URL = 109,
    MIXTRO_STREAM_ACTIVE = 111,
    MIXTRO_STREAM_RECHECK_FAILED = 112,
    MIXTRO_PUBLISH_FAILED = 113,
    MIXTRO_ADD_STREAM_FAILED = 114,
    MIXTRO_REMOVE_STREAM_FAILED = 115,
    MIXTRO_CREATE_LAYOUT_FAILED = 116,
};

// Texts of the output's status events; a stop reports the stream library's
// stop code with its last error text instead.
static const char kStatusStartStreaming[] = "start streaming"; // code 0
static const char kStatusStreamStarting[] = "stream starting"; // code: the delay in seconds
static const char kStatusStreamStopping[] = "stream stopping"; // code: the delay in seconds

// The text that goes with an error code, or null for other codes.
inline const char *mixtroCodeText(int32_t code)
{
    switch (code) {
    case MIXTRO_ALREADY_INITIALIZED:
        return "The module has been initialized!";
    case MIXTRO_LAYOUT_INIT_FAILED:
        return "Layout from file initialized failed!";
    case MIXTRO_SEMAPHORE_FAILED:
        return "semphore initialized failed, system error!";
    case MIXTRO_THREAD_FAILED:
        return "create thread failed, system error!";
    case MIXTRO_LIBOBS_INIT_FAILED:
        return "libobs initialized failed!";
    case MIXTRO_RESET_AUDIO_FAILED:
        return "libobs initialized failed when we reset audio!";
    case MIXTRO_RESET_VIDEO_FAILED:
        return "libobs initialized failed when we reset video!";
    case MIXTRO_PEEKER_INIT_FAILED:
        return "frame peeker initialized failed!";
    case MIXTRO_INVALID_URL:
        return "invalid url for rtmp publishing.";
    case MIXTRO_STREAM_ACTIVE:
        return "the stream state is inactive!";
    case MIXTRO_STREAM_RECHECK_FAILED:
        return "active or reconnect the stream failed!";
    case MIXTRO_PUBLISH_FAILED:
        return "rtmp publish failed!";
    case MIXTRO_ADD_STREAM_FAILED:
        return "add kertc stream failed, maybe the paramer is invalid.";
    case MIXTRO_REMOVE_STREAM_FAILED:
        return "remove kertc stream failed, maybe the paramer is invalid.";
    case MIXTRO_CREATE_LAYOUT_FAILED:
        return "create layout failed.";
    default:
        return nullptr;
    }
}
