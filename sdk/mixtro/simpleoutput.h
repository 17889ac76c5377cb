#pragma once

#include "mixtrorecords.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

struct calldata;
struct config_data;
struct obs_encoder;
struct obs_output;
struct obs_service;
struct signal_handler;

namespace ravo {
namespace mixcore {

// Encodes libobs's picture and sound and publishes them through a service,
// reporting the output's start, stop and delay events to error_proc.
class OutputHandler
{
public:
    virtual ~OutputHandler();

    virtual bool StartStreaming(obs_service *service) = 0;
    virtual bool StartRecording() = 0;
    virtual bool StartReplayBuffer() { return false; }
    virtual void StopStreaming(bool force) = 0;
    virtual void StopRecording(bool force) = 0;
    virtual void StopReplayBuffer(bool) { }
    virtual bool StreamingActive() const = 0;
    virtual bool RecordingActive() const = 0;
    virtual bool ReplayBufferActive() const { return false; }
    virtual void ApplyEncoderSettings() = 0;
    virtual void SetErrorProc(::error_proc proc, void *opaque);

    bool anyActive() const;
    const std::string &outputType() const { return m_outputType; }
    const std::string &lastError() const { return m_lastError; }

    // The output's signal handlers; public for tests that raise the events.
    static void onStart(void *data, calldata *params);
    static void onStop(void *data, calldata *params);
    static void onStarting(void *data, calldata *params);
    static void onStopping(void *data, calldata *params);

protected:
    struct SignalConnection
    {
        signal_handler *handler;
        const char *signal;
        void (*callback)(void *, calldata *);
    };

    void report(int32_t code, const char *text) const;
    void connectOutputSignals();
    void disconnectOutputSignals();

    obs_output *m_recordOutput = nullptr;
    obs_output *m_streamOutput = nullptr;
    obs_output *m_replayOutput = nullptr;
    std::atomic<bool> m_streamingActive { false };
    std::atomic<bool> m_recordingActive { false };
    std::atomic<bool> m_delayActive { false };
    std::atomic<bool> m_replayBufferActive { false };
    ::error_proc m_errorProc = nullptr;
    void *m_opaque = nullptr;
    std::string m_outputType;
    std::string m_lastError;
    std::vector<SignalConnection> m_signals;
};

// Thrown by SimpleOutput's construction when an encoder is missing.
class OutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// x264 and AAC, to one stream output.
class SimpleOutput : public OutputHandler
{
public:
    // Reads its settings from the profile; throws OutputError without an encoder.
    explicit SimpleOutput(config_data *basicConfig);
    ~SimpleOutput() override;

    bool StartStreaming(obs_service *service) override;
    bool StartRecording() override { return false; }
    void StopStreaming(bool force) override;
    void StopRecording(bool) override { }
    bool StreamingActive() const override;
    bool RecordingActive() const override { return false; }
    void ApplyEncoderSettings() override;

    int PickAudioBitrate() const;
    const std::string &audioEncoderId() const { return m_audioEncoderId; }
    obs_output *streamOutput() const { return m_streamOutput; }

    // The output type for a service that names none: rtmp_output for rtmp and
    // rtmps, the MPEG-TS muxer for srt and rist, empty for anything else.
    static std::string outputTypeForUrl(const char *url);

private:
    void BindEncoders();
    bool createStreamOutput(const char *type);

    config_data *m_config;
    obs_service *m_service = nullptr;
    obs_encoder *m_aacStreaming = nullptr;
    obs_encoder *m_h264Streaming = nullptr;
    std::string m_audioEncoderId;
};

} // namespace mixcore
} // namespace ravo
