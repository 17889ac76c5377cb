/*
 * Runs libobs inside the calling process on an X display that the object opens for itself. start()
 * goes step by step from display to libobs, audio and video, and m_display and m_started record
 * how far it got. shutdown() undoes just what these two record and resets them, so it also fits a
 * start that failed halfway and a second call from the destructor. loadKertc() relies on a libobs
 * that start() has brought up.
 */
#include "obshost.h"

#include "sdktestsupport.h"

#include <obs-nix-platform.h>
#include <obs.h>

#include <QFile>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace {

void noTask(void *) { }

} // namespace

void ObsHost::waitForDestroyedSources()
{
    // The render threads let go of their references, then libobs's destroy
    // thread finishes what was released, and what that released in turn.
    obs_wait_for_destroy_queue();
    // The empty task is a marker: with the last argument true, each call returns only when the
    // destroy thread has reached it, behind what was queued before.
    for (int round = 0; round < 2; ++round)
        obs_queue_task(OBS_TASK_DESTROY, noTask, nullptr, true);
}

ObsHost::~ObsHost()
{
    shutdown();
}

bool ObsHost::start(const QString &moduleConfigDir, QString *error)
{
    SdkTest::keepMesaLoaded();

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        *error = QStringLiteral("no X display");
        return false;
    }
    m_display = display;
    // obs_startup already uses the platform and the display, so both are set before it.
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    if (!obs_startup("en-US", QFile::encodeName(moduleConfigDir).constData(), nullptr)) {
        *error = QStringLiteral("obs_startup failed");
        return false;
    }
    // Set before audio and video, so that a failure further down still leads to obs_shutdown().
    m_started = true;

    obs_audio_info audio {};
    audio.samples_per_sec = 48000;
    audio.speakers = SPEAKERS_STEREO;
    if (!obs_reset_audio(&audio)) {
        *error = QStringLiteral("obs_reset_audio failed");
        return false;
    }
    obs_video_info video {};
    video.graphics_module = "libobs-opengl";
    video.fps_num = 25;
    video.fps_den = 1;
    video.base_width = video.output_width = 1280;
    video.base_height = video.output_height = 720;
    video.output_format = VIDEO_FORMAT_I420;
    video.gpu_conversion = true;
    video.colorspace = VIDEO_CS_601;
    video.range = VIDEO_RANGE_PARTIAL;
    video.scale_type = OBS_SCALE_BICUBIC;
    const int reset = obs_reset_video(&video);
    if (reset != OBS_VIDEO_SUCCESS) {
        *error = QStringLiteral("obs_reset_video failed: %1").arg(reset);
        return false;
    }
    return true;
}

bool ObsHost::loadKertc(const QString &sdkDir, QString *error)
{
    const QString binary = sdkDir + QStringLiteral("/libobs-kertc.so");
    const QString dataDir = sdkDir + QStringLiteral("/libobs-kertc/data");
    obs_module_t *module = nullptr;
    const int opened = obs_open_module(&module, QFile::encodeName(binary).constData(),
                                       QFile::encodeName(dataDir).constData());
    if (opened != MODULE_SUCCESS) {
        *error = QStringLiteral("obs_open_module(%1) failed: %2").arg(binary).arg(opened);
        return false;
    }
    if (!obs_init_module(module)) {
        *error = QStringLiteral("obs_init_module(%1) failed").arg(binary);
        return false;
    }
    return true;
}

long ObsHost::shutdown()
{
    if (m_started) {
        waitForDestroyedSources();
        obs_shutdown();
        m_started = false;
    }
    if (m_display) {
        // Closed after obs_shutdown(), because libobs holds this connection until then.
        XCloseDisplay(static_cast<Display *>(m_display));
        m_display = nullptr;
    }
    return bnum_allocs();
}
