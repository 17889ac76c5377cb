/*
 * Answers what the stream library asks of the system: the languages the user wants, the folder its
 * own code was loaded from and the X display for libobs. The languages come from environment
 * variables, and each value passes through one helper that normalises or drops it. The opened
 * display is shared with libobs and is given back through the closing function.
 */
#include "platformservices.h"

#include <obs-nix-platform.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

void addLocale(std::vector<std::string> &locales, std::string name)
{
    // "de_DE.UTF-8@euro" is cut at the dot and ends as "de-DE".
    const std::size_t cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.resize(cut);
    if (name.empty() || name == "C" || name == "POSIX")
        return;
    for (char &c : name)
        if (c == '_')
            c = '-';
    locales.push_back(name);
}

} // namespace

std::vector<std::string> getUserPreferredLocales()
{
    std::vector<std::string> locales;
    if (const char *language = std::getenv("LANGUAGE")) {
        const std::string list(language);
        std::size_t start = 0;
        // For "de:en" the pieces start at 0 and 3; start then becomes 6, past the size of 5, and
        // the loop ends. addLocale drops empty pieces.
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            addLocale(locales, list.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const char *variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (const char *value = std::getenv(variable))
            addLocale(locales, value);
    }
    return locales;
}

bool disableAudioDucking(bool)
{
    return false;
}

std::string mixtroFolder()
{
    Dl_info info {};
    // The address of this very function leads dladdr to the file that contains it.
    if (!dladdr(reinterpret_cast<void *>(&mixtroFolder), &info) || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    // Symbolic links are resolved to reach the real file's folder; if that fails, the loader's
    // path is used as it is.
    std::string file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

void *openLibobsDisplay()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    obs_set_nix_platform(OBS_NIX_PLATFORM_X11_EGL);
    obs_set_nix_platform_display(display);
    return display;
}

void closeLibobsDisplay(void *display)
{
    // libobs was given this same pointer, so it must have finished drawing before the display is
    // closed.
    if (display)
        XCloseDisplay(static_cast<Display *>(display));
}
