#pragma once

#include "outputerror.h"
#include "outputhandler.h"

#include <string>

struct config_data;
struct obs_encoder;
struct obs_output;
struct obs_service;

namespace ravo {
namespace mixcore {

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
