/*
 * Forwards the caller's audio and video frames to the libobs source of their stream. A push asks
 * the lookup for the stream's source data, keeps the reference that came with it until the push
 * ends, fills an RTC frame and hands it over. A push does nothing until init() has run and a
 * lookup is set, and again after stop(). The caller's ts does not reach the frame: it is kept only
 * as the stream's first timestamp, and frames are stamped with the time since init().
 */
#include "framepeeker.h"

#include "obsrtc.h"
#include "ravolog.h"
#include "rtcsource.h"

#include <obs.h>
#include <util/platform.h>

namespace ravo {
namespace mixcore {

namespace {

// Holds the reference that the lookup took until the push has ended.
class SourceRef
{
public:
    explicit SourceRef(RtcSource *data)
        : m_data(data)
    { }
    ~SourceRef()
    {
        if (m_data)
            obs_source_release(m_data->source);
    }
    SourceRef(const SourceRef &) = delete;
    SourceRef &operator=(const SourceRef &) = delete;

    RtcSource *get() const { return m_data; }

private:
    RtcSource *m_data;
};

} // namespace

bool FramePeeker::init()
{
    if (m_started) {
        Log(RAVO_WARN, "init| already initialized!!!");
        return true;
    }
    // Set before m_started, so a push that sees the flag also sees the start time that elapsed()
    // subtracts.
    m_startTime = os_gettime_ns();
    m_started = true;
    return true;
}

void FramePeeker::setCallbacks(void *controller, Lookup lookup)
{
    m_controller = controller;
    m_lookup = lookup;
}

void FramePeeker::stop()
{
    m_started = false;
}

uint64_t FramePeeker::elapsed() const
{
    return os_gettime_ns() - m_startTime;
}

void FramePeeker::pushAudio(const char *id, const void *data, int bitsPerSample, int sampleRate,
                            int channels, int framesPerChannel, uint64_t ts)
{
    if (!m_started || !m_lookup)
        return;
    const SourceRef source(m_lookup(id, m_controller));
    if (!source.get())
        return;
    // Zero means that no audio frame has come yet, so a first ts of 0 is replaced by the next one.
    if (source.get()->firstAudioTimestamp == 0)
        source.get()->firstAudioTimestamp = ts;
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_AUDIO);
    if (!frame)
        return;
    if (!obs_fill_rtc_audio_frame(frame, bitsPerSample, sampleRate, channels, framesPerChannel,
                                  elapsed(), data)) {
        obs_rtc_frame_free(frame);
        return;
    }
    obs_source_push_rtc_frame(source.get()->source, frame);
}

void FramePeeker::pushVideo(const char *id, int kind, int rotate, int width, int height,
                            int yStride, int uStride, int vStride, const uint8_t *y,
                            const uint8_t *u, const uint8_t *v, uint64_t ts)
{
    if (!m_started || !m_lookup)
        return;
    const SourceRef source(m_lookup(id, m_controller));
    if (!source.get())
        return;
    RtcSource *data = source.get();
    // Also the base of the log interval below: a frame 60050 ms after the first leaves 60050 %
    // 60000 = 50, under 70, and is logged; one at 60080 ms leaves 80 and is not.
    if (data->firstVideoTimestamp == 0)
        data->firstVideoTimestamp = ts;
    RtcFrame *frame = obs_rtc_frame_alloc(RTC_FRAME_VIDEO);
    if (!frame)
        return;
    if (!obs_fill_rtc_video_frame(frame, kind, rotate, width, height, yStride, uStride, vStride, y,
                                  u, v, elapsed())) {
        obs_rtc_frame_free(frame);
        return;
    }
    // About once a minute of a millisecond caller's stream.
    if (int64_t(ts - data->firstVideoTimestamp) % 60000 < 70)
        Log(RAVO_INFO, "push frame to source : %p ,id is %s , width is %d , height is %d",
            static_cast<void *>(data->source), id, width, height);
    obs_source_push_rtc_frame(data->source, frame);
}

} // namespace mixcore
} // namespace ravo
