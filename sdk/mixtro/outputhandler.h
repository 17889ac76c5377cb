/*
 * Gives the mixer's outputs one interface: subclasses start and stop streams, recordings and
 * replay buffers, while this base holds the libobs outputs, the activity flags, the last error and
 * the error callback. Events come in through static functions, because a signal callback is a
 * plain function pointer with a void pointer beside it. Connected signals are kept as records, so
 * that a subclass can drop them before it releases an output.
 */
#pragma once

#include "mixtrorecords.h"

#include <atomic>
#include <string>
#include <vector>

struct calldata;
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
    // A subclass without a replay buffer can keep the defaults: the start is refused and the stop
    // does nothing.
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
        // Kept as a pointer, not a copy, so the name must outlive the record, as a string literal
        // does.
        const char *signal;
        void (*callback)(void *, calldata *);
    };

    void report(int32_t code, const char *text) const;
    void connectOutputSignals();
    void disconnectOutputSignals();

    obs_output *m_recordOutput = nullptr;
    obs_output *m_streamOutput = nullptr;
    obs_output *m_replayOutput = nullptr;
    // The flags are atomic, so one thread can set them while another reads them without a lock.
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

} // namespace mixcore
} // namespace ravo
