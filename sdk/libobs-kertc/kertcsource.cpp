// libobs-kertc: the stream-library module with the source "kertc_source",
// which receives the RTC frames that mixtro pushes.

#include "i420picture.h"
#include "letterbox.h"
#include "obsrtc.h"
#include "picturefeed.h"
#include "ravolog.h"
#include "rtcmedia.h"
#include "rtcsource.h"

#include <obs-module.h>

#include <string>
#include <type_traits>

OBS_DECLARE_MODULE()
OBS_MODULE_USE_DEFAULT_LOCALE("libobs-kertc", "en-US")

namespace {

const char kSourceId[] = "kertc_source";
// libobs 29 draws an asynchronous source's pictures itself and never calls its
// video_render, so each kertc_source hands its frames to a private
// asynchronous child, which keeps libobs's frame timing, and draws the frame
// the child has due letterboxed itself, converting it while drawing.
const char kVideoOutputId[] = "kertc_video_output";
const char kPictureEffect[] = "kertc_i420.effect";

// The child's private data: its pictures wait here for its tick.
struct Pictures
{
    obs_source_t *source;
    PictureFeed feed { obs_rtc_frame_free };
};

struct KertcSource
{
    RtcSource rtc; // first, so the private data is the RtcSource mixtro reads
    obs_source_t *videoOutput;
    Pictures *pictures; // the child's, while the child lives
    I420Picture picture; // graphics thread
    gs_effect_t *effect; // graphics thread; owned by the graphics subsystem
};
static_assert(std::is_standard_layout<KertcSource>::value,
              "the private data must start with its RtcSource");

KertcSource *kertcOf(RtcSource *source)
{
    return reinterpret_cast<KertcSource *>(source);
}

// The display rectangle is written by update and read while rendering.
int32_t loadRelaxed(const int32_t &field)
{
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}

void storeRelaxed(int32_t &field, long long value)
{
    __atomic_store_n(&field, static_cast<int32_t>(value), __ATOMIC_RELAXED);
}

void readDisplay(RtcSource *source, obs_data_t *settings)
{
    storeRelaxed(source->displayX, obs_data_get_int(settings, "display_x"));
    storeRelaxed(source->displayY, obs_data_get_int(settings, "display_y"));
    storeRelaxed(source->displayWidth, obs_data_get_int(settings, "display_width"));
    storeRelaxed(source->displayHeight, obs_data_get_int(settings, "display_height"));
}

void outputVideo(void *opaque, RtcFrame *frame)
{
    Pictures *pictures = kertcOf(static_cast<RtcSource *>(opaque))->pictures;
    if (pictures)
        pictures->feed.push(frame);
    else
        obs_rtc_frame_free(frame);
}

void outputAudio(void *opaque, const obs_source_audio *audio)
{
    obs_source_output_audio(static_cast<RtcSource *>(opaque)->source, audio);
}

// "void push_rtc_frame(ptr frame)": the frame now belongs to this source.
void pushFrame(void *data, calldata_t *params)
{
    auto *frame = static_cast<RtcFrame *>(calldata_ptr(params, "frame"));
    static_cast<KertcSource *>(data)->rtc.media->push(frame);
}

void restart(void *, calldata_t *) { }

// "void get_rtc_source(out ptr rtc)": the private data, for mixtro. libobs
// keeps a source's private data to itself, so this is how mixtro reaches it.
void getRtcSource(void *data, calldata_t *params)
{
    calldata_set_ptr(params, "rtc", &static_cast<KertcSource *>(data)->rtc);
}

const char *sourceName(void *)
{
    return obs_module_text("KERTCSource");
}

void *sourceCreate(obs_data_t *settings, obs_source_t *source)
{
    auto *kertc = new KertcSource();
    kertc->rtc.source = source;
    kertc->rtc.media = new RtcMedia();
    const std::string childName = std::string(obs_source_get_name(source)) + " pictures";
    kertc->videoOutput = obs_source_create_private(kVideoOutputId, childName.c_str(), nullptr);
    if (kertc->videoOutput)
        kertc->pictures = static_cast<Pictures *>(obs_obj_get_data(kertc->videoOutput));

    proc_handler_t *procedures = obs_source_get_proc_handler(source);
    proc_handler_add(procedures, "void restart()", restart, kertc);
    proc_handler_add(procedures, "void push_rtc_frame(ptr frame)", pushFrame, kertc);
    proc_handler_add(procedures, "void get_rtc_source(out ptr rtc)", getRtcSource, kertc);
    readDisplay(&kertc->rtc, settings);
    kertc_source_start(&kertc->rtc);
    return kertc;
}

void sourceDestroy(void *data)
{
    auto *kertc = static_cast<KertcSource *>(data);
    delete kertc->rtc.media; // ends the threads; queued frames are released unshown
    if (kertc->pictures && kertc->pictures->feed.dropped() > 0)
        blog(LOG_INFO, "KERTC: '%s' dropped %llu pictures its child had no tick for",
             obs_source_get_name(kertc->rtc.source),
             static_cast<unsigned long long>(kertc->pictures->feed.dropped()));
    obs_source_release(kertc->videoOutput);
    delete kertc; // the picture's textures go in the graphics context
}

uint32_t sourceWidth(void *data)
{
    return static_cast<KertcSource *>(data)->rtc.media->videoQueue().width();
}

uint32_t sourceHeight(void *data)
{
    return static_cast<KertcSource *>(data)->rtc.media->videoQueue().height();
}

void sourceDefaults(obs_data_t *settings)
{
    obs_data_set_default_bool(settings, "is_local_file", true);
    obs_data_set_default_bool(settings, "looping", false);
    obs_data_set_default_bool(settings, "clear_on_media_end", true);
    obs_data_set_default_bool(settings, "restart_on_activate", true);
    obs_data_set_default_int(settings, "buffering_mb", 2);
    obs_data_set_default_int(settings, "speed_percent", 100);
}

obs_properties_t *sourceProperties(void *)
{
    obs_properties_t *properties = obs_properties_create();
    obs_properties_set_flags(properties, OBS_PROPERTIES_DEFER_UPDATE);
    return properties;
}

void sourceUpdate(void *data, obs_data_t *settings)
{
    readDisplay(&static_cast<KertcSource *>(data)->rtc, settings);
}

// Takes the frame the child has due, if any, into the picture.
void takeDueFrame(KertcSource *kertc)
{
    if (kertc->pictures && kertc->pictures->feed.takeCleared())
        kertc->picture.hide();
    if (!kertc->videoOutput)
        return;
    obs_source_frame *frame = obs_source_get_frame(kertc->videoOutput);
    if (!frame)
        return;
    kertc->picture.upload(*frame);
    obs_source_release_frame(kertc->videoOutput, frame);
}

gs_effect_t *pictureEffect(KertcSource *kertc)
{
    if (!kertc->effect) {
        // libobs keeps one effect per file, so every source shares it.
        char *path = obs_module_file(kPictureEffect);
        char *errors = nullptr;
        kertc->effect = path ? gs_effect_create_from_file(path, &errors) : nullptr;
        if (!kertc->effect)
            blog(LOG_WARNING, "KERTC: cannot load %s: %s", kPictureEffect,
                 errors ? errors : "no such file");
        bfree(errors);
        bfree(path);
    }
    return kertc->effect;
}

void sourceRender(void *data, gs_effect_t *)
{
    auto *kertc = static_cast<KertcSource *>(data);
    takeDueFrame(kertc);
    const I420Picture &picture = kertc->picture;
    gs_effect_t *effect = pictureEffect(kertc);
    if (!picture.shown() || !effect)
        return;
    const RtcSource &rtc = kertc->rtc;
    const LetterboxPlacement placement = letterboxPlacement(
        picture.width(), picture.height(), loadRelaxed(rtc.displayX), loadRelaxed(rtc.displayY),
        loadRelaxed(rtc.displayWidth), loadRelaxed(rtc.displayHeight));
    if (!placement.fitted) {
        picture.draw(effect);
        return;
    }
    gs_matrix_push();
    gs_matrix_translate3f(float(placement.x), float(placement.y), 0.0f);
    gs_matrix_scale3f(placement.scale, placement.scale, 1.0f);
    picture.draw(effect);
    gs_matrix_pop();
}

// The child is active and shown whenever its parent is.
void sourceEnumActive(void *data, obs_source_enum_proc_t callback, void *param)
{
    auto *kertc = static_cast<KertcSource *>(data);
    if (kertc->videoOutput)
        callback(kertc->rtc.source, kertc->videoOutput, param);
}

void sourceIdle(void *) { }

void sourceTick(void *, float) { }

void mediaRestart(void *data)
{
    auto *kertc = static_cast<KertcSource *>(data);
    if (obs_source_active(kertc->rtc.source))
        kertc_source_start(&kertc->rtc);
}

void mediaStop(void *data)
{
    auto *kertc = static_cast<KertcSource *>(data);
    if (kertc->pictures)
        kertc->pictures->feed.clear();
    kertc->rtc.mediaState = 5;
}

obs_media_state mediaState(void *)
{
    return OBS_MEDIA_STATE_PLAYING;
}

const char *picturesName(void *)
{
    return "KERTC pictures";
}

void *picturesCreate(obs_data_t *, obs_source_t *source)
{
    return new Pictures { source };
}

void picturesDestroy(void *data)
{
    delete static_cast<Pictures *>(data); // waiting frames are released unshown
}

// Runs on the graphics thread right after libobs's own tick of the child, so
// nothing the pictures change in its frame cache meets that tick.
void picturesTick(void *data, float)
{
    auto *pictures = static_cast<Pictures *>(data);
    pictures->feed.tick([pictures](const obs_source_frame *picture) {
        obs_source_output_video(pictures->source, picture);
    });
}

} // namespace

extern "C" KERTC_API bool kertc_source_open(RtcSource *source)
{
    if (!source || !source->media)
        return false;
    RtcMediaParams params;
    params.opaque = source;
    params.videoCallback = outputVideo;
    params.audioCallback = outputAudio;
    source->opened = source->media->open(params);
    return source->opened;
}

extern "C" KERTC_API void kertc_source_start(RtcSource *source)
{
    if (!source)
        return;
    if (!source->opened && !kertc_source_open(source))
        return;
    source->media->start();
    source->mediaState = 1;
}

bool obs_module_load(void)
{
    obs_source_info pictures {};
    pictures.id = kVideoOutputId;
    pictures.type = OBS_SOURCE_TYPE_INPUT;
    pictures.output_flags = OBS_SOURCE_ASYNC_VIDEO | OBS_SOURCE_CAP_DISABLED;
    pictures.get_name = picturesName;
    pictures.create = picturesCreate;
    pictures.destroy = picturesDestroy;
    pictures.video_tick = picturesTick;
    obs_register_source(&pictures);

    obs_source_info info {};
    info.id = kSourceId;
    info.type = OBS_SOURCE_TYPE_INPUT;
    // Drawn by video_render (CUSTOM_DRAW: it sets up its own effect for the child).
    info.output_flags = OBS_SOURCE_VIDEO | OBS_SOURCE_AUDIO | OBS_SOURCE_CUSTOM_DRAW
        | OBS_SOURCE_DO_NOT_DUPLICATE;
    info.icon_type = OBS_ICON_TYPE_MEDIA;
    info.get_name = sourceName;
    info.create = sourceCreate;
    info.destroy = sourceDestroy;
    info.get_width = sourceWidth;
    info.get_height = sourceHeight;
    info.get_defaults = sourceDefaults;
    info.get_properties = sourceProperties;
    info.update = sourceUpdate;
    info.activate = sourceIdle;
    info.deactivate = sourceIdle;
    info.video_tick = sourceTick;
    info.video_render = sourceRender;
    info.enum_active_sources = sourceEnumActive;
    info.media_restart = mediaRestart;
    info.media_stop = mediaStop;
    info.media_get_state = mediaState;
    obs_register_source(&info);
    return true;
}

void obs_module_unload(void) { }

MODULE_EXPORT const char *obs_module_description(void)
{
    return "kertc based sources";
}
