/*
 * Turns the caller's streams into libobs sources in the default scene, passes pushed audio and
 * video to the frame peeker, arranges the sources with a layout and publishes the result through
 * one output. Settings arrive through setParam and are mostly just stored; init applies them when
 * it first starts libobs, and a later init in the same process only takes the running library
 * over. Layout work is queued by postRequest and done on the controller's own thread, which sleeps
 * on a semaphore. The stream map is shared between the calling threads, that thread and the
 * find_source callback, so m_sourcesLock guards it.
 */
#include "controler.h"

#include "layouts.h"
#include "obscfg.h"
#include "obsrtc.h"
#include "ravolog.h"
#include "rtcsource.h"
#include "simpleoutput.h"
#include "streamentry.h"

#include <util/platform.h>
#include <util/profiler.h>

#include <new>

namespace ravo {
namespace mixcore {

namespace {

// Process-wide: the stream library was started by a successful init.
std::atomic<bool> s_initialized { false };
// The controller that owns the running stream library, if any.
std::atomic<Controler *> s_owner { nullptr };
// Numbers the stream sources: kertc_0, kertc_1, ... never reused.
std::atomic<int32_t> s_sourceCounter { 0 };

const char kBanner[] = "====================";

// The callbacks are private members of Controler, so a member has to pass them in. The static is
// filled on the first call and ignores the arguments of later ones, which works because init
// passes the same three functions each time.
const obscfg::SourceSignals &sourceSignalsOf(obscfg::SignalCallback created,
                                             obscfg::SignalCallback removed,
                                             obscfg::SignalCallback activated)
{
    static const obscfg::SourceSignals signals { created, removed, activated };
    return signals;
}

// The source's private data: the RtcSource that libobs-kertc gives out.
RtcSource *contextData(obs_source_t *source)
{
    calldata_t params = {};
    RtcSource *data = nullptr;
    // The pointer stays null when the source has no such procedure or the procedure sets no "rtc"
    // value, and add_source then gives the source up.
    if (proc_handler_call(obs_source_get_proc_handler(source), "get_rtc_source", &params))
        data = static_cast<RtcSource *>(calldata_ptr(&params, "rtc"));
    // The handler may have allocated storage in params for its answer, so this runs whether or not
    // the call succeeded.
    calldata_free(&params);
    return data;
}

// Corrects the caller's record in place as well as returning the index: -1, or
// kResolutionPresetCount itself, becomes 1 in both. setParam relies on this when it copies
// baseResolution afterwards.
int32_t presetIndex(int32_t *value)
{
    if (*value < 0 || *value >= kResolutionPresetCount)
        *value = 1;
    return *value;
}

} // namespace

Controler::Controler()
    : m_peeker(new FramePeeker)
{
    Log(RAVO_INFO, "Controler::Controler()");
}

// The thread is joined first because its layout work uses m_sources and m_layout, and it waits on
// the semaphore that is destroyed further down.
Controler::~Controler()
{
    // release() should have run; a thread left running would outlive its object.
    stopControllerThread();
    {
        std::lock_guard<std::mutex> lock(m_sourcesLock);
        for (auto &[id, entry] : m_sources)
            removeEntry(*entry);
        m_sources.clear();
    }
    m_output.reset();
    m_layout.reset();
    if (m_semaphore)
        os_sem_destroy(m_semaphore);
    Controler *self = this;
    // Gives ownership up only if this controller holds it, so destroying an inert controller
    // leaves the real owner in place. s_initialized stays true, which sends the next controller's
    // init down the takeover path.
    s_owner.compare_exchange_strong(self, nullptr);
}

// One settings object serves all controllers of the process; it is built on first use and outlives
// each of them.
obscfg &Controler::config()
{
    static obscfg instance;
    return instance;
}

// Silent until setParam has been given PARAM_STREAMING with an error_proc. The callback runs on
// whichever thread met the error.
void Controler::report(int32_t code) const
{
    if (m_errorProc)
        m_errorProc(m_opaque, code, mixtroCodeText(code));
}

// Has three outcomes: refused while another controller is the owner, takeover or plain success
// when the library already runs, and a full start otherwise. A full start that fails part way
// leaves s_initialized false, so the next call goes through all the steps again.
bool Controler::init()
{
    Log(RAVO_INFO, "%sControler::init| begin", kBanner);
    Log(RAVO_INFO, "%s mixtro version: %d.%d.%d.%d", kBanner, MIXTRO_VERSION_MAJOR,
        MIXTRO_VERSION_MINOR, MIXTRO_VERSION_PATCH, 0);
    const obscfg::SourceSignals &signals
        = sourceSignalsOf(source_created, source_removed, source_activated);

    if (s_initialized) {
        Log(RAVO_INFO, "Controler::init| already!");
        Controler *owner = s_owner;
        if (owner && owner != this) {
            // Another controller runs the stream library: this one stays inert.
            report(MIXTRO_ALREADY_INITIALIZED);
            return false;
        }
        // False after release(), or in a new controller whose predecessor was destroyed. The
        // takeover skips layouts::init and the audio and video resets, so the rates and sizes
        // given to libobs by the first start stay in force.
        if (!m_running) {
            // The library runs on; this controller takes it over with its own thread.
            if (!startWorker())
                return false;
            config().setController(this, signals);
            m_peeker->init();
            m_peeker->setCallbacks(this, find_source);
            m_running = true;
            s_owner = this;
        }
        // This code is reported on success too, so a caller has to go by the return value to tell
        // takeover from refusal.
        report(MIXTRO_ALREADY_INITIALIZED);
        return true;
    }
    if (s_owner && s_owner != this) {
        report(MIXTRO_ALREADY_INITIALIZED);
        return false;
    }

    // Comes before the worker is started, so a failure here leaves no thread behind.
    if (!layouts::init(m_baseResolution)) {
        Log(RAVO_ERROR, "Controler::init|layout initialized from file faile!");
        report(MIXTRO_LAYOUT_INIT_FAILED);
        return false;
    }
    // startWorker has already logged and reported its own failure, so nothing is reported here.
    if (!startWorker())
        return false;
    // libobs has to be started before obs_reset_audio and obs_reset_video can work, hence this
    // place in the order.
    if (!config().init(this, signals)) {
        Log(RAVO_ERROR, "Controler::init| obscfg init failed");
        report(MIXTRO_LIBOBS_INIT_FAILED);
        return false;
    }
    if (!reset_audio()) {
        Log(RAVO_ERROR, "Controler::init| reset audio failed");
        report(MIXTRO_RESET_AUDIO_FAILED);
        return false;
    }
    if (!reset_video()) {
        Log(RAVO_ERROR, "Controler::init| reset video failed");
        report(MIXTRO_RESET_VIDEO_FAILED);
        return false;
    }
    if (!m_peeker->init()) {
        Log(RAVO_ERROR, "Controler::init|peeker init failed");
        report(MIXTRO_PEEKER_INIT_FAILED);
        return false;
    }
    m_peeker->setCallbacks(this, find_source);
    s_initialized = true;
    s_owner = this;
    // add_kertc_stream and startStreaming refuse to work until this is set, so it follows the
    // peeker callbacks and the ownership.
    m_running = true;
    Log(RAVO_INFO, "Controler::init| end!");
    return true;
}

// Only init calls this, so a sample rate or channel count set later does not reach libobs. A
// channel count other than 2 selects mono.
bool Controler::reset_audio()
{
    Log(RAVO_INFO, "Controler::reset_audio being.");
    m_audioInfo.samples_per_sec = uint32_t(m_sampleRate);
    m_audioInfo.speakers = m_channels == 2 ? SPEAKERS_STEREO : SPEAKERS_MONO;
    const bool ok = obs_reset_audio(&m_audioInfo);
    Log(RAVO_INFO, "Controler::reset_audio finished. ret = %d", ok ? 1 : 0);
    return ok;
}

// The base size is the canvas the scene is drawn on and the output size is what it is scaled to,
// with the bicubic filter when they differ. The rate is a fraction: m_fps 25 gives 25/1.
bool Controler::reset_video()
{
    Log(RAVO_INFO, "Controler::reset_video being.");
    profile_start("OBSBasic::ResetVideo");
    m_videoInfo = obs_video_info {};
    m_videoInfo.graphics_module = "libobs-opengl";
    m_videoInfo.fps_num = uint32_t(m_fps);
    m_videoInfo.fps_den = 1;
    m_videoInfo.base_width = uint32_t(m_baseWidth);
    m_videoInfo.base_height = uint32_t(m_baseHeight);
    m_videoInfo.output_width = uint32_t(m_outputWidth);
    m_videoInfo.output_height = uint32_t(m_outputHeight);
    m_videoInfo.output_format = VIDEO_FORMAT_I420;
    m_videoInfo.adapter = 0;
    m_videoInfo.gpu_conversion = true;
    m_videoInfo.colorspace = VIDEO_CS_601;
    m_videoInfo.range = VIDEO_RANGE_PARTIAL;
    m_videoInfo.scale_type = OBS_SCALE_BICUBIC;
    config().setVideoSize(&m_videoInfo);
    const int result = obs_reset_video(&m_videoInfo);
    profile_end("OBSBasic::ResetVideo");
    Log(RAVO_INFO, "Controler::reset_video finished. ret = %d",
        result == OBS_VIDEO_SUCCESS ? 1 : 0);
    return result == OBS_VIDEO_SUCCESS;
}

// Makes only what is missing, so a repeated init reuses the semaphore and a running thread. The
// semaphore comes first because process() waits on it at once.
bool Controler::startWorker()
{
    if (!m_semaphore && os_sem_init(&m_semaphore, 0) != 0) {
        // Keeps the pointer null after a failure, so the next call tries again and the destructor
        // has nothing to destroy.
        m_semaphore = nullptr;
        Log(RAVO_ERROR, "Controler::init|semphore init faile!");
        report(MIXTRO_SEMAPHORE_FAILED);
        return false;
    }
    if (!m_thread.joinable() && !startControllerThread()) {
        Log(RAVO_WARN, "Controler::init| Could not create media thread!");
        report(MIXTRO_THREAD_FAILED);
        return false;
    }
    return true;
}

bool Controler::startControllerThread()
{
    // Has to be cleared before the thread exists: release() leaves the flag set, and process()
    // would leave its loop at the first wake.
    m_stopping = false;
    try {
        m_thread = std::thread([this] {
            os_set_thread_name("mixtro:process");
            process();
        });
        // std::thread throws when the system cannot give a thread; the handler below turns that
        // into a false return.
        return true;
    } catch (...) {
        return false;
    }
}

// Does nothing without a thread, so the destructor can call it after release(). Never call it with
// m_sourcesLock held: the thread may be waiting for that lock in reset_layout, and the join would
// not end.
void Controler::stopControllerThread()
{
    if (!m_thread.joinable())
        return;
    // Set before the post, so the thread woken by it sees the flag and leaves.
    m_stopping = true;
    os_sem_post(m_semaphore);
    m_thread.join();
}

// Leaves s_owner and s_initialized as they are: this controller can init again and take the
// library back, while another one is refused until this one is destroyed.
void Controler::release()
{
    // From here on nothing is posted, and requests still queued are not handled.
    m_stopping = true;
    Log(RAVO_INFO, "%sControler::release begin.", kBanner);
    {
        // Held only for this block, since the controller thread needs the same lock to finish
        // before it can be joined further down.
        std::lock_guard<std::mutex> lock(m_sourcesLock);
        for (auto &[id, entry] : m_sources)
            removeEntry(*entry);
        m_sources.clear();
    }
    Log(RAVO_INFO, "Controler::stop_streaming.");
    stop_streaming();
    if (m_thread.joinable()) {
        stopControllerThread();
        // Inside the condition, so a second release() without an init between does not stop the
        // peeker again.
        m_peeker->stop();
    }
    {
        std::lock_guard<std::mutex> lock(m_requestLock);
        // The semaphore keeps the posts of the requests dropped here. A thread started later wakes
        // for them, finds the queue empty and waits again.
        m_requests.clear();
    }
    m_running = false;
    Log(RAVO_INFO, "Controler::release finished.");
}

void Controler::setLog(bool, const char *dir)
{
    LogConfig config {};
    config.dir = dir;
    config.reserved = 0;
    config.debug = 0;
    config.handler = nullptr;
    Config(&config);
}

// The record is cast by kind alone, so the caller must pass the struct that belongs to it. An
// unknown kind changes nothing and still returns true.
bool Controler::setParam(int kind, void *record)
{
    Log(RAVO_INFO, "%sControler::setParam| type = %d, param = %p", kBanner, kind, record);
    if (!record) {
        Log(RAVO_ERROR, "setParam| parameter error! param = %p", record);
        return false;
    }
    switch (kind) {
    case PARAM_CONFIG: {
        auto *config = static_cast<ConfigParam *>(record);
        m_sampleRate = config->sampleRate;
        m_channels = config->channels;
        const ResolutionPreset &base = kResolutionPresets[presetIndex(&config->baseResolution)];
        const ResolutionPreset &output = kResolutionPresets[presetIndex(&config->outputResolution)];
        // Read after presetIndex has corrected the record, so the stored number is a valid preset.
        // The frame rate below comes from the output preset; the base preset gives only its size.
        m_baseResolution = config->baseResolution;
        m_baseWidth = base.width;
        m_baseHeight = base.height;
        m_outputWidth = output.width;
        m_outputHeight = output.height;
        m_fps = output.fps;
        m_hwnd = config->hwnd;
        Log(RAVO_INFO,
            "%sset_config_param|sr = %d, ch = %d,bw = %d, bh = %d, ow = %d, oh = %d, hwnd = %p",
            kBanner, m_sampleRate, m_channels, m_baseWidth, m_baseHeight, m_outputWidth,
            m_outputHeight, m_hwnd);
        break;
    }
    case PARAM_LAYOUT: {
        const auto *param = static_cast<const LayoutParam *>(record);
        // A margin of 0 counts as not set and becomes 10, so a border of 0 cannot be asked for;
        // other values are taken as they are.
        m_margins.left = param->marginLeft ? param->marginLeft : 10;
        m_margins.right = param->marginRight ? param->marginRight : 10;
        m_margins.top = param->marginTop ? param->marginTop : 10;
        m_margins.bottom = param->marginBottom ? param->marginBottom : 10;
        // Types 1 to 14 are kept and others fall back to 1, so 0 and 15 both give 1.
        m_layoutType = param->layoutType >= 1 && param->layoutType <= 14 ? param->layoutType : 1;
        // Only builds the layout object. The streams are placed when the controller thread next
        // handles a request, for example one from PARAM_STREAM_LIST.
        create_layout();
        break;
    }
    // The contents of the record are not read; the call only queues a new layout, but the record
    // must still be non-null to get this far.
    case PARAM_STREAM_LIST:
        Log(RAVO_INFO, "Controler||set_rtcsl_param, notify the controler thread to reset layout!");
        postRequest();
        break;
    case PARAM_STREAMING: {
        const auto *param = static_cast<const StreamingParam *>(record);
        m_opaque = param->opaque;
        // startStreaming hands these two to an output when it creates one, so set them before it
        // for the output to use them.
        m_errorProc = param->error_proc;
        Log(RAVO_INFO, "set_streaming_param|_error_proc = %p, _opaque = %p",
            reinterpret_cast<void *>(m_errorProc), m_opaque);
        break;
    }
    default:
        break;
    }
    Log(RAVO_INFO, "Controler::setParam| finished.");
    return true;
}

// Returns -1 when the controller is not running, the URL is refused or a stream is already active.
// A failure to create the output or to start it returns 0 and is told only through the error
// callback.
int Controler::startStreaming(const char *url)
{
    Log(RAVO_INFO, "%sControler::startStreaming begin.", kBanner);
    if (!m_running || !config().update_service(url)) {
        Log(RAVO_ERROR, "Controler::startStreaming. update_service failed");
        report(MIXTRO_INVALID_URL);
        return -1;
    }

    Log(RAVO_INFO, "Controler::reset_output being.");
    // An output in use is kept and just gets its encoder settings applied again; an idle one is
    // replaced, so that it is built from the current configuration.
    if (m_output && m_output->anyActive()) {
        m_output->ApplyEncoderSettings();
    } else {
        // The old output is gone before the new one is built, and m_output stays null if the
        // constructor throws, which the check after the handlers relies on.
        m_output.reset();
        try {
            m_output.reset(new SimpleOutput(config().basicConfig()));
            m_output->SetErrorProc(m_errorProc, m_opaque);
        } catch (const OutputError &error) {
            Log(RAVO_ERROR, "%s", error.what());
        } catch (...) {
            Log(RAVO_ERROR, "Controler::reset_output failed: out of memory");
        }
        if (!m_output) {
            report(MIXTRO_PUBLISH_FAILED);
            return 0;
        }
    }
    Log(RAVO_INFO, "Controler::reset_output finished. ret = true");

    if (m_output->StreamingActive()) {
        report(MIXTRO_STREAM_ACTIVE);
        Log(RAVO_ERROR, "Controler::startStreaming. StreamingActive failed");
        return -1;
    }

    Log(RAVO_INFO, "Controler::StartStreaming begin.");
    if (m_output->StreamingActive()) {
        report(MIXTRO_STREAM_RECHECK_FAILED);
        Log(RAVO_ERROR, "Controler::StartStreaming. active stream failed");
    } else if (!m_output->StartStreaming(config().service())) {
        report(MIXTRO_PUBLISH_FAILED);
        Log(RAVO_ERROR, "Controler::startStreaming. StartStreaming failed");
    } else {
        Log(RAVO_INFO, "Controler::StartStreaming finished.");
    }
    Log(RAVO_ERROR, "Controler::startStreaming. StartStreaming finished");
    Log(RAVO_INFO, "Controler::startStreaming finished.");
    return 0;
}

// Does nothing when no stream is active, so release() can call it at any time. The output object
// stays until the next startStreaming or the destructor.
void Controler::stop_streaming()
{
    if (m_output && m_output->StreamingActive()) {
        m_output->StopStreaming(true);
        Log(RAVO_INFO, "Controler::stop_streaming real.");
    }
}

void Controler::stopStreaming()
{
    Log(RAVO_INFO, "%sControler::stopStreaming begin.", kBanner);
    stop_streaming();
    Log(RAVO_INFO, "Controler::stopStreaming finished.");
}

void Controler::add_kertc_stream(const char *id, int index)
{
    Log(RAVO_INFO, "%sControler::add_kertc_stream id = %s, index = %d", kBanner, id ? id : "(null)",
        index);
    if (!id || !m_running) {
        // Without a running stream library of its own there is no scene to add to.
        Log(RAVO_ERROR, "add_kertc_stream, invalid parameter");
        report(MIXTRO_ADD_STREAM_FAILED);
        return;
    }
    add_source(id, index);
    Log(RAVO_INFO, "Controler::add_kertc_stream id = %s finished", id);
}

// An id that is not known is ignored without a report; only a null id is an error.
void Controler::remove_kertc_stream(const char *id)
{
    Log(RAVO_INFO, "%sControler::remove_kertc_stream id = %s", kBanner, id ? id : "(null)");
    if (!id) {
        Log(RAVO_ERROR, "remove_kertc_stream, invalid parameter");
        report(MIXTRO_REMOVE_STREAM_FAILED);
        return;
    }
    remove_source(id);
    Log(RAVO_INFO, "Controler::remove_kertc_stream id = %s finished", id);
}

void Controler::add_source(const char *id, int index)
{
    Log(RAVO_INFO, "XXXX 1111||Controler::add_source stream id = %s, index = %d", id, index);
    try {
        std::lock_guard<std::mutex> lock(m_sourcesLock);
        const auto found = m_sources.find(id);
        if (found != m_sources.end()) {
            // A known id keeps its source and gets only the new index. No layout is requested
            // here, so the change shows after the next queued request.
            found->second->index = index;
            return;
        }
        auto entry = std::make_unique<StreamEntry>();
        char name[32];
        // The buffer has ample room: the largest number, 2147483647, gives 16 characters and the
        // terminator.
        std::snprintf(name, sizeof(name), "kertc_%d", int(s_sourceCounter++));
        obs_source_t *source = obs_source_create(obs_get_latest_input_type_id("kertc_source"), name,
                                                 nullptr, nullptr);
        Log(RAVO_INFO, "Controler:: create new source source = %p", static_cast<void *>(source));
        if (source) {
            entry->sourceData = static_cast<RtcSource *>(contextData(source));
            if (!entry->sourceData) {
                // The entry reaches its source only through sourceData, so a source without it
                // could not be released later. It is let go here, and the stream is still stored,
                // without a source.
                obs_source_release(source);
                source = nullptr;
            } else {
                entry->sceneItem = obs_scene_add(config().defaultScene(), source);
            }
        }
        // The number is the count before this stream is added, so the first stream gets 0.
        obs_set_kertc_source(int(m_sources.size()), source);
        entry->index = index;
        m_sources.emplace(id, std::move(entry));
        Log(RAVO_INFO, "XXXX||Controler::add_source stream id = %s, index = %d", id, index);
    } catch (...) {
        Log(RAVO_ERROR, "Controler::add_source failed: out of memory");
    }
}

// The caller holds m_sourcesLock. Both fields are cleared at the end of their step, so a second
// call on the same entry does nothing.
void Controler::removeEntry(StreamEntry &entry)
{
    if (entry.sceneItem)
        obs_sceneitem_remove(entry.sceneItem);
    entry.sceneItem = nullptr;
    if (entry.sourceData) {
        // Copied out first because the RtcSource is the source's private data and may go with it
        // at the last release.
        obs_source_t *source = entry.sourceData->source;
        obs_remove_kertc_source(source);
        obs_source_remove(source);
        // Drops the reference that obs_source_create returned. A reference taken by find_source
        // can keep the source alive a little longer.
        obs_source_release(source);
    }
    entry.sourceData = nullptr;
}

void Controler::remove_source(const char *id)
{
    std::lock_guard<std::mutex> lock(m_sourcesLock);
    const auto found = m_sources.find(id);
    if (found == m_sources.end())
        return;
    removeEntry(*found->second);
    m_sources.erase(found);
}

// Handed to the peeker as its lookup callback, with the controller as the second argument. A
// non-null result carries a reference on data->source that the receiver has to release.
RtcSource *Controler::find_source(const char *id, void *controller)
{
    auto *self = static_cast<Controler *>(controller);
    if (!self || !id)
        return nullptr;
    // removeEntry runs under the same lock, so the source cannot be released between the lookup
    // and the taking of the reference.
    std::lock_guard<std::mutex> lock(self->m_sourcesLock);
    const auto found = self->m_sources.find(id);
    if (found == self->m_sources.end() || !found->second->sourceData)
        return nullptr;
    RtcSource *data = found->second->sourceData;
    // The reference keeps the source alive while the peeker pushes to it.
    return obs_source_get_ref(data->source) ? data : nullptr;
}

void Controler::create_layout()
{
    std::lock_guard<std::mutex> lock(m_sourcesLock);
    m_layout.reset();
    m_layout = create_real_layout(m_layoutType, m_outputWidth, m_outputHeight, m_outputWidth,
                                  m_outputHeight, m_margins);
    if (!m_layout) {
        Log(RAVO_ERROR,
            "Controler::create_layout, create layout failed, maybe there is no memory.");
        report(MIXTRO_CREATE_LAYOUT_FAILED);
    }
}

// Drops the request silently when there is no thread or it is stopping.
void Controler::postRequest()
{
    if (!m_thread.joinable() || m_stopping)
        return;
    try {
        std::lock_guard<std::mutex> lock(m_requestLock);
        m_requests.push_back(ControlRequest {});
        // Counted under the lock the thread needs to take the request, so the handled count cannot
        // run ahead of this one.
        ++m_queuedRequests;
    } catch (...) {
        return;
    }
    // Posted after the request is in the queue, so the thread woken by it finds something to take.
    // A failed push returns before this point.
    os_sem_post(m_semaphore);
}

void Controler::pushAudioFrame(const char *id, const void *data, int bitsPerSample, int sampleRate,
                               int channels, int framesPerChannel, uint64_t ts)
{
    Log(RAVO_DEBUG, "%spushAudioFrame id = %s, ts = %llu", kBanner, id ? id : "(null)",
        static_cast<unsigned long long>(ts));
    // Keeps audio pushes one at a time. Video has its own lock, so a long picture copy does not
    // hold audio up.
    std::lock_guard<std::mutex> lock(m_audioLock);
    if (!data) {
        Log(RAVO_ERROR, "audio data is null, so deprecated!!!");
        return;
    }
    m_peeker->pushAudio(id, data, bitsPerSample, sampleRate, channels, framesPerChannel, ts);
}

// Frames of unknown streams are dropped. A size change asks for a new layout: with 640x360 stored,
// a 1280x720 frame updates the entry and posts one request, and the next frame of that size posts
// none.
void Controler::pushVideoFrame(const char *id, int kind, int rotate, int width, int height,
                               int yStride, int uStride, int vStride, const uint8_t *y,
                               const uint8_t *u, const uint8_t *v, uint64_t ts, int)
{
    Log(RAVO_DEBUG,
        "%spushVideoFrame id = %s, rotate=%d, width=%d, height=%d, yStride=%d, uStride=%d, "
        "vStride=%d, ts = %llu",
        kBanner, id ? id : "(null)", rotate, width, height, yStride, uStride, vStride,
        static_cast<unsigned long long>(ts));
    std::lock_guard<std::mutex> lock(m_videoLock);
    if (!id || !y || !u || !v)
        return;
    int32_t storedWidth;
    int32_t storedHeight;
    {
        // Released before the push, because the peeker looks streams up through find_source, which
        // takes this same non-recursive lock.
        std::lock_guard<std::mutex> sources(m_sourcesLock);
        const auto found = m_sources.find(id);
        if (found == m_sources.end())
            return;
        storedWidth = found->second->width;
        storedHeight = found->second->height;
    }
    m_peeker->pushVideo(id, kind, rotate, width, height, yStride, uStride, vStride, y, u, v, ts);
    if (width == storedWidth && height == storedHeight)
        return;
    {
        std::lock_guard<std::mutex> sources(m_sourcesLock);
        // Looked up again because the stream may have been removed while the lock was free, which
        // would leave the earlier iterator dangling.
        const auto found = m_sources.find(id);
        if (found != m_sources.end()) {
            found->second->width = width;
            found->second->height = height;
        }
    }
    postRequest();
}

// Takes one request per wake. The requests carry nothing that is read here; each one simply means
// a full new layout.
void Controler::process()
{
    for (;;) {
        os_sem_wait(m_semaphore);
        // Checked before the queue, so a stop leaves the remaining requests unhandled.
        if (m_stopping)
            break;
        bool have;
        {
            std::lock_guard<std::mutex> lock(m_requestLock);
            have = !m_requests.empty();
            if (have)
                m_requests.pop_front();
        }
        if (have) {
            reset_layout();
            // Raised after reset_layout returns, so a reader who sees the new count knows that the
            // work is over.
            ++m_handledRequests;
        }
    }
    Log(RAVO_INFO, "thread(mixcore) will exit");
    Log(RAVO_INFO, "Controler::process|| the controler thread process will be exit safetly.");
}

void Controler::reset_layout()
{
    int32_t result = LAYOUT_OK;
    {
        // Held through the layout's init, so no stream is added, removed or resized while the map
        // is being arranged.
        std::lock_guard<std::mutex> lock(m_sourcesLock);
        // Checked under the lock that release() takes first: once release has
        // begun, no queued request is handled.
        if (m_stopping)
            return;
        if (m_layoutType == 1)
            Log(RAVO_INFO, "=======_cfglt=1=======");
        else
            Log(RAVO_INFO, "======= _cfglt======= is %d ", m_layoutType);
        m_layout.reset();
        m_layout = create_real_layout(m_layoutType, m_baseWidth, m_baseHeight, m_outputWidth,
                                      m_outputHeight, m_margins);
        // Type 1 uses the init that takes the stream map once; the other types use the one that
        // takes two maps and get the same map for both.
        if (m_layout)
            result = m_layoutType == 1 ? m_layout->init(m_sources)
                                       : m_layout->init(m_sources, m_sources);
    }
    if (result == LAYOUT_OK)
        Log(RAVO_WARN, "Controler::process, reset layout ok");
    else
        Log(RAVO_WARN, "Controler::process, reset layout break");
}

// libobs runs signal handlers on the thread that raises the signal, which can be one inside
// add_source or removeEntry. These callbacks therefore must not take m_sourcesLock; they only log.
void Controler::source_created(void *, calldata_t *params)
{
    calldata_ptr(params, "source");
    Log(RAVO_INFO, "Controler::source_created|source created from libobs succeed");
}

void Controler::source_removed(void *, calldata_t *)
{
    Log(RAVO_INFO, "Controler::source_removed|source removed from libobs");
}

void Controler::source_activated(void *, calldata_t *)
{
    Log(RAVO_INFO, "+++++++++source_actived");
}

} // namespace mixcore
} // namespace ravo
