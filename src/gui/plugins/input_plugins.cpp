#include "gui/plugins/input_plugins.h"

#include "common/base/log.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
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

// The user whose files and folders may hold plugins besides root: this process's, or the one a
// test names.
std::optional<uid_t>& trustedUserSetting()
{
    static std::optional<uid_t> user;
    return user;
}

uid_t trustedUser()
{
    return trustedUserSetting().value_or(geteuid());
}

std::function<void(const std::string&)>& checkedHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool trustedOwner(const struct stat& status)
{
    return status.st_uid == 0 || status.st_uid == trustedUser();
}

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// Why a folder cannot hold plugins, empty when it can: a folder of the user or root, which nobody
// else may write to unless it is sticky (then others cannot replace what the user or root put there).
std::string folderRefusal(const struct stat& status)
{
    if (!S_ISDIR(status.st_mode))
        return "not a folder";
    if (!trustedOwner(status))
        return "owned by user " + std::to_string(status.st_uid) + ", neither this user nor root";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return "writable by group or others and not sticky (mode " + octal(status.st_mode) + ")";
    return std::string();
}

// Why an open plugin file cannot be loaded, empty when it can: a regular file of the user or root
// that nobody else may write to.
std::string fileRefusal(const struct stat& status)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    if (!trustedOwner(status))
        return "owned by user " + std::to_string(status.st_uid) + ", neither this user nor root";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "writable by group or others (mode " + octal(status.st_mode) + ")";
    return std::string();
}

// Libraries loaded through a descriptor, by the file's device and inode. The loader knows such a
// library by the name "/proc/self/fd/N" from then on, so its descriptor stays open (no other file
// may come to carry that name), and a file loaded before is not opened by the loader again.
std::map<std::pair<dev_t, ino_t>, void*>& loadedLibraries()
{
    static std::map<std::pair<dev_t, ino_t>, void*> libraries;
    return libraries;
}

std::mutex& loaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

void refuse(const std::string& what, const std::string& reason)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Input plugin %s refused: %s\n", what.c_str(),
                    reason.c_str());
}

// Opens one candidate of the folder without following a link, checks the open file and loads that
// very file; the library, or null (refused or failed, and logged).
void* loadChecked(int folder, const std::string& path, const std::string& file)
{
    // O_NONBLOCK: a FIFO of that name must not hold the open until a writer comes
    const int fd = openat(folder, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        refuse(path, errno == ELOOP ? std::string("a symbolic link")
                                    : std::string("cannot be opened: ") + std::strerror(errno));
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        refuse(path, std::string("cannot be examined: ") + std::strerror(errno));
        close(fd);
        return nullptr;
    }
    if (const std::string reason = fileRefusal(status); !reason.empty()) {
        refuse(path, reason);
        close(fd);
        return nullptr;
    }
    if (const auto& hook = checkedHook())
        hook(path);
    auto& libraries = loadedLibraries();
    const auto key = std::make_pair(status.st_dev, status.st_ino);
    if (const auto known = libraries.find(key); known != libraries.end()) {
        close(fd);
        return known->second;
    }
    // what was checked is what runs: the loader reads the open file, not the name again
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    void* library = dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Cannot load input plugin %s: %s\n",
                        path.c_str(), error ? error : "");
        close(fd);
        return nullptr;
    }
    libraries.emplace(key, library);
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "Input plugin loaded: %s\n", path.c_str());
    return library;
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
    // one load at a time: the descriptors and libraries loaded, and the seams, are shared
    std::lock_guard<std::mutex> loading(loaderMutex());
    const int dirFd = folder.empty() ? -1 : open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // the listing reads the folder that was opened, and the candidates are opened in it
    const int listFd = dirFd < 0 ? -1 : fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Cannot read input plugin folder %s\n",
                        folder.c_str());
        if (dirFd >= 0)
            close(dirFd);
        return -1;
    }
    struct stat status;
    const std::string reason =
        fstat(dirFd, &status) != 0 ? std::string("cannot be examined") : folderRefusal(status);
    if (!reason.empty()) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "Input plugin folder %s refused: %s\n",
                        folder.c_str(), reason.c_str());
        closedir(dir);
        close(dirFd);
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
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    int entered = 0;
    for (const std::string& name : names) {
        const std::string file = kFilePrefix + name + kSuffix;
        void* library = loadChecked(dirFd, base + file, file);
        if (!library)
            continue;
        InputPlugin plugin;
        plugin.start = reinterpret_cast<InputStartFunction>(dlsym(library, "input_start"));
        plugin.poll = reinterpret_cast<InputPollFunction>(dlsym(library, "input_poll"));
        plugin.end = reinterpret_cast<InputEndFunction>(dlsym(library, "input_end"));
        enter(key_of(name), plugin);
        ++entered;
    }
    close(dirFd);
    return entered;
}

void set_plugin_trusted_user(std::optional<unsigned> user)
{
    std::lock_guard<std::mutex> loading(loaderMutex());
    trustedUserSetting() = user ? std::optional<uid_t>(uid_t(*user)) : std::nullopt;
}

void set_plugin_checked_hook(std::function<void(const std::string& path)> hook)
{
    std::lock_guard<std::mutex> loading(loaderMutex());
    checkedHook() = std::move(hook);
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
