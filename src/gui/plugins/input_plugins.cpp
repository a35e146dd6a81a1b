#include "gui/plugins/input_plugins.h"

#include "common/base/log.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace qorgui {

namespace {

constexpr const char* kLogSource = "../src/gui/htmlwidget";
constexpr char kKeyPrefix[] = "plugins/input_";
constexpr char kFilePrefix[] = "input_";
constexpr char kSuffix[] = ".so";

bool name_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

bool valid_name(const std::string& name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), name_char);
}

std::string key_of(const std::string& name)
{
    return kKeyPrefix + name + kSuffix;
}

// The process-wide registry, made on first use.
struct Registry {
    std::mutex mutex;
    std::map<std::string, InputPlugin> entries;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void enter(const std::string& key, const InputPlugin& plugin)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.entries[key] = plugin;
}

// The plugin name of a folder entry input_<name>.so, empty when the entry has another name.
std::string plugin_of_file(const std::string& file)
{
    const size_t prefix = sizeof(kFilePrefix) - 1, suffix = sizeof(kSuffix) - 1;
    if (file.size() <= prefix + suffix || file.compare(0, prefix, kFilePrefix) != 0 ||
        file.compare(file.size() - suffix, suffix, kSuffix) != 0)
        return std::string();
    const std::string name = file.substr(prefix, file.size() - prefix - suffix);
    return valid_name(name) ? name : std::string();
}

} // namespace

PluginCall parse_plugin_attribute(const std::string& attribute)
{
    PluginCall result;
    const size_t end = std::find_if_not(attribute.begin(), attribute.end(), name_char) - attribute.begin();
    result.plugin = attribute.substr(0, end);
    result.library = key_of(result.plugin);
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto at = std::find_if(attribute.begin(), attribute.end(), space);
    at = std::find_if_not(at, attribute.end(), space);
    result.argument.assign(at, attribute.end());
    return result;
}

bool register_input_plugin(const std::string& name, InputStartFunction start, InputPollFunction poll,
                           InputEndFunction end)
{
    if (!valid_name(name))
        return false;
    enter(key_of(name), InputPlugin{start, poll, end});
    return true;
}

int load_input_plugins(const std::string& folder)
{
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Cannot read input plugin folder %s\n",
                        folder.c_str());
        return -1;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = plugin_of_file(entry->d_name);
        if (!name.empty())
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    // a path with a '/' in it: dlopen opens that file and searches no library path
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    int entered = 0;
    for (const std::string& name : names) {
        const std::string path = base + kFilePrefix + name + kSuffix;
        // the entry itself must be a regular file: a link could lead out of the folder
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* error = dlerror();
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Cannot load input plugin %s: %s\n",
                            path.c_str(), error ? error : "");
            continue;
        }
        InputPlugin plugin;
        plugin.start = reinterpret_cast<InputStartFunction>(dlsym(library, "input_start"));
        plugin.poll = reinterpret_cast<InputPollFunction>(dlsym(library, "input_poll"));
        plugin.end = reinterpret_cast<InputEndFunction>(dlsym(library, "input_end"));
        enter(key_of(name), plugin);
        ++entered;
    }
    return entered;
}

std::optional<InputPlugin> find_input_plugin(const std::string& library)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.entries.find(library);
    if (it == r.entries.end())
        return std::nullopt;
    return it->second;
}

} // namespace qorgui
