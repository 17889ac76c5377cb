#pragma once

#include "rtcframequeue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

struct obs_source_frame;

// The pictures a kertc_source hands its private child, held until the child's
// next tick passes them to the stream library. libobs 29 frees a source's whole
// frame cache on a picture of another size, on a null picture and on the 31st
// picture queued, while a tick of that source reads its current frame again
// after letting go of the cache's lock: passed on from the child's own tick,
// no picture meets that read. At most kMaxPerTick wait; when the child's ticks
// lag, the oldest are dropped here and counted, far below libobs's bound of 30.
class PictureFeed
{
public:
    static constexpr std::size_t kMaxPerTick = 10;
    // Takes one picture to the child; null clears the child's pictures.
    using Output = std::function<void(const obs_source_frame *picture)>;

    explicit PictureFeed(RtcFrameRelease release);
    ~PictureFeed();

    PictureFeed(const PictureFeed &) = delete;
    PictureFeed &operator=(const PictureFeed &) = delete;

    // Any thread: the frame, a filled I420 picture, now belongs to the feed.
    void push(RtcFrame *frame);
    // Any thread: the child's pictures are cleared at its next tick; the
    // frames waiting now are released unshown.
    void clear();
    // The child's tick: the clear asked for, if any, then the waiting frames,
    // oldest first, each released once passed on.
    void tick(const Output &output);

    // True once after a tick has cleared the child's pictures.
    bool takeCleared() { return m_cleared.exchange(false); }
    uint64_t dropped() const;

private:
    const RtcFrameRelease m_release;
    mutable std::mutex m_mutex; // guards the three below
    std::deque<RtcFrame *> m_waiting;
    bool m_clearAsked = false;
    uint64_t m_dropped = 0;
    std::atomic<bool> m_cleared { false };
};
