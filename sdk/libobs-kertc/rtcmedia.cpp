/*
 * Runs one thread for audio and one for video, each taking frames from its own queue and handing
 * them to the callbacks given on opening. Pushing sorts a frame into its queue, raises that
 * queue's arrival count and wakes the threads. Audio goes out as soon as it arrives, while video
 * is paced by how far the audio timestamps have moved. Stopping joins both threads before it
 * touches the queues or the callbacks, and opening starts with such a stop.
 */
#include "rtcmedia.h"

#include "obsrtc.h"
#include "ravolog.h"

#include <obs.h>
#include <util/platform.h>
#include <util/threading.h>

#include <cstdio>
#include <system_error>

namespace {

audio_format audioFormat(int32_t code)
{
    switch (code) {
    case RTC_SAMPLE_U8:
        return AUDIO_FORMAT_U8BIT;
    case RTC_SAMPLE_S16:
        return AUDIO_FORMAT_16BIT;
    case RTC_SAMPLE_S32:
        return AUDIO_FORMAT_32BIT;
    case RTC_SAMPLE_FLOAT:
        return AUDIO_FORMAT_FLOAT;
    case RTC_SAMPLE_U8_PLANAR:
        return AUDIO_FORMAT_U8BIT_PLANAR;
    case RTC_SAMPLE_S16_PLANAR:
        return AUDIO_FORMAT_16BIT_PLANAR;
    case RTC_SAMPLE_S32_PLANAR:
        return AUDIO_FORMAT_32BIT_PLANAR;
    case RTC_SAMPLE_FLOAT_PLANAR:
        return AUDIO_FORMAT_FLOAT_PLANAR;
    default:
        return AUDIO_FORMAT_UNKNOWN;
    }
}

// Seven channels, like any count not listed, give SPEAKERS_UNKNOWN, and audioStep then keeps the
// frame from the callback.
speaker_layout speakerLayout(int channels)
{
    switch (channels) {
    case 1:
        return SPEAKERS_MONO;
    case 2:
        return SPEAKERS_STEREO;
    case 3:
        return SPEAKERS_2POINT1;
    case 4:
        return SPEAKERS_4POINT0;
    case 5:
        return SPEAKERS_4POINT1;
    case 6:
        return SPEAKERS_5POINT1;
    case 8:
        return SPEAKERS_7POINT1;
    default:
        return SPEAKERS_UNKNOWN;
    }
}

// The stream library reads one plane per channel of a planar format.
bool hasPlanes(const RtcFrame *frame, audio_format format)
{
    // The planar formats come after the interleaved ones in the libobs enum, so one comparison
    // tells them apart. Stereo float planar needs two planes, interleaved stereo only one.
    const int planes = format >= AUDIO_FORMAT_U8BIT_PLANAR ? frame->channels : 1;
    if (planes > MAX_AV_PLANES)
        return false;
    for (int i = 0; i < planes; ++i)
        if (!frame->data[i])
            return false;
    return true;
}

void setThreadName(const char *kind, const void *media)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s_%p", kind, media);
    os_set_thread_name(name);
}

} // namespace

RtcMedia::RtcMedia(RtcFrameRelease release)
    : m_release(release ? release : obs_rtc_frame_free)
    , m_video(false, m_release)
    , m_audio(true, m_release)
{ }

RtcMedia::~RtcMedia()
{
    stop();
}

bool RtcMedia::open(const RtcMediaParams &params)
{
    // Joins the threads of an earlier open, so the fields below change while no thread reads them.
    stop();
    m_params = params;
    m_baseTime = m_startTime = os_gettime_ns();
    m_nextOutput = 0;
    // Audio timestamps outlast a stop, so pacing starts from the last one and the first step
    // counts only newer audio.
    m_pacingTimestamp = m_audio.lastTimestamp();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The kill flag must be down before the threads start, or they would leave their loops at
        // once.
        m_active = m_reset = m_stopping = m_kill = false;
    }
    try {
        m_audioThread = std::thread(&RtcMedia::audioThread, this);
        m_videoThread = std::thread(&RtcMedia::videoThread, this);
    } catch (const std::system_error &) {
        blog(LOG_WARNING, "KERTC: Could not create media thread");
        // The audio thread may already run when creating the video thread fails; stop joins only
        // if this flag is set.
        m_threadsStarted = m_audioThread.joinable() || m_videoThread.joinable();
        stop();
        return false;
    }
    m_threadsStarted = true;
    return true;
}

void RtcMedia::stop()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_active) {
            m_active = false;
            m_reset = true;
            m_stopping = true;
        }
    }
    if (m_threadsStarted) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Set under the mutex the waits use, so a thread between testing its condition and
            // going to sleep cannot miss it.
            m_kill = true;
        }
        m_arrived.notify_all();
        if (m_audioThread.joinable())
            m_audioThread.join();
        if (m_videoThread.joinable())
            m_videoThread.join();
        m_threadsStarted = false;
    }
    // Only after the joins, because the threads use the current frame without holding a lock.
    m_video.clear();
    m_audio.clear();
    // A zero size lets the first video frame after reopening set the size again.
    m_video.setSize(0, 0);
    m_params = RtcMediaParams();
}

void RtcMedia::start()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_active)
        m_reset = true;
    m_active = true;
}

bool RtcMedia::killed()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_kill;
}

uint64_t RtcMedia::arrivals(const RtcFrameQueue &queue)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return &queue == &m_audio ? m_audioArrivals : m_videoArrivals;
}

void RtcMedia::waitForArrival(const RtcFrameQueue &queue, uint64_t seen)
{
    const uint64_t &count = &queue == &m_audio ? m_audioArrivals : m_videoArrivals;
    std::unique_lock<std::mutex> lock(m_mutex);
    // Comparing counts catches a frame that came before the wait began: with 5 seen and 6 counted,
    // it returns at once. A wake meant for the other queue fails the test and sleeps on.
    m_arrived.wait(lock, [&] { return m_kill || count != seen; });
}

void RtcMedia::push(RtcFrame *frame)
{
    if (!frame)
        return;
    RtcFrameQueue *queue = frame->kind == RTC_FRAME_AUDIO ? &m_audio
        : frame->kind == RTC_FRAME_VIDEO                  ? &m_video
                                                          : nullptr;
    // Copied now, because once queued the frame may be released at any moment, and the last log
    // line still needs its kind.
    const int kind = frame->kind;
    Log(RAVO_DEBUG, "kertc push frame ========== %d, %p", kind,
        static_cast<void *>(frame->data[0]));
    if (!queue) {
        m_release(frame);
        return;
    }
    const bool queued = queue->push(frame);
    // A full queue has already released the frame, so it is not counted as an arrival.
    if (queued) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            ++(queue == &m_audio ? m_audioArrivals : m_videoArrivals);
        }
        // Both threads wait on this one condition, so waking a single one could pick the wrong
        // thread.
        m_arrived.notify_all();
    }
    Log(RAVO_DEBUG, "kertc circle buffer size ========== %d, %d", kind, int(queue->size()));
}

RtcMedia::AudioStep RtcMedia::audioStep()
{
    if (!m_audio.ready() && !m_audio.take())
        return AudioStep::Idle;
    m_audio.clearReady();
    const RtcFrame *frame = m_audio.current();

    obs_source_audio audio {};
    audio.format = audioFormat(frame->format);
    audio.speakers = speakerLayout(frame->channels);
    // A frame the stream library cannot read stays current until the next take releases it.
    if (audio.format == AUDIO_FORMAT_UNKNOWN || audio.speakers == SPEAKERS_UNKNOWN
        || frame->frames <= 0 || !hasPlanes(frame, audio.format))
        return AudioStep::Held;
    for (int i = 0; i < MAX_AV_PLANES; ++i)
        audio.data[i] = frame->data[i];
    audio.frames = static_cast<uint32_t>(frame->frames);
    audio.samples_per_sec = static_cast<uint32_t>(frame->sampleRate);
    audio.timestamp = frame->timestamp;
    // The audio struct points into the frame's own planes, so the frame is released only after the
    // callback returns.
    if (m_params.audioCallback)
        m_params.audioCallback(m_params.opaque, &audio);
    m_lastAudioHandedOver = frame->timestamp;
    m_audio.finishCurrent();
    return AudioStep::HandedOver;
}

bool RtcMedia::handOverVideo()
{
    if (!m_video.ready())
        return false;
    m_video.clearReady();
    const RtcFrame *record = m_video.current();
    if (!record->data[0] || !record->data[1] || !record->data[2] || record->width <= 0
        || record->height <= 0) {
        m_video.finishCurrent(); // nothing to show: a frame that was never filled
        return false;
    }
    // The size is read before the frame is given away, since the callback may release it.
    m_video.setSize(static_cast<uint32_t>(record->width), static_cast<uint32_t>(record->height));
    RtcFrame *frame = m_video.giveCurrent();
    if (m_params.videoCallback)
        m_params.videoCallback(m_params.opaque, frame);
    else
        m_release(frame);
    return true;
}

RtcMedia::Wait RtcMedia::videoWait(uint64_t now, uint64_t nextOutput)
{
    // The first test keeps the unsigned subtraction from wrapping when the output time has passed;
    // such a time is returned as it is, without a timeout.
    if (nextOutput > now && nextOutput - now > kMaxWaitNs)
        return { now + kMaxWaitNs, true };
    return { nextOutput, false };
}

uint64_t RtcMedia::clockStep(uint64_t audioTimestamp, uint64_t pacingTimestamp)
{
    // Audio moving from 100 ms to 120 ms gives a step of 20 ms, if the limit allows it. Going
    // backwards or jumping past the limit gives 0, so a break in the timestamps does not stall the
    // video.
    if (audioTimestamp < pacingTimestamp || audioTimestamp - pacingTimestamp > kMaxClockStepNs)
        return 0;
    return audioTimestamp - pacingTimestamp;
}

void RtcMedia::audioThread()
{
    setThreadName("kmat", this);
    while (!killed()) {
        // Counted before looking, so a frame pushed after the look still wakes the wait.
        const uint64_t seen = arrivals(m_audio);
        // After a held or handed over frame the loop looks again at once; it sleeps only when the
        // queue was empty.
        if (audioStep() == AudioStep::Idle)
            waitForArrival(m_audio, seen);
    }
}

void RtcMedia::videoThread()
{
    setThreadName("kmvt", this);
    Log(RAVO_DEBUG, "kertc_media_video_thread start");
    for (;;) {
        const uint64_t now = os_gettime_ns();
        bool timeout = false;
        // The first pass starts the schedule at the current time and does not sleep.
        if (m_nextOutput == 0) {
            m_nextOutput = now;
        } else {
            const Wait wait = videoWait(now, m_nextOutput);
            timeout = wait.timeout;
            os_sleepto_ns(wait.until);
        }
        // Checked after the sleep, which is capped, so a stop waits for at most one such sleep
        // here.
        if (killed())
            break;
        // A capped wait ended before the output time, so no frame is taken, but the schedule below
        // still follows the audio.
        if (!timeout) {
            const uint64_t seen = arrivals(m_video);
            if (m_video.ready() || m_video.take()) {
                handOverVideo();
            } else {
                waitForArrival(m_video, seen);
                // Skips the schedule update, so audio that advances during the wait counts in the
                // step after the next frame.
                continue;
            }
        }
        const uint64_t audioTimestamp = m_audio.lastTimestamp();
        m_nextOutput += clockStep(audioTimestamp, m_pacingTimestamp);
        // Taken over even when the step was 0, so after a jump the next step is measured from the
        // new timestamp.
        m_pacingTimestamp = audioTimestamp;
        Log(RAVO_DEBUG, "kertc_media_video_thread one loop");
    }
    Log(RAVO_DEBUG, "kertc_media_video_thread stop");
}
