/*
 * Brings libobs up for the mixer and takes it down again. init() prepares folders and two config
 * files, starts libobs, loads the modules, connects the controller's source handlers, and creates
 * the service, the output transition and the default scene; later stages rely on what earlier ones
 * set up. A failed init() returns false and leaves what was made to the destructor, which releases
 * the libobs objects first, then shuts libobs down, then frees what libobs was given. Later calls
 * can swap the controller, record the video size or point the service at a new URL.
 */
#include "obscfg.h"

#include "configpath.h"
#include "locales.h"
#include "platformservices.h"
#include "ravolog.h"

#include <obs.h>
#include <util/config-file.h>
#include <util/dstr.h>
#include <util/platform.h>
#include <util/profiler.h>
#include <util/text-lookup.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace {

// Modules of the libobs package that mixtro needs: encoders, the RTMP output
// and services, image sources and the transitions. They are loaded by name
// because loading every installed module would start plug-ins that need a
// front-end of their own.
const char *const kSystemModules[] = { "obs-x264",      "obs-ffmpeg",   "obs-outputs",
                                       "rtmp-services", "image-source", "obs-transitions" };
const char kKertcModule[] = "libobs-kertc";

// Ends a profiler section on every way out.
class ProfileScope
{
public:
    explicit ProfileScope(const char *name)
        : m_name(name)
    {
        profile_start(m_name);
    }
    ~ProfileScope() { profile_end(m_name); }

private:
    const char *m_name;
};

void saveConfig(config_t *config)
{
    // Writes a file with the added extension "tmp" first and then replaces the real one, so an
    // interrupted save does not leave a half-written config; no backup is kept.
    config_save_safe(config, "tmp", nullptr);
}

// 1 shifted left by (value - 1), or 0 when that count is outside 0 to 63.
uint64_t trackMask(int64_t value)
{
    // Track numbers start at 1: value 1 gives bit 0, so mask 1, and value 3 gives mask 4. Value 0
    // gives count -1 and so 0; without the check such a shift would be undefined.
    const int64_t count = value - 1;
    return count >= 0 && count <= 63 ? uint64_t(1) << count : 0;
}

// Does nothing itself: waiting for it to run is what shows that the tasks queued before it are
// done.
void noTask(void *) { }

// Sources released last are destroyed on libobs's own thread, which races with
// the shutdown freeing their hotkeys. The render threads let go of theirs
// first; a destroyed source may release one more (a kertc_source its child).
void waitForDestroyedSources()
{
    obs_wait_for_destroy_queue();
    for (int round = 0; round < 2; ++round)
        obs_queue_task(OBS_TASK_DESTROY, noTask, nullptr, true);
}

void logTransitionStop(void *, calldata_t *)
{
    Log(RAVO_INFO, "obscfg|transition stop");
}

void logTransitionFullStop(void *, calldata_t *)
{
    Log(RAVO_INFO, "obscfg|transition full stop");
}

std::string systemModuleFolder()
{
    const char *folder = std::getenv("MIXTRO_OBS_PLUGIN_DIR");
    return folder && *folder ? folder : MIXTRO_OBS_PLUGIN_DIR;
}

// Opens the library, then runs the module's own initialisation. Each failure is logged here, and
// loadModules() ignores the result, so a module that is absent does not stop the start-up.
bool loadModule(const std::string &name, const std::string &binary, const std::string &data)
{
    if (!os_file_exists(binary.c_str())) {
        Log(RAVO_ERROR, "obscfg|load module %s failed: %s not found", name.c_str(), binary.c_str());
        return false;
    }
    obs_module_t *module = nullptr;
    const int code = obs_open_module(&module, binary.c_str(), data.c_str());
    if (code != MODULE_SUCCESS) {
        Log(RAVO_ERROR, "obscfg|load module %s failed, code = %d", name.c_str(), code);
        return false;
    }
    if (!obs_init_module(module)) {
        Log(RAVO_ERROR, "obscfg|init module %s failed", name.c_str());
        return false;
    }
    return true;
}

void findKertcModule(void *param, const obs_module_info2 *info)
{
    auto *found = static_cast<std::pair<std::string, std::string> *>(param);
    if (found->first.empty() && info->name && std::strcmp(info->name, kKertcModule) == 0)
        *found = { info->bin_path ? info->bin_path : "", info->data_path ? info->data_path : "" };
}

} // namespace

obscfg::obscfg()
    : m_profilerNames(profiler_name_store_create())
{ }

obscfg::~obscfg()
{
    // Handlers go first, so that the releases below no longer call into the controller.
    disconnectSignals();
    obs_service_release(m_service);
    m_service = nullptr;
    // Set only when init() found no output transition to hold the scene; otherwise it is null and
    // the release does nothing.
    obs_scene_release(m_sceneHolder);
    m_sceneHolder = nullptr;
    m_defaultScene = nullptr;
    // A failed init() may never have started libobs; then there is nothing to wait for or shut
    // down.
    if (obs_initialized()) {
        waitForDestroyedSources();
        obs_shutdown();
    }
    text_lookup_destroy(m_textLookup);
    config_close(m_globalConfig);
    config_close(m_basicConfig);
    // libobs was given the name store and draws through the display, so both go after the
    // shutdown.
    profiler_name_store_free(m_profilerNames);
    closeLibobsDisplay(m_display);
}

bool obscfg::init(ravo::mixcore::Controler *controller, const SourceSignals &handlers)
{
    try {
        Log(RAVO_INFO, "obscfg|init begin");
        m_controller = controller;
        if (!initSettings())
            return false;
        if (!startup()) {
            Log(RAVO_ERROR, "obscfg::init| obs startup failed");
            return false;
        }
        addModulePaths();
        // Encoder, service and transition types come from these modules, so they are loaded before
        // the steps that look for such types.
        loadModules();
        obs_log_loaded_modules();
        obs_post_load_modules();
        connectSourceSignals(handlers);
        setDefaultEncoder();
        if (!initService()) {
            Log(RAVO_ERROR, "obscfg::init| load service failed");
            return false;
        }
        initTransitions();

        obs_scene_t *scene = obs_scene_create("Basic.Scene");
        // A borrowed pointer: the scene is kept by the output transition or by m_sceneHolder, and
        // the destructor merely clears this one.
        m_defaultScene = scene;
        // setScene() releases the reference it is given, and obs_scene_get_source() adds none,
        // hence the extra obs_source_get_ref().
        setScene(obs_source_get_ref(obs_scene_get_source(scene)));
        obs_source_t *transition = obs_get_output_source(0);
        if (transition)
            obs_scene_release(scene); // the output transition holds the scene from here on
        else
            m_sceneHolder = scene;
        obs_source_release(transition);

        // Despite the key's name, true means that the first run has happened. This save also
        // writes the profile names that initProfileNames() set in memory.
        if (!config_get_bool(m_globalConfig, "General", "FirstRun")) {
            config_set_bool(m_globalConfig, "General", "FirstRun", true);
            saveConfig(m_globalConfig);
        }
        Log(RAVO_INFO, "obscfg|init end");
        return true;
    } catch (...) {
        // Nothing may escape towards mixtro's exports; a throw here is memory running out.
        Log(RAVO_ERROR, "obscfg::init| unexpected failure");
        return false;
    }
}

void obscfg::setController(ravo::mixcore::Controler *controller, const SourceSignals &handlers)
{
    // Changed before reconnecting: the new connections take m_controller as their data, while the
    // old ones are removed with the data recorded for them.
    m_controller = controller;
    connectSourceSignals(handlers);
}

// The order matters. The folders must exist before a config file is opened in them; the language
// is read from the global config; the default profile name is a translated text, so the locale
// comes before initProfileNames(). That call also moves old files, but only while the profiles and
// scenes folders are absent, so makeProfileDirectories() must follow it. The basic config comes
// last because it lies inside the profile's folder.
bool obscfg::initSettings()
{
    if (!make_user_directories()) {
        Log(RAVO_ERROR, "obscfg::init| make user directories failed");
        return false;
    }
    if (!init_global_config()) {
        Log(RAVO_ERROR, "obscfg::init| init global config failed");
        return false;
    }
    if (!initLocale()) {
        Log(RAVO_ERROR, "obscfg::init| init locale file failed");
        return false;
    }
    initProfileNames();
    if (!makeProfileDirectories()) {
        Log(RAVO_ERROR, "Failed to create profile directories");
        return false;
    }
    if (!init_basic_config()) {
        Log(RAVO_ERROR, "obscfg::init| init basic config failed");
        return false;
    }
    return true;
}

int obscfg::getConfigPath(char *buffer, std::size_t size, const char *name) const
{
    return sdkConfigPath(buffer, size, name);
}

bool obscfg::do_mkdir(const char *path)
{
    // Creates missing parent folders too; a folder that already exists is no error.
    if (os_mkdirs(path) == MKDIR_ERROR) {
        Log(RAVO_ERROR, "do_mkdir| Failed to create directory %s", path);
        return false;
    }
    return true;
}

bool obscfg::make_user_directories()
{
    for (const char *name : { "mixtro/basic", "mixtro/logs", "mixtro/plugin_config" }) {
        char path[512];
        const int ret = getConfigPath(path, sizeof(path), name);
        if (ret <= 0) {
            Log(RAVO_ERROR, "make_user_directories| get_config_path(%s) failed, ret = %d", name,
                ret);
            return false;
        }
        if (!do_mkdir(path))
            return false;
    }
    return true;
}

bool obscfg::init_global_config()
{
    char path[512];
    if (getConfigPath(path, sizeof(path), "mixtro/global.ini") <= 0) {
        Log(RAVO_ERROR, "init_global_config| get_config_path(mixtro/global.ini) failed");
        return false;
    }
    config_close(m_globalConfig);
    m_globalConfig = nullptr;
    // CONFIG_OPEN_ALWAYS accepts a missing file as an empty config, so a first run passes here.
    const int error = config_open(&m_globalConfig, path, CONFIG_OPEN_ALWAYS);
    if (error != CONFIG_SUCCESS) {
        Log(RAVO_ERROR, "init_global_config| open global config file failed, error = %d", error);
        return false;
    }

    // 0 when the key is missing, which the tests below treat as a fresh installation rather than
    // an old one.
    const uint32_t lastVersion = uint32_t(config_get_int(m_globalConfig, "General", "LastVersion"));
    // Records which old defaults apply. With LastVersion 22.0.0 the keys for 19 and 21 become
    // false and those for 23 and 24.1 true; with LastVersion 0 all four become false.
    const struct
    {
        const char *key;
        uint32_t before;
    } flags[] = { { "Pre19Defaults", MAKE_SEMANTIC_VERSION(19, 0, 0) },
                  { "Pre21Defaults", MAKE_SEMANTIC_VERSION(21, 0, 0) },
                  { "Pre23Defaults", MAKE_SEMANTIC_VERSION(23, 0, 0) },
                  { "Pre24.1Defaults", MAKE_SEMANTIC_VERSION(24, 1, 0) } };
    bool changed = false;
    for (const auto &flag : flags) {
        // A flag that is already stored is left alone, so the answer from the first run survives a
        // later change of LastVersion.
        if (!config_has_user_value(m_globalConfig, "General", flag.key)) {
            config_set_bool(m_globalConfig, "General", flag.key,
                            lastVersion != 0 && lastVersion < flag.before);
            changed = true;
        }
    }
    if (lastVersion != 0 && lastVersion < MAKE_SEMANTIC_VERSION(24, 0, 0)) {
        if (config_get_bool(m_globalConfig, "General", "DisableHotkeysInFocus"))
            config_set_string(m_globalConfig, "General", "HotkeyFocusType",
                              "DisableHotkeysInFocus");
        changed = true;
    }
    if (changed)
        saveConfig(m_globalConfig);
    // Defaults do not count as user values, so config_has_user_value() can still tell a language
    // that was stored from the en-US set here.
    initGlobalDefaults();
    return true;
}

void obscfg::initGlobalDefaults()
{
    config_set_default_string(m_globalConfig, "General", "Language", "en-US");
    config_set_default_bool(m_globalConfig, "Audio", "DisableAudioDucking", true);
}

// English is loaded first as the base, and without it the call fails. Another language is added on
// top, so a text that it lacks is still found in English.
bool obscfg::initLocale()
{
    ProfileScope profile("OBSApp::InitLocale");
    const char *language = config_get_string(m_globalConfig, "General", "Language");
    const std::string chosen = language ? language : "";

    std::string englishPath;
    if (!getDataFilePath("locale/en-US.ini", englishPath)) {
        Log(RAVO_ERROR, "Failed to find locale/%s.ini", "en-US");
        return false;
    }
    text_lookup_destroy(m_textLookup);
    m_textLookup = text_lookup_create(englishPath.c_str());
    if (!m_textLookup) {
        Log(RAVO_ERROR, "Failed to create locale from file '%s'", englishPath.c_str());
        return false;
    }

    // en-US can be a stored choice or merely the default. Only as the default does it let the
    // user's preferred languages decide.
    const bool userLanguage = config_has_user_value(m_globalConfig, "General", "Language");
    const bool english = astrcmpi(chosen.c_str(), "en-US") == 0;
    if (english && userLanguage)
        return true;
    if (english) {
        std::vector<std::string> tags;
        std::string error;
        if (!getPreferredLocales(tags, error)) {
            Log(RAVO_ERROR, "%s", error.c_str());
            return false;
        }
        // With the tags fr-FR and en-US the French file is tried first; if it is missing or cannot
        // be added, the loop goes on, meets en-US and stops with the English already loaded.
        for (const std::string &tag : tags) {
            if (tag == chosen)
                return true;
            std::string path;
            if (!getDataFilePath("locale/" + tag + ".ini", path)
                || !text_lookup_add(m_textLookup, path.c_str()))
                continue;
            Log(RAVO_INFO, "Using preferred locale '%s'", tag.c_str());
            return true;
        }
        return true;
    }

    // A chosen language whose file is missing or cannot be added is only logged; the English texts
    // remain.
    const std::string file = "locale/" + chosen + ".ini";
    std::string path;
    if (!getDataFilePath(file, path))
        Log(RAVO_ERROR, "Could not find locale file '%s'", file.c_str());
    else if (!text_lookup_add(m_textLookup, path.c_str()))
        Log(RAVO_ERROR, "Failed to add locale file '%s'", path.c_str());
    return true;
}

const char *obscfg::str(const char *key) const
{
    // Falls back to the key itself, so a missing translation still gives a usable text. A text
    // that is found belongs to m_textLookup and ends with it.
    const char *text = key;
    if (m_textLookup)
        text_lookup_getstr(m_textLookup, key, &text);
    return text;
}

void obscfg::initProfileNames()
{
    const char *untitled = str("Untitled");
    for (const char *key : { "Profile", "ProfileDir", "SceneCollection", "SceneCollectionFile" })
        config_set_default_string(m_globalConfig, "Basic", key, untitled);
    if (!config_has_user_value(m_globalConfig, "Basic", "Profile")) {
        config_set_string(m_globalConfig, "Basic", "Profile", untitled);
        config_set_string(m_globalConfig, "Basic", "ProfileDir", untitled);
    }
    if (!config_has_user_value(m_globalConfig, "Basic", "SceneCollection")) {
        config_set_string(m_globalConfig, "Basic", "SceneCollection", untitled);
        config_set_string(m_globalConfig, "Basic", "SceneCollectionFile", untitled);
    }
    if (config_get_bool(m_globalConfig, "Audio", "DisableAudioDucking"))
        disableAudioDucking(true);
    moveBasicToProfiles();
    moveBasicToSceneCollections();
}

// Moves the files of a flat mixtro/basic folder into a first profile's folder. The profiles folder
// doubles as the mark that this has been done: once it exists, nothing is moved again.
void obscfg::moveBasicToProfiles()
{
    char basic[512];
    char profiles[512];
    if (getConfigPath(basic, sizeof(basic), "mixtro/basic") <= 0 || !os_file_exists(basic))
        return;
    if (getConfigPath(profiles, sizeof(profiles), "mixtro/basic/profiles") <= 0
        || os_file_exists(profiles))
        return;
    if (os_mkdir(profiles) == MKDIR_ERROR)
        return;
    const std::string profile = std::string(profiles) + "/" + str("Untitled");
    if (os_mkdir(profile.c_str()) == MKDIR_ERROR)
        return;

    os_glob_t *glob = nullptr;
    if (os_glob((std::string(basic) + "/*.*").c_str(), 0, &glob) != 0)
        return;
    for (std::size_t i = 0; i < glob->gl_pathc; ++i) {
        const os_globent &entry = glob->gl_pathv[i];
        // Points at the last "/" and is appended with it: a profile folder "profiles/Untitled" and
        // "/basic.ini" give "profiles/Untitled/basic.ini".
        const char *slash = std::strrchr(entry.path, '/');
        // scenes.json stays behind for moveBasicToSceneCollections(), which has to find it in the
        // old place.
        if (entry.directory || !slash || astrcmpi(slash + 1, "scenes.json") == 0)
            continue;
        os_rename(entry.path, (profile + slash).c_str());
    }
    os_globfree(glob);
}

void obscfg::moveBasicToSceneCollections()
{
    char basic[512];
    char scenes[512];
    if (getConfigPath(basic, sizeof(basic), "mixtro/basic") <= 0 || !os_file_exists(basic))
        return;
    if (getConfigPath(scenes, sizeof(scenes), "mixtro/basic/scenes") <= 0 || os_file_exists(scenes))
        return;
    if (os_mkdir(scenes) == MKDIR_ERROR)
        return;
    const std::string from = std::string(basic) + "/scenes.json";
    const std::string to = std::string(scenes) + "/" + str("Untitled") + ".json";
    // Without an old scenes.json the rename simply fails, which changes nothing.
    os_rename(from.c_str(), to.c_str());
}

bool obscfg::makeProfileDirectories()
{
    for (const char *name : { "mixtro/basic/profiles", "mixtro/basic/scenes" }) {
        char path[512];
        if (getConfigPath(path, sizeof(path), name) <= 0 || !do_mkdir(path))
            return false;
    }
    return true;
}

// Builds the path of a file in the current profile's folder, or of the folder itself when file is
// null or empty. Returns the length, or 0 or less on failure.
int obscfg::getProfilePath(char *buffer, std::size_t size, const char *file) const
{
    const char *profile
        = m_globalConfig ? config_get_string(m_globalConfig, "Basic", "ProfileDir") : nullptr;
    if (!buffer || !profile)
        return -1;
    char profiles[512];
    const int ret = getConfigPath(profiles, sizeof(profiles), "mixtro/basic/profiles");
    if (ret <= 0)
        return ret;
    const int length = file && *file
        ? std::snprintf(buffer, size, "%s/%s/%s", profiles, profile, file)
        : std::snprintf(buffer, size, "%s/%s", profiles, profile);
    // snprintf() returns the length it wanted to write. For size 512, a length of 511 fits with
    // the final zero, while 512 is refused.
    if (length < 0 || std::size_t(length) >= size)
        return -1; // never a cut path
    return length;
}

bool obscfg::init_basic_config()
{
    ProfileScope profile("OBSBasic::InitBasicConfig");
    char path[512];
    // The empty name asks for the profile's folder itself; its parent was made by
    // makeProfileDirectories(), so os_mkdir() creates just this one level.
    int ret = getProfilePath(path, sizeof(path), "");
    if (ret <= 0) {
        Log(RAVO_ERROR, "init_basic_config| get config path failed, ret = %d", ret);
        return false;
    }
    if (os_mkdir(path) == MKDIR_ERROR)
        return false;
    ret = getProfilePath(path, sizeof(path), "basic.ini");
    if (ret <= 0) {
        Log(RAVO_ERROR, "init_basic_config| get config path(basic.ini) failed, ret = %d", ret);
        return false;
    }
    config_close(m_basicConfig);
    m_basicConfig = nullptr;
    const int code = config_open(&m_basicConfig, path, CONFIG_OPEN_ALWAYS);
    if (code != CONFIG_SUCCESS) {
        Log(RAVO_ERROR, "init_basic_config| open basic config file failed, code = %d", code);
        return false;
    }
    if (!config_get_string(m_basicConfig, "General", "Name")) {
        config_set_string(m_basicConfig, "General", "Name",
                          config_get_string(m_globalConfig, "Basic", "Profile"));
        saveConfig(m_basicConfig);
    }
    return initBasicDefaults();
}

bool obscfg::initBasicDefaults()
{
    config_t *basic = m_basicConfig;
    bool changed = false;
    // FFAudioTrack holds one track number, FFAudioMixes a bit mask: track 2 becomes mask 2, track
    // 3 becomes mask 4. The old key stays, so Pre22.1Settings is what keeps this from running
    // again.
    if (config_has_user_value(basic, "AdvOut", "FFAudioTrack")
        && !config_has_user_value(basic, "AdvOut", "Pre22.1Settings")) {
        const uint64_t mixes = trackMask(config_get_int(basic, "AdvOut", "FFAudioTrack"));
        config_set_int(basic, "AdvOut", "FFAudioMixes", int64_t(mixes));
        config_set_bool(basic, "AdvOut", "Pre22.1Settings", true);
        changed = true;
    }
    if (config_has_user_value(basic, "AdvOut", "RecTrackIndex")
        && !config_has_user_value(basic, "AdvOut", "RecTracks")) {
        config_set_uint(basic, "AdvOut", "RecTracks",
                        trackMask(config_get_int(basic, "AdvOut", "RecTrackIndex")));
        config_remove_value(basic, "AdvOut", "RecTrackIndex");
        changed = true;
    }
    // This save also writes the conversions above, which is why they need a save of their own only
    // in the other branch.
    if (config_get_bool(m_globalConfig, "General", "Pre24.1Defaults")
        && !config_has_user_value(basic, "Twitch", "AddonChoice")) {
        config_set_int(basic, "Twitch", "AddonChoice", 3);
        saveConfig(basic);
    } else if (changed) {
        saveConfig(basic);
    }

    config_set_default_uint(basic, "SimpleOutput", "VBitrate", 2500);
    config_set_default_uint(basic, "SimpleOutput", "ABitrate", 160);
    config_set_default_bool(basic, "SimpleOutput", "UseAdvanced", false);
    config_set_default_bool(basic, "SimpleOutput", "EnforceBitrate", true);
    config_set_default_string(basic, "SimpleOutput", "Preset", "veryfast");
    config_set_default_bool(basic, "Output", "DelayEnable", false);
    config_set_default_uint(basic, "Output", "DelaySec", 20);
    config_set_default_bool(basic, "Output", "DelayPreserve", true);
    config_set_default_bool(basic, "Output", "Reconnect", true);
    config_set_default_uint(basic, "Output", "RetryDelay", 10);
    config_set_default_uint(basic, "Output", "MaxRetries", 20);
    config_set_default_string(basic, "Output", "BindIP", "default");
    config_set_default_bool(basic, "Output", "NewSocketLoopEnable", false);
    config_set_default_bool(basic, "Output", "LowLatencyEnable", false);

    const struct
    {
        const char *width;
        const char *height;
    } sizes[] = { { "BaseCX", "BaseCY" }, { "OutputCX", "OutputCY" } };
    // Defaults alone do not pass the user-value test. If either half of a size is missing, both
    // are written: a stored BaseCX of 1280 without a BaseCY becomes 1600 x 900, not a mix of the
    // two.
    for (const auto &size : sizes) {
        config_set_default_uint(basic, "Video", size.width, 1600);
        config_set_default_uint(basic, "Video", size.height, 900);
        if (!config_has_user_value(basic, "Video", size.width)
            || !config_has_user_value(basic, "Video", size.height)) {
            config_set_uint(basic, "Video", size.width, 1600);
            config_set_uint(basic, "Video", size.height, 900);
            saveConfig(basic);
        }
    }
    return true;
}

void obscfg::setVideoSize(const obs_video_info *info)
{
    if (!info || !m_basicConfig)
        return;
    // In memory only: nothing is saved here, so the file changes only with a later save of this
    // config.
    config_set_uint(m_basicConfig, "Video", "BaseCX", info->base_width);
    config_set_uint(m_basicConfig, "Video", "BaseCY", info->base_height);
    config_set_uint(m_basicConfig, "Video", "OutputCX", info->output_width);
    config_set_uint(m_basicConfig, "Video", "OutputCY", info->output_height);
}

bool obscfg::startup()
{
    Log(RAVO_INFO, "obscfg|startup begin");
    char path[512];
    if (getConfigPath(path, sizeof(path), "mixtro/plugin_config") <= 0) {
        Log(RAVO_ERROR, "startup| get_config_path(%s) failed", "mixtro/plugin_config");
        return false;
    }
    // libobs draws through X11 EGL and reads the keyboard through the same
    // connection; without a display it cannot start.
    if (!m_display)
        m_display = openLibobsDisplay();
    bool started = false;
    if (!m_display)
        Log(RAVO_ERROR, "startup| cannot open the X display");
    else
        started = obs_startup("en-US", path, m_profilerNames);
    Log(RAVO_INFO, "obscfg|startup end");
    return started;
}

void obscfg::addModulePaths()
{
    char path[512];
    // %module% is a placeholder that libobs replaces with a module's name when it searches the
    // path.
    const int length = os_get_program_data_path(path, sizeof(path), "mxitro/plugins/%module%");
    // A path that would not fit the buffer is dropped rather than registered cut short.
    if (length <= 0 || std::size_t(length) >= sizeof(path))
        return;
    const std::string base(path);
    obs_add_module_path((base + "/bin/64bit").c_str(), (base + "/data").c_str());
}

void obscfg::loadModules()
{
    const std::string folder = systemModuleFolder();
    for (const char *name : kSystemModules) {
        loadModule(name, folder + "/" + name + ".so",
                   std::string(MIXTRO_OBS_PLUGIN_DATA_DIR) + "/" + name);
    }

    // Ours lies beside mixtro's own library, else in the module folder.
    std::pair<std::string, std::string> kertc;
    const std::string beside = mixtroFolder();
    // The copy beside mixtro wins; the search over libobs's module paths, including the one from
    // addModulePaths(), is made only without it.
    if (!beside.empty() && os_file_exists((beside + "/" + kKertcModule + ".so").c_str()))
        kertc = { beside + "/" + kKertcModule + ".so", beside + "/" + kKertcModule + "/data" };
    else
        obs_find_modules2(findKertcModule, &kertc);
    if (kertc.first.empty())
        Log(RAVO_ERROR, "obscfg|load module %s failed: not found", kKertcModule);
    else
        loadModule(kKertcModule, kertc.first, kertc.second);
}

void obscfg::connectSourceSignals(const SourceSignals &handlers)
{
    // Connecting again replaces the earlier handlers instead of adding to them, so no event
    // arrives twice.
    disconnectSignals();
    signal_handler_t *handler = obs_get_signal_handler();
    const struct
    {
        const char *name;
        SignalCallback callback;
    } connections[] = { { "source_create", handlers.created },
                        { "source_remove", handlers.removed },
                        { "source_activate", handlers.activated } };
    for (const auto &connection : connections) {
        if (!connection.callback)
            continue;
        signal_handler_connect_ref(handler, connection.name, connection.callback, m_controller);
        // The data pointer is recorded with the connection: a disconnect has to name the same
        // callback and data, and by then m_controller may already be the new controller.
        m_signals.push_back({ handler, connection.name, connection.callback, m_controller });
    }
}

void obscfg::disconnectSignals()
{
    for (const SignalConnection &connection : m_signals)
        signal_handler_disconnect(connection.handler, connection.signal.c_str(),
                                  connection.callback, connection.data);
    m_signals.clear();
}

void obscfg::setDefaultEncoder()
{
    // Installations marked as older than 23 stay with x264 even when NVENC is there.
    const bool pre23 = config_get_bool(m_globalConfig, "General", "Pre23Defaults");
    bool nvenc = false;
    const char *id = nullptr;
    // Finds only encoders whose modules are loaded, so this must come after loadModules().
    for (std::size_t i = 0; !nvenc && obs_enum_encoder_types(i, &id); ++i)
        nvenc = std::strcmp(id, "ffmpeg_nvenc") == 0;
    // A default only: a StreamEncoder stored in the config still wins.
    config_set_default_string(m_basicConfig, "SimpleOutput", "StreamEncoder",
                              nvenc && !pre23 ? "nvenc" : "x264");
}

bool obscfg::initService()
{
    ProfileScope profile("OBSBasic::InitService");
    char path[512];
    const int ret = getProfilePath(path, sizeof(path), "service.json");
    if (ret <= 0) {
        Log(RAVO_ERROR, "obscfg||load service failed, ret = %d", ret);
    } else {
        obs_service_release(m_service);
        m_service = obs_service_create("rtmp_custom", "default_service", nullptr, nullptr);
        // Without settings an empty object is written and m_service is not touched, so this also
        // works when the creation above gave null.
        writeServiceFile(path, false);
        if (m_service) {
            Log(RAVO_INFO, "obscfg||init service| load service success!");
            return true;
        }
    }
    obs_service_release(m_service);
    m_service = obs_service_create("rtmp_common", "default_service", nullptr, nullptr);
    if (!m_service) {
        Log(RAVO_ERROR, "init service|obs_service_create failed!");
        return false;
    }
    return true;
}

// service.json: an empty object at start-up, then the service's type and
// settings. The stream key stays in memory only: the file says "key": "" and
// is readable by its owner alone.
void obscfg::writeServiceFile(const char *path, bool withSettings)
{
    obs_data_t *data = obs_data_create();
    bool saved;
    if (withSettings) {
        obs_data_set_string(data, "type", obs_service_get_type(m_service));
        obs_data_t *current = obs_service_get_settings(m_service);
        // The key is blanked in a copy: current is the service's own settings object, and clearing
        // the key there would take it from the stream.
        obs_data_t *settings = obs_data_create();
        obs_data_apply(settings, current);
        obs_data_set_string(settings, "key", "");
        obs_data_set_obj(data, "settings", settings);
        obs_data_release(settings);
        obs_data_release(current);
        saved = obs_data_save_json(data, path);
        if (!saved)
            Log(RAVO_WARN, "Failed to save service");
    } else {
        saved = obs_data_save_json_safe(data, path, "tmp", "bak");
    }
    obs_data_release(data);
    if (saved)
        chmod(path, S_IRUSR | S_IWUSR);
}

void obscfg::initTransitions()
{
    std::vector<obs_source_t *> transitions;
    const char *id = nullptr;
    for (std::size_t i = 0; obs_enum_transition_types(i, &id); ++i) {
        if (obs_is_source_configurable(id))
            continue;
        obs_source_t *transition
            = obs_source_create_private(id, obs_source_get_display_name(id), nullptr);
        if (!transition)
            continue;
        signal_handler_t *handler = obs_source_get_signal_handler(transition);
        signal_handler_connect(handler, "transition_video_stop", logTransitionStop, this);
        signal_handler_connect(handler, "transition_stop", logTransitionFullStop, this);
        transitions.push_back(transition); // the creation reference is the list's own
    }

    if (!transitions.empty()) {
        obs_source_t *transition = transitions.front();
        obs_source_t *old = obs_get_output_source(0);
        // An old output is swapped rather than overwritten, so that the new transition takes over
        // what the old one was showing.
        if (old) {
            obs_transition_swap_begin(transition, old);
            obs_set_output_source(0, transition);
            obs_transition_swap_end(transition, old);
        } else {
            obs_set_output_source(0, transition);
        }
        obs_source_release(old);
    }
    // Channel 0 has its own reference to the first transition, so that one lives on; the others
    // end here with the list's reference.
    for (obs_source_t *transition : transitions)
        obs_source_release(transition);
}

// Takes over the caller's reference and releases it on every path, also for a source that is no
// scene. The scene is shown only if channel 0 already holds a transition.
void obscfg::setScene(obs_source_t *source)
{
    if (obs_scene_from_source(source)) {
        obs_source_t *transition = obs_get_output_source(0);
        if (transition)
            obs_transition_set(transition, source);
        obs_source_release(transition);
    }
    obs_source_release(source);
}

// Text ending in "/live/abc" gives a server ending in "/live/" and the key "abc"; the server keeps
// its slash. A slash at the very end gives an empty key and still true; null or no slash gives
// false and leaves both strings as they were.
bool obscfg::splitRtmpUrl(const char *url, std::string *server, std::string *key)
{
    const char *slash = url ? std::strrchr(url, '/') : nullptr;
    if (!slash)
        return false;
    server->assign(url, slash + 1);
    key->assign(slash + 1);
    return true;
}

bool obscfg::update_service(const char *url)
{
    std::string server;
    std::string key;
    if (!splitRtmpUrl(url, &server, &key)) {
        // The pointer is logged and not the text, whose last part is the stream key.
        Log(RAVO_ERROR, "obscfg||update service: invalid argument. url is %p.",
            static_cast<const void *>(url));
        return false;
    }
    if (!m_service) {
        Log(RAVO_ERROR, "obscfg||update service: no service.");
        return false;
    }
    Log(RAVO_INFO, "obscfg||update service: begin.");
    bool result = false;
    obs_data_t *settings = obs_service_get_settings(m_service);
    if (!settings) {
        Log(RAVO_ERROR, "obscfg||update service: memory error!");
    } else {
        obs_data_set_string(settings, "server", server.c_str());
        obs_data_set_string(settings, "key", key.c_str());
        obs_data_set_bool(settings, "use_auth", false);
        obs_data_set_bool(settings, "bwtest", false);
        obs_service_update(m_service, settings);
        obs_data_release(settings);
        result = true;

        // The service in memory is already updated, so a failure to write the file does not change
        // the result.
        char path[512];
        if (getProfilePath(path, sizeof(path), "service.json") > 0)
            writeServiceFile(path, true);
    }
    Log(RAVO_INFO, "obscfg||update service: end.");
    return result;
}
