#pragma once

// RTC frames for the stream library: frames that mixtro fills from the
// caller's audio samples and I420 pictures and pushes to a "kertc_source".
// One shared copy serves mixtro and libobs-kertc.

#include <stdbool.h>
#include <stdint.h>

#if defined(OBSRTC_BUILDING)
#define OBSRTC_API __attribute__((visibility("default")))
#else
#define OBSRTC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct obs_source;

enum RtcFrameKind { RTC_FRAME_AUDIO = 0, RTC_FRAME_VIDEO = 1 };

// Audio sample formats of RtcFrame::format: interleaved, then planar.
enum RtcSampleFormat {
    RTC_SAMPLE_U8 = 0,
    RTC_SAMPLE_S16 = 1,
    RTC_SAMPLE_S32 = 2,
    RTC_SAMPLE_FLOAT = 3,
    RTC_SAMPLE_U8_PLANAR = 4,
    RTC_SAMPLE_S16_PLANAR = 5,
    RTC_SAMPLE_S32_PLANAR = 6,
    RTC_SAMPLE_FLOAT_PLANAR = 7
};

// One audio or video frame. Its planes belong to the frame and are freed with
// it by obs_rtc_frame_free().
typedef struct RtcFrame
{
    uint8_t *data[8]; // planes
    int32_t linesize[8]; // bytes per row (video) or per plane (audio)
    uint64_t timestamp; // nanoseconds
    int32_t format; // audio: RtcSampleFormat
    int32_t width; // video
    int32_t height; // video
    int32_t frames; // audio: samples per channel
    int32_t sampleRate; // audio
    uint8_t channels; // audio
    int32_t kind; // RtcFrameKind
} RtcFrame;

// A zeroed frame of the given kind.
OBSRTC_API RtcFrame *obs_rtc_frame_alloc(int kind);

// Copies interleaved samples into the frame:
//   bitsPerSample: 8, 16 or 32 give the formats RTC_SAMPLE_U8, _S16, _S32
//   sampleRate in Hz, channels 1 to 255, framesPerChannel frames per channel
// Refuses null data, sizes that are not positive and other sample sizes; a
// refused frame is unchanged and the caller frees it.
OBSRTC_API bool obs_fill_rtc_audio_frame(RtcFrame *frame, int bitsPerSample, int sampleRate,
                                         int channels, int framesPerChannel, uint64_t timestamp,
                                         const void *data);

// Copies an I420 picture into the frame: `height` rows of Y and (height + 1) / 2
// rows of U and V, read at the caller's strides. `rotate` 90, 180 or 270 turns
// the picture clockwise while copying (90 and 270 swap width and height); any
// other value is 0. The frame is I420 whatever `kind` says. Refuses null
// planes, sizes that are not positive and strides shorter than their row.
OBSRTC_API bool obs_fill_rtc_video_frame(RtcFrame *frame, int kind, int rotate, int width,
                                         int height, int yStride, int uStride, int vStride,
                                         const uint8_t *y, const uint8_t *u, const uint8_t *v,
                                         uint64_t timestamp);

// Hands the frame to the source's procedure "void push_rtc_frame(ptr frame)".
// The frame always changes hands: without a source or such a procedure it is
// freed here.
OBSRTC_API void obs_source_push_rtc_frame(struct obs_source *source, RtcFrame *frame);

// Frees the frame and its planes; null is ignored.
OBSRTC_API void obs_rtc_frame_free(RtcFrame *frame);

// A registry of the stream sources by index, for diagnostics. It holds weak
// references; a null source clears the index (set) or does nothing (remove).
OBSRTC_API void obs_set_kertc_source(int index, struct obs_source *source);
OBSRTC_API void obs_remove_kertc_source(struct obs_source *source);

#ifdef __cplusplus
}
#endif
