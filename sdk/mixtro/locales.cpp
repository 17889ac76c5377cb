/*
 * Finds the translation files and picks the interface languages that suit the user.
 * getPreferredLocales() reads the list with getLocaleNames(), which finds locale.ini through
 * getDataFilePath(), and matches the user's languages against it. Results are appended to the
 * caller's vectors, which are not cleared first.
 */
#include "locales.h"

#include "platformservices.h"

#include <util/config-file.h>
#include <util/platform.h>

#include <algorithm>
#include <cstdio>

bool getDataFilePath(const std::string &file, std::string &path)
{
    for (const char *folder : { "data/obs-studio/", "../../data/obs-studio/" }) {
        path = folder + file;
        std::printf("Attempted path: %s\n", path.c_str());
        if (os_file_exists(path.c_str()))
            return true;
    }
    return false;
}

bool getLocaleNames(std::vector<std::pair<std::string, std::string>> &names, std::string &error)
{
    std::string path;
    if (!getDataFilePath("locale.ini", path)) {
        error = "Could not find locale.ini path";
        return false;
    }
    config_t *config = nullptr;
    if (config_open(&config, path.c_str(), CONFIG_OPEN_EXISTING) != CONFIG_SUCCESS) {
        error = "Could not open locale.ini";
        return false;
    }
    const std::size_t count = config_num_sections(config);
    for (std::size_t i = 0; i < count; ++i) {
        const char *tag = config_get_section(config, i);
        const char *name = config_get_string(config, tag, "Name");
        // A section without a Name still counts, with an empty display name.
        names.emplace_back(tag, name ? name : "");
    }
    config_close(config);
    return true;
}

bool getPreferredLocales(std::vector<std::string> &tags, std::string &error)
{
    std::vector<std::pair<std::string, std::string>> names;
    if (!getLocaleNames(names, error))
        return false;
    for (const std::string &language : getUserPreferredLocales()) {
        const std::string *chosen = nullptr;
        for (const auto &name : names) {
            // The whole tag must begin the language: "pt-BR" matches the tag "pt-BR", but plain
            // "pt" does not and goes to the two-letter pass, which takes the first tag starting
            // with "pt".
            if (language.compare(0, name.first.size(), name.first) == 0) {
                chosen = &name.first;
                break;
            }
        }
        if (!chosen) {
            for (const auto &name : names) {
                if (language.size() >= 2 && name.first.compare(0, 2, language, 0, 2) == 0) {
                    chosen = &name.first;
                    break;
                }
            }
        }
        // Two languages can lead to the same tag; its first place in the user's order is kept.
        if (chosen && std::find(tags.begin(), tags.end(), *chosen) == tags.end())
            tags.push_back(*chosen);
    }
    return true;
}
