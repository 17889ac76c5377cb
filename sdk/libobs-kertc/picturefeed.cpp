/*
 * Passes frames from the threads that push them to the child's tick, in order and with their
 * ownership. Pushing and clearing only change the waiting list and a flag under the mutex; the
 * tick takes both in one step and then works without the lock. Frames are released outside the
 * lock too, so a push is not held up by freeing or output.
 */
#include "picturefeed.h"

#include "obsrtc.h"

#include <obs.h>

#include <cstdlib>
#include <utility>

namespace {

// The stream library's view of a frame's I420 planes; it copies them at once.
obs_source_frame pictureOf(const RtcFrame &record)
{
    obs_source_frame frame {};
    for (int i = 0; i < MAX_AV_PLANES; ++i) {
        frame.data[i] = record.data[i];
        // The target field is unsigned, so a negative stride would otherwise turn into a huge one.
        frame.linesize[i] = static_cast<uint32_t>(std::abs(record.linesize[i]));
    }
    frame.width = static_cast<uint32_t>(record.width);
    frame.height = static_cast<uint32_t>(record.height);
    frame.timestamp = record.timestamp;
    frame.format = VIDEO_FORMAT_I420;
    video_format_get_parameters_for_format(VIDEO_CS_DEFAULT, VIDEO_RANGE_DEFAULT, frame.format,
                                           frame.color_matrix, frame.color_range_min,
                                           frame.color_range_max);
    frame.flip = false;
    return frame;
}

} // namespace

PictureFeed::PictureFeed(RtcFrameRelease release)
    : m_release(release)
{ }

PictureFeed::~PictureFeed()
{
    for (RtcFrame *frame : m_waiting)
        m_release(frame);
}

void PictureFeed::push(RtcFrame *frame)
{
    RtcFrame *oldest = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // With ten waiting, an eleventh push drops the first, so ten remain and the newest is
        // kept.
        if (m_waiting.size() >= kMaxPerTick) {
            oldest = m_waiting.front();
            m_waiting.pop_front();
            ++m_dropped;
        }
        m_waiting.push_back(frame);
    }
    if (oldest)
        m_release(oldest);
}

void PictureFeed::clear()
{
    std::deque<RtcFrame *> unshown;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        unshown.swap(m_waiting);
        m_clearAsked = true;
    }
    for (RtcFrame *frame : unshown)
        m_release(frame);
}

void PictureFeed::tick(const Output &output)
{
    std::deque<RtcFrame *> frames;
    bool clearAsked = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        frames.swap(m_waiting);
        // Reset under the same lock as the swap, so a clear asked for during the output below
        // waits for the next tick.
        clearAsked = std::exchange(m_clearAsked, false);
    }
    // The clear goes out before the frames, because those still waiting were pushed after it and
    // must survive it.
    if (clearAsked) {
        output(nullptr);
        m_cleared = true;
    }
    for (RtcFrame *frame : frames) {
        const obs_source_frame picture = pictureOf(*frame);
        output(&picture);
        m_release(frame);
    }
}

uint64_t PictureFeed::dropped() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_dropped;
}
