#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

struct RtcFrame;
using RtcFrameRelease = void (*)(RtcFrame *);

// The frames of one kind pushed to a source, oldest first, and the one taken
// out to be handed on. Every frame that enters leaves exactly once: released
// once handed over, given away, dropped when the queue is full, replaced while
// still unhanded, or cleared.
class RtcFrameQueue
{
public:
    static constexpr std::size_t kCapacity = 100;

    RtcFrameQueue(bool isAudio, RtcFrameRelease release);
    ~RtcFrameQueue();

    RtcFrameQueue(const RtcFrameQueue &) = delete;
    RtcFrameQueue &operator=(const RtcFrameQueue &) = delete;

    // Appends the frame; a full queue releases it at once and returns false.
    bool push(RtcFrame *frame);
    // Moves the oldest frame to current() and marks it ready; a current frame
    // that was never handed over is released first. False when empty.
    bool take();
    // Releases the current frame once it has been handed over.
    void finishCurrent();
    // Gives the current frame away: the caller releases it.
    RtcFrame *giveCurrent();
    // Releases everything queued and the current frame.
    void clear();

    RtcFrame *current() const { return m_current; }
    bool ready() const { return m_ready; }
    void clearReady() { m_ready = false; }

    bool isAudio() const { return m_isAudio; }
    std::size_t size() const;
    // Timestamp of the frame taken last.
    uint64_t lastTimestamp() const { return m_lastTimestamp.load(); }
    // Video: size of the first frame taken, then of the last one handed over.
    uint32_t width() const { return m_width.load(); }
    uint32_t height() const { return m_height.load(); }
    void setSize(uint32_t width, uint32_t height);

private:
    const bool m_isAudio;
    const RtcFrameRelease m_release;
    mutable std::mutex m_mutex;
    std::deque<RtcFrame *> m_frames;
    RtcFrame *m_current = nullptr; // used by the one thread that takes frames
    bool m_ready = false;
    std::atomic<uint64_t> m_lastTimestamp { 0 };
    std::atomic<uint32_t> m_width { 0 };
    std::atomic<uint32_t> m_height { 0 };
};
