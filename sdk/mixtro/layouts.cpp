#include "layouts.h"

#include "ravolog.h"

#include <obs.h>
#include <util/platform.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ravo {
namespace mixcore {

namespace {

std::map<int32_t, LayoutDesc> &registry()
{
    static std::map<int32_t, LayoutDesc> descriptions;
    return descriptions;
}

const char *const kPresetFolders[] = { "540P", "720P", "1080P" };

std::string stringOf(obs_data_t *data, const char *key)
{
    const char *value = obs_data_get_string(data, key);
    return value ? value : "";
}

// The whole file, or empty when it is no regular file, cannot be read, is
// empty or is larger than layouts::kMaxFileBytes (logged: a file that size is
// a mistake worth seeing). No more than its size is read, so a file that grows
// meanwhile is skipped, not read without end.
std::string readFile(const std::string &path)
{
    std::string content;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 1)
        return content;
    if (info.st_size > layouts::kMaxFileBytes) {
        Log(RAVO_ERROR, "layouts::init(no param), %s has %lld bytes, more than %lld: skipped",
            path.c_str(), static_cast<long long>(info.st_size), layouts::kMaxFileBytes);
        return content;
    }
    FILE *file = os_fopen(path.c_str(), "rb");
    if (!file)
        return content;
    const std::size_t size = std::size_t(info.st_size);
    content.resize(size + 1);
    const std::size_t read = std::fread(&content[0], 1, size + 1, file);
    std::fclose(file);
    content.resize(read > size ? 0 : read);
    return content;
}

} // namespace

bool layouts::init(int32_t resolution)
{
    Log(RAVO_INFO, "layouts::init(no param), begin");
    if (resolution < 0 || resolution > 2) {
        Log(RAVO_ERROR, "layouts::init(no param), invalid parameters!");
        return false;
    }
    char folder[64];
    std::snprintf(folder, sizeof(folder), "./%s/%s", "layouts", kPresetFolders[resolution]);

    // Read in name order, so which file wins a duplicate key does not depend
    // on the file system.
    std::vector<std::string> files;
    if (os_dir_t *dir = os_opendir(folder)) {
        while (os_dirent *entry = os_readdir(dir)) {
            if (!entry->directory)
                files.emplace_back(entry->d_name);
        }
        os_closedir(dir);
    }
    std::sort(files.begin(), files.end());

    for (const std::string &name : files) {
        const std::string content = readFile(std::string(folder) + "/" + name);
        if (content.empty())
            continue;
        LayoutDesc desc;
        if (parse(content.c_str(), &desc))
            registry().emplace(desc.key, std::move(desc));
    }

    if (registry().empty()) {
        Log(RAVO_ERROR,
            "layouts::init(no param), failed, there is no any layout, maybe the layout config "
            "files are not exist or the format isn't right");
        return false;
    }
    Log(RAVO_INFO, "layouts::init(no param), finished, there are %d layout config files.",
        int(registry().size()));
    return true;
}

bool layouts::parse(const char *json, LayoutDesc *desc)
{
    obs_data_t *data = obs_data_create_from_json(json);
    if (!data)
        return false;
    desc->title = stringOf(data, "title");
    desc->description = stringOf(data, "description");
    desc->comment = stringOf(data, "comment");
    desc->name = stringOf(data, "name");
    desc->key = int32_t(obs_data_get_int(data, "key"));
    const long long count = obs_data_get_int(data, "wincnt");
    // The count sizes the window slots: refuse what no layout can mean.
    const bool valid = count >= 0 && count <= kMaxWindows;
    desc->wincnt = valid ? int32_t(count) : 0;
    for (int32_t i = 0; valid && i < desc->wincnt; ++i) {
        char key[32];
        std::snprintf(key, sizeof(key), "source%d", i);
        obs_data_t *object = obs_data_get_obj(data, key);
        if (!object)
            continue;
        LayoutWindow window;
        window.index = int32_t(obs_data_get_int(object, "index"));
        window.top = int32_t(obs_data_get_int(object, "top"));
        window.left = int32_t(obs_data_get_int(object, "left"));
        window.height = int32_t(obs_data_get_int(object, "height"));
        window.width = int32_t(obs_data_get_int(object, "width"));
        desc->windows.emplace(window.index, window);
        obs_data_release(object);
    }
    obs_data_release(data);
    return valid;
}

const LayoutDesc *layouts::find(int32_t key)
{
    const auto found = registry().find(key);
    return found == registry().end() ? nullptr : &found->second;
}

std::size_t layouts::size()
{
    return registry().size();
}

} // namespace mixcore
} // namespace ravo
