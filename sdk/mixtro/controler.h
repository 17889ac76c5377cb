#pragma once

#include "controlrequest.h"
#include "framepeeker.h"
#include "layout.h"
#include "mixtro.h"

#include <obs.h>
#include <util/threading.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class obscfg;

namespace ravo {
namespace mixcore {

class OutputHandler;

// The SDK's controller: the caller's streams as kertc_sources in the scene,
// their layout, the frame peeker and the stream output. One controller at a
// time owns the running stream library; the library itself starts once per
// process.
class Controler : public mixtro
{
public:
    Controler();
    ~Controler() override;

    bool init() override;
    void release() override;
    void setLog(bool enable, const char *dir) override;
    bool setParam(int kind, void *record) override;
    int startStreaming(const char *url) override;
    void stopStreaming() override;
    void add_kertc_stream(const char *id, int index) override;
    void remove_kertc_stream(const char *id) override;
    void pushAudioFrame(const char *id, const void *data, int bitsPerSample, int sampleRate,
                        int channels, int framesPerChannel, uint64_t ts) override;
    void pushVideoFrame(const char *id, int kind, int rotate, int width, int height, int yStride,
                        int uStride, int vStride, const uint8_t *y, const uint8_t *u,
                        const uint8_t *v, uint64_t ts, int reserved) override;

    // The process's stream library settings and start-up.
    static obscfg &config();
    // The source data of a stream with a reference on its source, or null.
    static RtcSource *find_source(const char *id, void *controller);

    // Read-outs of the applied settings, for tests.
    int32_t baseWidth() const { return m_baseWidth; }
    int32_t baseHeight() const { return m_baseHeight; }
    int32_t outputWidth() const { return m_outputWidth; }
    int32_t outputHeight() const { return m_outputHeight; }
    int32_t layoutType() const { return m_layoutType; }
    layout::Margins margins() const { return m_margins; }
    OutputHandler *output() const { return m_output.get(); }
    // Requests queued for the controller thread so far, and those it has
    // taken off the queue and handled: once the second reaches a reading of
    // the first, every request queued before that reading has run.
    uint64_t queuedRequests() const { return m_queuedRequests; }
    uint64_t handledRequests() const { return m_handledRequests; }

private:
    void report(int32_t code) const;
    // The wake semaphore and the controller thread, each made when missing;
    // a failure is logged and reported with its own code.
    bool startWorker();
    bool startControllerThread();
    void stopControllerThread();
    void add_source(const char *id, int index);
    void remove_source(const char *id);
    void removeEntry(StreamEntry &entry);
    void create_layout();
    void postRequest();
    void process();
    void reset_layout();
    bool reset_audio();
    bool reset_video();
    void stop_streaming();

    static void source_created(void *data, calldata_t *params);
    static void source_removed(void *data, calldata_t *params);
    static void source_activated(void *data, calldata_t *params);

    int32_t m_sampleRate = 44100;
    int32_t m_channels = 2;
    int32_t m_baseWidth = 1280;
    int32_t m_baseHeight = 720;
    int32_t m_outputWidth = 1280;
    int32_t m_outputHeight = 720;
    int32_t m_fps = 25;
    void *m_hwnd = nullptr;
    int32_t m_baseResolution = 1;
    ::error_proc m_errorProc = nullptr;
    void *m_opaque = nullptr;
    std::unique_ptr<FramePeeker> m_peeker;
    obs_audio_info m_audioInfo {};
    obs_video_info m_videoInfo {};
    std::unique_ptr<OutputHandler> m_output;
    StreamMap m_sources;
    std::mutex m_sourcesLock;
    std::mutex m_audioLock;
    std::mutex m_videoLock;
    os_sem_t *m_semaphore = nullptr;
    int32_t m_layoutType = 9;
    layout::Margins m_margins;
    std::unique_ptr<layout> m_layout;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::deque<ControlRequest> m_requests;
    std::mutex m_requestLock;
    std::atomic<uint64_t> m_queuedRequests { 0 };
    std::atomic<uint64_t> m_handledRequests { 0 };
    // This controller owns the running stream library (a successful init, not yet released).
    std::atomic<bool> m_running { false };
};

} // namespace mixcore
} // namespace ravo
