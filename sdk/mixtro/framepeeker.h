#pragma once

#include <stdint.h>

#include <atomic>

struct RtcSource;

namespace ravo {
namespace mixcore {

// Turns the caller's pushed frames into RTC frames stamped on libobs's clock
// and pushes them to their stream's kertc_source.
class FramePeeker
{
public:
    // The stream's source data with a reference on its source that the
    // peeker releases after the push, or null for an unknown stream.
    using Lookup = RtcSource *(*)(const char *id, void *controller);

    virtual ~FramePeeker() = default;

    bool init();
    void setCallbacks(void *controller, Lookup lookup);
    void stop();
    bool started() const { return m_started; }

    void pushAudio(const char *id, const void *data, int bitsPerSample, int sampleRate,
                   int channels, int framesPerChannel, uint64_t ts);
    void pushVideo(const char *id, int kind, int rotate, int width, int height, int yStride,
                   int uStride, int vStride, const uint8_t *y, const uint8_t *u, const uint8_t *v,
                   uint64_t ts);

private:
    // Time elapsed on libobs's clock since init(): the frame's timestamp.
    uint64_t elapsed() const;

    std::atomic<bool> m_started { false };
    void *m_controller = nullptr;
    Lookup m_lookup = nullptr;
    uint64_t m_startTime = 0;
};

} // namespace mixcore
} // namespace ravo
