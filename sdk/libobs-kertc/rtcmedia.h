#pragma once

#include "rtcframequeue.h"
#include "rtcmediaparams.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The media object of one kertc_source: the pushed frames in two queues, an
// audio thread that hands audio over as it comes, and a video thread that
// paces the pictures by the progress of the audio timestamps.
class RtcMedia
{
public:
    static constexpr uint64_t kMaxWaitNs = 200000000ull; // 200 ms
    static constexpr uint64_t kMaxClockStepNs = 3000000000ull; // 3 s

    explicit RtcMedia(RtcFrameRelease release = nullptr);
    ~RtcMedia();

    RtcMedia(const RtcMedia &) = delete;
    RtcMedia &operator=(const RtcMedia &) = delete;

    // Starts the two threads; false (and nothing running) on failure.
    bool open(const RtcMediaParams &params);
    // Ends the threads and releases every frame still held.
    void stop();
    // Marks the media active; a second start also asks for a reset.
    void start();
    bool isOpen() const { return m_threadsStarted; }

    // Routes a pushed frame by its kind; frames of any other kind are released.
    void push(RtcFrame *frame);

    // One pass of the audio thread.
    enum class AudioStep { Idle, HandedOver, Held };
    AudioStep audioStep();
    // Gives the ready video frame to the video callback; false when none is ready.
    bool handOverVideo();

    RtcFrameQueue &videoQueue() { return m_video; }
    RtcFrameQueue &audioQueue() { return m_audio; }

    // The video thread's wait before a cycle: until the next output time, but
    // never more than kMaxWaitNs at once (a timeout, which hands nothing over).
    struct Wait
    {
        uint64_t until;
        bool timeout;
    };
    static Wait videoWait(uint64_t now, uint64_t nextOutput);
    // How far the video clock moves: the audio's progress, or 0 when the audio
    // went back or jumped by more than kMaxClockStepNs.
    static uint64_t clockStep(uint64_t audioTimestamp, uint64_t pacingTimestamp);

private:
    void audioThread();
    void videoThread();
    bool killed();
    // How many frames of a queue were pushed so far, and the wait of an idle
    // thread until the count passes `seen` or the threads are to end.
    uint64_t arrivals(const RtcFrameQueue &queue);
    void waitForArrival(const RtcFrameQueue &queue, uint64_t seen);

    const RtcFrameRelease m_release;
    RtcMediaParams m_params;
    RtcFrameQueue m_video;
    RtcFrameQueue m_audio;

    std::mutex m_mutex; // guards the four flags and the arrival counts
    bool m_active = false;
    bool m_reset = false;
    bool m_stopping = false;
    bool m_kill = false;
    uint64_t m_videoArrivals = 0;
    uint64_t m_audioArrivals = 0;
    std::condition_variable m_arrived; // a frame was pushed, or kill was set

    std::thread m_audioThread;
    std::thread m_videoThread;
    bool m_threadsStarted = false;

    uint64_t m_baseTime = 0;
    uint64_t m_startTime = 0;
    uint64_t m_nextOutput = 0; // video thread only; 0 = not yet set
    uint64_t m_pacingTimestamp = 0; // video thread only
    std::atomic<uint64_t> m_lastAudioHandedOver { 0 };
};
