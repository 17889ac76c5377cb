#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

// The most a heap measure reached while an instance lived: sampled by a thread
// of its own every millisecond, and whenever sample() is called (at the point
// the work knows to be its highest). The thread rests between samples: mallinfo2
// holds the allocator's lock while it walks the free lists, and a sampler that
// never rests starves the measured work's own frees (a 50,000-member tree took
// minutes to free instead of milliseconds).
class HeapSampler
{
public:
    explicit HeapSampler(std::size_t (*measure)())
        : m_measure(measure)
        , m_peak(measure())
        , m_thread([this] {
            while (m_running.load()) {
                sample();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    { }
    ~HeapSampler() { stop(); }
    HeapSampler(const HeapSampler &) = delete;
    HeapSampler &operator=(const HeapSampler &) = delete;

    void sample()
    {
        const std::size_t now = m_measure();
        std::size_t peak = m_peak.load();
        while (now > peak && !m_peak.compare_exchange_weak(peak, now)) { }
    }

    // Ends the sampling; the peak seen.
    std::size_t stop()
    {
        if (m_thread.joinable()) {
            m_running.store(false);
            m_thread.join();
        }
        return m_peak.load();
    }

private:
    std::size_t (*m_measure)();
    std::atomic<bool> m_running { true };
    std::atomic<std::size_t> m_peak;
    std::thread m_thread;
};
