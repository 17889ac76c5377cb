/*
 * Turns the signals of a libobs stream output into status flags and reports to the host's error
 * callback. Connecting passes the object itself as signal data, so the static callbacks can cast
 * it back, update the flags and report. The connections are recorded so that disconnecting can
 * undo the same ones.
 */
#include "outputhandler.h"

#include <obs.h>

namespace ravo {
namespace mixcore {

OutputHandler::~OutputHandler() = default;

void OutputHandler::SetErrorProc(::error_proc proc, void *opaque)
{
    m_errorProc = proc;
    m_opaque = opaque;
}

// With a stream delay this is already true between "starting" and "start", because onStarting sets
// the delay flag first.
bool OutputHandler::anyActive() const
{
    return m_streamingActive || m_recordingActive || m_delayActive || m_replayBufferActive;
}

void OutputHandler::report(int32_t code, const char *text) const
{
    // Without a callback the event is dropped, not queued; null text reaches the host as an empty
    // string.
    if (m_errorProc)
        m_errorProc(m_opaque, code, text ? text : "");
}

void OutputHandler::onStart(void *data, calldata *)
{
    auto *handler = static_cast<OutputHandler *>(data);
    handler->m_streamingActive = true;
    handler->report(MIXTRO_STREAM_EVENT, kStatusStartStreaming);
}

void OutputHandler::onStop(void *data, calldata *params)
{
    auto *handler = static_cast<OutputHandler *>(data);
    const int code = int(calldata_int(params, "code"));
    const char *lastError = calldata_string(params, "last_error");
    handler->m_streamingActive = false;
    // Both flags go, since "starting" may have set the delay flag.
    handler->m_delayActive = false;
    handler->report(code, lastError);
}

void OutputHandler::onStarting(void *data, calldata *params)
{
    auto *handler = static_cast<OutputHandler *>(data);
    auto *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
    const uint32_t delay = output ? obs_output_get_active_delay(output) : 0;
    // Only delayed starts are announced here: a 20-second delay reports code 20, while zero leaves
    // the flag and host untouched. onStopping reports zero too.
    if (delay == 0)
        return;
    handler->m_delayActive = true;
    handler->report(int32_t(delay), kStatusStreamStarting);
}

void OutputHandler::onStopping(void *data, calldata *params)
{
    auto *handler = static_cast<OutputHandler *>(data);
    auto *output = static_cast<obs_output_t *>(calldata_ptr(params, "output"));
    const uint32_t delay = output ? obs_output_get_active_delay(output) : 0;
    handler->report(int32_t(delay), kStatusStreamStopping);
}

void OutputHandler::connectOutputSignals()
{
    signal_handler_t *handler = obs_output_get_signal_handler(m_streamOutput);
    const SignalConnection connections[] = { { handler, "starting", onStarting },
                                             { handler, "stopping", onStopping },
                                             { handler, "start", onStart },
                                             { handler, "stop", onStop } };
    for (const SignalConnection &connection : connections) {
        signal_handler_connect(connection.handler, connection.signal, connection.callback, this);
        m_signals.push_back(connection);
    }
}

void OutputHandler::disconnectOutputSignals()
{
    // libobs matches callback and data, so both must equal those used to connect. The stored
    // handler belongs to the output, which must still exist here.
    for (const SignalConnection &connection : m_signals)
        signal_handler_disconnect(connection.handler, connection.signal, connection.callback, this);
    m_signals.clear();
}

} // namespace mixcore
} // namespace ravo
