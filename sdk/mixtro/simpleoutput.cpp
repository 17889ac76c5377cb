/*
 * Streams libobs's picture and sound through one libobs output, with bitrates, delay and
 * reconnection set up from the profile. The constructor creates both encoders, so a constructed
 * object has them ready. StartStreaming binds them when nothing is active, takes the output type
 * from the service or else from its URL, builds an output if the type differs from the last one,
 * then passes on encoders, service and settings before it starts. Building an output can also
 * replace the audio encoder, so it has to come before the encoders are attached.
 */
#include "simpleoutput.h"

#include "ravolog.h"

#include <obs.h>
#include <util/config-file.h>

#include <cstring>
#include <sstream>

namespace ravo {
namespace mixcore {

namespace {

const char kSimpleOutput[] = "SimpleOutput";
const char kOutput[] = "Output";

// Compares whole entries of a list split at ';', so "aac" is found in "opus;aac" but not in
// "aac_x". A null list has no codecs.
bool hasCodec(const char *codecs, const char *wanted)
{
    std::istringstream list(codecs ? codecs : "");
    std::string codec;
    while (std::getline(list, codec, ';'))
        if (codec == wanted)
            return true;
    return false;
}

// libobs makes a placeholder for an unknown encoder id, so ask first.
obs_encoder_t *createEncoder(const char *id, const char *name, bool video)
{
    if (!obs_get_encoder_codec(id))
        return nullptr;
    return video ? obs_video_encoder_create(id, name, nullptr, nullptr)
                 : obs_audio_encoder_create(id, name, nullptr, 0, nullptr);
}

std::string firstCodec(const char *codecs)
{
    const std::string list(codecs ? codecs : "");
    // Without a ';' find gives npos and substr returns the whole list: "opus;flac" and "opus" both
    // yield "opus".
    return list.substr(0, list.find(';'));
}

} // namespace

SimpleOutput::SimpleOutput(config_data *basicConfig)
    : m_config(basicConfig)
{
    m_h264Streaming = createEncoder("obs_x264", "simple_h264_stream", true);
    if (!m_h264Streaming)
        throw OutputError("Failed to create h264 streaming encoder (simple output)");

    // libfdk's AAC when libobs has it, else FFmpeg's.
    for (const char *id : { "libfdk_aac", "ffmpeg_aac" }) {
        // Set before the attempt, so after the break it names the encoder that was created.
        m_audioEncoderId = id;
        m_aacStreaming = createEncoder(id, "simple_aac", false);
        if (m_aacStreaming)
            break;
        Log(RAVO_ERROR, "Create aac encoder which id = %s failed", id);
    }
    if (!m_aacStreaming) {
        // The destructor does not run for an object whose constructor throws, so the video encoder
        // has to be released here.
        obs_encoder_release(m_h264Streaming);
        m_h264Streaming = nullptr;
        throw OutputError("Failed to create aac streaming encoder (simple output)");
    }
}

SimpleOutput::~SimpleOutput()
{
    // The signals are dropped while the output still exists, and the output goes before the
    // encoders it uses. The libobs release functions accept null, so a stream that was never
    // started needs no check.
    disconnectOutputSignals();
    obs_output_release(m_streamOutput);
    obs_encoder_release(m_aacStreaming);
    obs_encoder_release(m_h264Streaming);
}

std::string SimpleOutput::outputTypeForUrl(const char *url)
{
    if (!url || std::strncmp(url, "rtmp", 4) == 0)
        return "rtmp_output";
    if (std::strncmp(url, "srt://", 6) == 0 || std::strncmp(url, "rist://", 7) == 0)
        return "ffmpeg_mpegts_muxer";
    return std::string();
}

int SimpleOutput::PickAudioBitrate() const
{
    // No table of encoder bitrates to snap "ABitrate" to: the default stands.
    return 192;
}

void SimpleOutput::ApplyEncoderSettings()
{
    const int videoBitrate = int(config_get_uint(m_config, kSimpleOutput, "VBitrate"));
    const int audioBitrate = PickAudioBitrate();
    const bool advanced = config_get_bool(m_config, kSimpleOutput, "UseAdvanced");
    const bool enforce = config_get_bool(m_config, kSimpleOutput, "EnforceBitrate");

    obs_data_t *video = obs_data_create();
    obs_data_t *audio = obs_data_create();
    obs_data_set_string(video, "rate_control", "CBR");
    obs_data_set_int(video, "bitrate", videoBitrate);
    if (advanced) {
        const char *preset = config_get_string(m_config, kSimpleOutput, "Preset");
        const char *options = config_get_string(m_config, kSimpleOutput, "x264Settings");
        obs_data_set_string(video, "preset", preset ? preset : "");
        obs_data_set_string(video, "x264opts", options ? options : "");
    }
    obs_data_set_string(audio, "rate_control", "CBR");
    obs_data_set_int(audio, "bitrate", audioBitrate);

    // The service may change the values set above, for example by capping the bitrate, so it has
    // to see them first. It is null until the first StartStreaming, and this method can be called
    // before that.
    if (m_service)
        obs_service_apply_encoder_settings(m_service, video, audio);
    // Puts the profile's bitrates back over the service's. With "VBitrate" 6000 and a service cap
    // of 4500, the encoder gets 6000 here, but 4500 when "UseAdvanced" is off or "EnforceBitrate"
    // is on.
    if (advanced && !enforce) {
        obs_data_set_int(video, "bitrate", videoBitrate);
        obs_data_set_int(audio, "bitrate", audioBitrate);
    }

    // For a picture in another format, libobs is asked to convert to NV12 for this encoder.
    const video_format format = video_output_get_format(obs_get_video());
    if (format != VIDEO_FORMAT_NV12 && format != VIDEO_FORMAT_I420)
        obs_encoder_set_preferred_video_format(m_h264Streaming, VIDEO_FORMAT_NV12);

    obs_encoder_update(m_h264Streaming, video);
    obs_encoder_update(m_aacStreaming, audio);
    obs_data_release(video);
    obs_data_release(audio);
}

void SimpleOutput::BindEncoders()
{
    ApplyEncoderSettings();
    obs_encoder_set_video(m_h264Streaming, obs_get_video());
    obs_encoder_set_audio(m_aacStreaming, obs_get_audio());
}

bool SimpleOutput::createStreamOutput(const char *type)
{
    // Must come before the old output is released below, as its signal handler goes with it.
    disconnectOutputSignals();
    obs_output_t *output = obs_output_create(type, "simple_stream", nullptr, nullptr);
    if (!output) {
        Log(RAVO_WARN, "Creation of stream output type %s failed!", type);
        return false;
    }
    obs_output_release(m_streamOutput);
    m_streamOutput = output;
    connectOutputSignals();

    // Outputs without this flag do not take libobs encoders, so there is no codec to match.
    if (obs_get_output_flags(type) & OBS_OUTPUT_ENCODED) {
        const char *codecs = obs_output_get_supported_audio_codecs(output);
        if (!codecs) {
            Log(RAVO_WARN, "Failed to load audio codec");
            return false;
        }
        if (!hasCodec(codecs, "aac")) {
            // The output cannot carry AAC: an encoder of the codec it takes first.
            const std::string wanted = firstCodec(codecs);
            const char *id = nullptr;
            const char *found = nullptr;
            // The first registered encoder with the wanted codec wins. The match is kept in found
            // because the enumeration overwrites id on each call.
            for (size_t i = 0; !found && obs_enum_encoder_types(i, &id); ++i) {
                const char *codec = obs_get_encoder_codec(id);
                if (codec && wanted == codec)
                    found = id;
            }
            obs_encoder_t *encoder = found
                ? obs_audio_encoder_create(found, "alt_audio_enc", nullptr, 0, nullptr)
                : nullptr;
            if (!encoder)
                return false;
            // The member takes over the new encoder's reference, so the destructor releases it as
            // it would the first one.
            obs_encoder_release(m_aacStreaming);
            m_aacStreaming = encoder;
            // StartStreaming binds the encoders before it calls this method, so the new encoder
            // has missed that step and gets its bitrate and sound here.
            obs_data_t *settings = obs_data_create();
            obs_data_set_int(settings, "bitrate", PickAudioBitrate());
            obs_encoder_update(encoder, settings);
            obs_data_release(settings);
            obs_encoder_set_audio(encoder, obs_get_audio());
        }
    }
    m_outputType = type;
    return true;
}

bool SimpleOutput::StartStreaming(obs_service *service)
{
    m_service = service;
    // libobs does not let an active encoder switch its video or audio source, so the binding waits
    // until nothing is running.
    if (!anyActive())
        BindEncoders();

    std::string type;
    if (const char *named = obs_service_get_output_type(service)) {
        type = named;
    } else {
        Log(RAVO_WARN, "The service names no output type");
        const char *url = obs_service_get_url(service);
        Log(RAVO_WARN, "========service url is %s ====== ", url ? url : "");
        type = outputTypeForUrl(url);
        if (type.empty()) {
            Log(RAVO_WARN, "No stream output for the address");
            return false;
        }
    }
    // A repeated start with the same type, such as "rtmp_output" twice, skips the creation and
    // reuses the output with its signals.
    if (type != m_outputType && !createStreamOutput(type.c_str()))
        return false;

    // Set on each start, because a reused output may get another service or another audio encoder.
    obs_output_set_video_encoder(m_streamOutput, m_h264Streaming);
    obs_output_set_audio_encoder(m_streamOutput, m_aacStreaming, 0);
    obs_output_set_service(m_streamOutput, service);

    obs_data_t *settings = obs_data_create();
    const char *bindIp = config_get_string(m_config, kOutput, "BindIP");
    obs_data_set_string(settings, "bind_ip", bindIp ? bindIp : "default");
    obs_data_set_bool(settings, "new_socket_loop_enabled",
                      config_get_bool(m_config, kOutput, "NewSocketLoopEnable"));
    obs_data_set_bool(settings, "low_latency_mode_enabled",
                      config_get_bool(m_config, kOutput, "LowLatencyEnable"));
    obs_data_set_bool(settings, "dyn_bitrate",
                      config_get_bool(m_config, kOutput, "DynamicBitrate"));
    obs_output_update(m_streamOutput, settings);
    obs_data_release(settings);

    const bool delay = config_get_bool(m_config, kOutput, "DelayEnable");
    const bool preserve = config_get_bool(m_config, kOutput, "DelayPreserve");
    // The call is made even with the delay off: 0 seconds clears a delay that an earlier start
    // left on a reused output.
    obs_output_set_delay(m_streamOutput,
                         delay ? uint32_t(config_get_uint(m_config, kOutput, "DelaySec")) : 0,
                         preserve ? OBS_OUTPUT_DELAY_PRESERVE : 0);

    const bool reconnect = config_get_bool(m_config, kOutput, "Reconnect");
    // Zero retries switches reconnecting off, again overriding what a reused output had before.
    obs_output_set_reconnect_settings(
        m_streamOutput, reconnect ? int(config_get_uint(m_config, kOutput, "MaxRetries")) : 0,
        int(config_get_uint(m_config, kOutput, "RetryDelay")));

    // True means that the start is under way; whether the connection succeeds is reported later
    // through the output's signals.
    if (obs_output_start(m_streamOutput))
        return true;

    const char *error = obs_output_get_last_error(m_streamOutput);
    m_lastError = error ? error : "";
    Log(RAVO_WARN, "Stream output type '%s' failed to start!%s%s", m_outputType.c_str(),
        m_lastError.empty() ? "" : "  Last Error: ", m_lastError.c_str());
    return false;
}

void SimpleOutput::StopStreaming(bool force)
{
    if (!m_streamOutput)
        return;
    // A forced stop ends at once, while the normal one lets libobs finish sending what is due,
    // including delayed data.
    if (force)
        obs_output_force_stop(m_streamOutput);
    else
        obs_output_stop(m_streamOutput);
}

bool SimpleOutput::StreamingActive() const
{
    // Asks libobs itself and not m_streamingActive; libobs also counts an output that is
    // reconnecting as active.
    return m_streamOutput && obs_output_active(m_streamOutput);
}

} // namespace mixcore
} // namespace ravo
