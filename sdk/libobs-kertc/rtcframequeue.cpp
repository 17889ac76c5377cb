/*
 * Holds frames in arrival order and moves them one at a time into a current slot, from which they
 * are released or given away. The mutex covers the list and each change of the slot, while
 * releases happen after it is let go. Size and last timestamp are atomics, so other threads can
 * read them without the lock.
 */
#include "rtcframequeue.h"

#include "obsrtc.h"

RtcFrameQueue::RtcFrameQueue(bool isAudio, RtcFrameRelease release)
    : m_isAudio(isAudio)
    , m_release(release)
{ }

RtcFrameQueue::~RtcFrameQueue()
{
    clear();
}

bool RtcFrameQueue::push(RtcFrame *frame)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_frames.size() < kCapacity) {
            m_frames.push_back(frame);
            return true;
        }
    }
    m_release(frame);
    return false;
}

bool RtcFrameQueue::take()
{
    RtcFrame *unhanded = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Cleared before the empty check, so a failed take leaves nothing marked ready, though an
        // unhanded current frame stays in its slot.
        m_ready = false;
        if (m_frames.empty())
            return false;
        unhanded = m_current;
        m_current = m_frames.front();
        m_frames.pop_front();
        // Only fills in an unknown size; later changes come through setSize when a frame is handed
        // over.
        if (!m_isAudio && (m_width == 0 || m_height == 0))
            setSize(m_current->width, m_current->height);
        m_lastTimestamp = m_current->timestamp;
        m_ready = true;
    }
    if (unhanded)
        m_release(unhanded);
    return true;
}

void RtcFrameQueue::finishCurrent()
{
    RtcFrame *frame = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        frame = m_current;
        m_current = nullptr;
    }
    if (frame)
        m_release(frame);
}

RtcFrame *RtcFrameQueue::giveCurrent()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    RtcFrame *frame = m_current;
    // Emptying the slot keeps a later take or clear from releasing a frame the caller now owns.
    m_current = nullptr;
    m_ready = false;
    return frame;
}

void RtcFrameQueue::clear()
{
    std::deque<RtcFrame *> frames;
    RtcFrame *current = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        frames.swap(m_frames);
        current = m_current;
        m_current = nullptr;
        m_ready = false;
    }
    for (RtcFrame *frame : frames)
        m_release(frame);
    if (current)
        m_release(current);
}

std::size_t RtcFrameQueue::size() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_frames.size();
}

void RtcFrameQueue::setSize(uint32_t width, uint32_t height)
{
    m_width = width;
    m_height = height;
}
