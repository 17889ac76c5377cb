#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct calldata;
struct config_data;
struct obs_scene;
struct obs_service;
struct obs_source;
struct obs_video_info;
struct profiler_name_store;
struct signal_handler;
struct text_lookup;

namespace ravo {
namespace mixcore {
class Controler;
}
} // namespace ravo

// mixtro's settings of the stream library and its start-up: the folders and
// ini files under the user's configuration folder, the interface language,
// the profile, libobs with its modules, the streaming service, the output
// transition and the scene the streams go into. One object per process.
class obscfg
{
public:
    using SignalCallback = void (*)(void *data, calldata *params);
    // The controller's handlers of libobs's global source signals.
    struct SourceSignals
    {
        SignalCallback created = nullptr; // "source_create"
        SignalCallback removed = nullptr; // "source_remove"
        SignalCallback activated = nullptr; // "source_activate"
    };

    obscfg();
    ~obscfg();

    obscfg(const obscfg &) = delete;
    obscfg &operator=(const obscfg &) = delete;

    // Starts libobs with service, transition and scene; false after a logged
    // failure, leaving what the finished steps made.
    bool init(ravo::mixcore::Controler *controller, const SourceSignals &handlers);
    // The settings part of init(): folders, global.ini, locale, profile and basic.ini.
    bool initSettings();
    // Hands the running stream library to another controller: the source
    // signals carry it as their data from here on.
    void setController(ravo::mixcore::Controler *controller, const SourceSignals &handlers);
    // Sets the RTMP server (the URL up to and including its last '/') and the
    // stream key (the rest); false for a URL without '/' or without a service.
    bool update_service(const char *url);
    // Keeps the controller's canvas and output sizes in basic.ini (not saved).
    void setVideoSize(const obs_video_info *info);

    static bool splitRtmpUrl(const char *url, std::string *server, std::string *key);

    // Settings store and locale.
    int getConfigPath(char *buffer, std::size_t size, const char *name) const;
    bool do_mkdir(const char *path);
    bool make_user_directories();
    bool init_global_config();
    void initGlobalDefaults();
    bool initLocale();
    const char *str(const char *key) const;

    // Profile.
    void initProfileNames();
    void moveBasicToProfiles();
    void moveBasicToSceneCollections();
    bool makeProfileDirectories();
    int getProfilePath(char *buffer, std::size_t size, const char *file) const;
    bool init_basic_config();
    bool initBasicDefaults();

    // Start-up.
    bool startup();
    void addModulePaths();
    void loadModules();
    void connectSourceSignals(const SourceSignals &handlers);
    void setDefaultEncoder();
    bool initService();
    void initTransitions();
    void setScene(obs_source *source);

    ravo::mixcore::Controler *controller() const { return m_controller; }
    config_data *basicConfig() const { return m_basicConfig; }
    config_data *globalConfig() const { return m_globalConfig; }
    obs_service *service() const { return m_service; }
    obs_scene *defaultScene() const { return m_defaultScene; }

private:
    struct SignalConnection
    {
        signal_handler *handler;
        std::string signal;
        SignalCallback callback;
        void *data;
    };

    void disconnectSignals();
    void writeServiceFile(const char *path, bool withSettings);

    ravo::mixcore::Controler *m_controller = nullptr;
    profiler_name_store *m_profilerNames = nullptr;
    config_data *m_basicConfig = nullptr;
    config_data *m_globalConfig = nullptr;
    obs_service *m_service = nullptr;
    std::vector<SignalConnection> m_signals;
    obs_scene *m_defaultScene = nullptr;
    obs_scene *m_sceneHolder = nullptr; // keeps the scene when no transition holds it
    text_lookup *m_textLookup = nullptr;
    void *m_display = nullptr;
};
