/*
 * Builds audio and video frames from a caller's buffers and passes them to a libobs source. A
 * frame is allocated zeroed, filled by copying, then pushed, which gives up ownership: the
 * source's procedure takes it, or it is freed here. Both fill functions check their input and
 * allocate before they touch the frame, so a failure leaves the old contents in place. Separately,
 * a mutex-guarded registry maps indexes to weak source references and does not keep those sources
 * alive.
 */
#include "obsrtc.h"

#include <obs.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Clearing the pointers and sizes lets the frame be filled or freed again without a double free.
// Planes that were never set are null, which free ignores.
void releasePlanes(RtcFrame *frame)
{
    for (uint8_t *&plane : frame->data) {
        std::free(plane);
        plane = nullptr;
    }
    std::memset(frame->linesize, 0, sizeof(frame->linesize));
}

// Copies a width x height plane read at `stride` into a packed plane, turned
// clockwise by `rotate` degrees (0, 90, 180 or 270).
void copyPlane(const uint8_t *src, int stride, int width, int height, uint8_t *dst, int rotate)
{
    // For a 3 x 2 plane with rows "abc" and "def", 90 gives the rows "da", "eb", "fc", and 270
    // gives "cf", "be", "ad". The output is packed, so its row length is height for these two and
    // width otherwise.
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = src + static_cast<std::size_t>(y) * stride;
        switch (rotate) {
        case 90:
            for (int x = 0; x < width; ++x)
                dst[static_cast<std::size_t>(x) * height + (height - 1 - y)] = row[x];
            break;
        case 180: {
            // Rows are filled from the bottom up and each one from right to left, which together
            // make the half turn.
            uint8_t *out = dst + static_cast<std::size_t>(height - 1 - y) * width;
            for (int x = 0; x < width; ++x)
                out[width - 1 - x] = row[x];
            break;
        }
        case 270:
            for (int x = 0; x < width; ++x)
                dst[static_cast<std::size_t>(width - 1 - x) * height + y] = row[x];
            break;
        default:
            std::memcpy(dst + static_cast<std::size_t>(y) * width, row, width);
            break;
        }
    }
}

// Weak references to the stream sources by the index mixtro gave them.
class SourceRegistry
{
public:
    ~SourceRegistry()
    {
        for (auto &entry : m_sources)
            obs_weak_source_release(entry.second);
    }

    void set(int index, obs_source_t *source)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_sources.find(index);
        // The old reference is released even when source is null, so a null simply clears the
        // index.
        if (it != m_sources.end()) {
            obs_weak_source_release(it->second);
            m_sources.erase(it);
        }
        if (source)
            m_sources.emplace(index, obs_source_get_weak_source(source));
    }

    void remove(obs_source_t *source)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The whole map is searched, since one source may stand under several indexes. erase
        // returns the next entry, so the iterator stays valid.
        for (auto it = m_sources.begin(); it != m_sources.end();) {
            if (obs_weak_source_references_source(it->second, source)) {
                obs_weak_source_release(it->second);
                it = m_sources.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::map<int, obs_weak_source_t *> m_sources;
};

SourceRegistry &registry()
{
    // Created on first use; C++ makes this initialisation thread-safe.
    static SourceRegistry sources;
    return sources;
}

} // namespace

extern "C" OBSRTC_API RtcFrame *obs_rtc_frame_alloc(int kind)
{
    // The zeroed memory matters: releasePlanes frees all eight pointers, also in a frame that was
    // never filled.
    auto *frame = static_cast<RtcFrame *>(std::calloc(1, sizeof(RtcFrame)));
    if (frame)
        frame->kind = kind;
    return frame;
}

extern "C" OBSRTC_API bool obs_fill_rtc_audio_frame(RtcFrame *frame, int bitsPerSample,
                                                    int sampleRate, int channels,
                                                    int framesPerChannel, uint64_t timestamp,
                                                    const void *data)
{
    if (!frame || !data)
        return false;
    int format;
    switch (bitsPerSample) {
    case 8:
        format = RTC_SAMPLE_U8;
        break;
    case 16:
        format = RTC_SAMPLE_S16;
        break;
    case 32:
        format = RTC_SAMPLE_S32;
        break;
    default:
        return false;
    }
    // The frame stores channels in a uint8_t, so a count above 255 would be cut.
    if (sampleRate <= 0 || channels <= 0 || channels > UINT8_MAX || framesPerChannel <= 0)
        return false;
    // 480 frames of 2 channels at 16 bits take 480 * 2 * 2 = 1920 bytes. The limit below exists
    // because linesize is an int32_t.
    const std::size_t bytes
        = static_cast<std::size_t>(framesPerChannel) * channels * (bitsPerSample / 8);
    if (bytes > INT32_MAX)
        return false;
    auto *samples = static_cast<uint8_t *>(std::malloc(bytes));
    if (!samples)
        return false;
    std::memcpy(samples, data, bytes);

    // The old planes go after the copy, so data may even point into this frame's own samples.
    releasePlanes(frame);
    frame->data[0] = samples;
    frame->linesize[0] = static_cast<int32_t>(bytes);
    frame->format = format;
    frame->frames = framesPerChannel;
    frame->sampleRate = sampleRate;
    frame->channels = static_cast<uint8_t>(channels);
    frame->timestamp = timestamp;
    return true;
}

extern "C" OBSRTC_API bool obs_fill_rtc_video_frame(RtcFrame *frame, int /*kind*/, int rotate,
                                                    int width, int height, int yStride, int uStride,
                                                    int vStride, const uint8_t *y, const uint8_t *u,
                                                    const uint8_t *v, uint64_t timestamp)
{
    if (!frame || !y || !u || !v || width <= 0 || height <= 0)
        return false;
    // Halves rounded up, so a width of 5 gives 3 chroma columns. Written this way, it cannot
    // overflow as width + 1 could at the largest int.
    const int chromaWidth = width / 2 + width % 2;
    const int chromaHeight = height / 2 + height % 2;
    if (yStride < width || uStride < chromaWidth || vStride < chromaWidth)
        return false;
    if (rotate != 90 && rotate != 180 && rotate != 270)
        rotate = 0;
    const bool swap = rotate == 90 || rotate == 270;

    const std::size_t lumaBytes = static_cast<std::size_t>(width) * height;
    const std::size_t chromaBytes = static_cast<std::size_t>(chromaWidth) * chromaHeight;
    uint8_t *planes[3] = { static_cast<uint8_t *>(std::malloc(lumaBytes)),
                           static_cast<uint8_t *>(std::malloc(chromaBytes)),
                           static_cast<uint8_t *>(std::malloc(chromaBytes)) };
    // One failed allocation gives up all three; free ignores those that are null.
    if (!planes[0] || !planes[1] || !planes[2]) {
        for (uint8_t *plane : planes)
            std::free(plane);
        return false;
    }
    copyPlane(y, yStride, width, height, planes[0], rotate);
    copyPlane(u, uStride, chromaWidth, chromaHeight, planes[1], rotate);
    copyPlane(v, vStride, chromaWidth, chromaHeight, planes[2], rotate);

    releasePlanes(frame);
    for (int i = 0; i < 3; ++i)
        frame->data[i] = planes[i];
    // 640 x 480 turned by 90 becomes 480 x 640, with a luma row of 480 bytes and chroma rows of
    // 240, the former chroma height.
    frame->width = swap ? height : width;
    frame->height = swap ? width : height;
    frame->linesize[0] = frame->width;
    frame->linesize[1] = frame->linesize[2] = swap ? chromaHeight : chromaWidth;
    frame->timestamp = timestamp;
    return true;
}

extern "C" OBSRTC_API void obs_source_push_rtc_frame(obs_source_t *source, RtcFrame *frame)
{
    if (!frame)
        return;
    proc_handler_t *handler = source ? obs_source_get_proc_handler(source) : nullptr;
    bool delivered = false;
    if (handler) {
        // The arguments live in this stack buffer, so a push needs no heap allocation for them.
        uint8_t stack[128];
        calldata_t data;
        calldata_init_fixed(&data, stack, sizeof(stack));
        calldata_set_ptr(&data, "frame", frame);
        // False means that the source has no such procedure. After true the frame belongs to the
        // procedure and must not be touched here again.
        delivered = proc_handler_call(handler, "push_rtc_frame", &data);
    }
    if (!delivered)
        obs_rtc_frame_free(frame);
}

extern "C" OBSRTC_API void obs_rtc_frame_free(RtcFrame *frame)
{
    if (!frame)
        return;
    releasePlanes(frame);
    std::free(frame);
}

extern "C" OBSRTC_API void obs_set_kertc_source(int index, obs_source_t *source)
{
    registry().set(index, source);
}

extern "C" OBSRTC_API void obs_remove_kertc_source(obs_source_t *source)
{
    if (source)
        registry().remove(source);
}
