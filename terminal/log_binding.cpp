#include "terminal/log_binding.h"

#include "common/base/log.h"
#include "terminal/liblog_api.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace qorterminal {

const char* const kLogLibraryPath = QOR_LIBLOG_PATH;

namespace {

using GetVersionFn = decltype(&log_getVersion);
using InitFn = decltype(&LogAPI_Init2);
using VprintfFn = decltype(&LogAPI_vprintf2);

// Only the client channels write through the library.
struct ClientChannel {
    int channel;
    const char* name;
};
constexpr ClientChannel kClientChannels[] = {{qorhtml::kLogChannelGuiClient, "GUICL"},
                                             {qorhtml::kLogChannelPrtClient, "PRTCL"}};

struct Version {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;
};
constexpr Version kOldestVersion = {2, 7, 0};

// What start-up bound; written once during start-up, read-only afterwards.
struct Binding {
    std::mutex pathMutex; // the path may be installed while another thread starts up
    std::string path;
    void* library = nullptr;
    VprintfFn vprintf = nullptr;
    int handles[4] = {-1, -1, -1, -1};
};

// Never destroyed: detached threads and static destructors may still log during exit.
Binding& binding()
{
    static Binding* instance = new Binding;
    return *instance;
}

std::string processText()
{
    return "PID " + std::to_string(getpid());
}

// One decimal number of at most UINT_MAX at `text`; advances `text` past it.
std::optional<unsigned> readNumber(const char*& text)
{
    if (*text < '0' || *text > '9')
        return std::nullopt;
    unsigned long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + unsigned(*text - '0');
        if (value > UINT_MAX)
            return std::nullopt;
    }
    return unsigned(value);
}

// "major.minor.patch" as the "%u.%u.%u" reading takes it: three numbers, anything after the third
// ignored; no signs, blanks or numbers beyond 32 bits.
std::optional<Version> parseVersion(const char* text)
{
    unsigned parts[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && *text++ != '.')
            return std::nullopt;
        const std::optional<unsigned> number = readNumber(text);
        if (!number)
            return std::nullopt;
        parts[i] = *number;
    }
    return Version{parts[0], parts[1], parts[2]};
}

bool olderThan(const Version& a, const Version& b)
{
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    return a.patch < b.patch;
}

// The version check: true when the library may be used.
bool versionAccepted(GetVersionFn getVersion, const std::string& path, const std::string& pid)
{
    const char* version = getVersion();
    std::fprintf(stderr, "DBGLOG <%s>: Found liblog (%s), version: %s.\n", pid.c_str(), path.c_str(),
                 version ? version : "none");
    const std::optional<Version> parsed = version ? parseVersion(version) : std::nullopt;
    if (!parsed) {
        std::fprintf(stderr, "DBGLOG <%s>: liblog wrong version format '%s' returned, logging disabled.\n",
                     pid.c_str(), version ? version : "null");
        return false;
    }
    if (olderThan(*parsed, kOldestVersion)) {
        std::fprintf(stderr, "DBGLOG <%s>: liblog '%s' too old (<2.7.0), logging disabled.\n", pid.c_str(),
                     version);
        return false;
    }
    return true;
}

// Loads the library, checks its version and functions and opens the client channels; any failure
// leaves it unloaded with nothing bound, so the text lines stay in force.
void startBinding()
{
    Binding& b = binding();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(b.pathMutex);
        path = b.path;
    }
    const std::string pid = processText();

    // a name without a leading slash would be searched along LD_LIBRARY_PATH: the environment
    // must not choose the code the terminal loads
    void* library = path.empty() || path[0] != '/' ? nullptr : dlopen(path.c_str(), RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "DBGLOG <%s>: dlopen(%s) returned 0, logging disabled.\n", pid.c_str(),
                     path.c_str());
        return;
    }
    auto getVersion = reinterpret_cast<GetVersionFn>(dlsym(library, "log_getVersion"));
    if (!getVersion) {
        std::fprintf(stderr, "DBGLOG <%s>: liblog missing symbol '_log_getVersion', logging disabled.\n",
                     pid.c_str());
        dlclose(library);
        return;
    }
    if (!versionAccepted(getVersion, path, pid)) {
        dlclose(library);
        return;
    }
    void* init = dlsym(library, "LogAPI_Init2");
    void* levelEnough = dlsym(library, "LogAPI_LevelEnough2");
    void* vprintf = dlsym(library, "LogAPI_vprintf2");
    if (!init || !levelEnough || !vprintf) {
        std::fprintf(stderr, "DBGLOG <%s>: liblog missing symbol (%p,%p,%p), logging disabled.\n",
                     pid.c_str(), init, levelEnough, vprintf);
        dlclose(library);
        return;
    }

    bool opened = false;
    for (const ClientChannel& client : kClientChannels) {
        const int handle = reinterpret_cast<InitFn>(init)(client.name);
        b.handles[client.channel] = handle;
        std::fprintf(stderr,
                     "DBGLOG <%s>: LogAPI_Init2(\"%s\") returned %d, liblog initialization for %s %s.\n",
                     pid.c_str(), client.name, handle, client.name, handle == -1 ? "failed" : "successful");
        opened = opened || handle >= 0;
    }
    if (!opened) {
        dlclose(library);
        return;
    }
    b.library = library;
    b.vprintf = reinterpret_cast<VprintfFn>(vprintf);
}

// Hands the message of a channel with a handle to the library, levels 0-7 as 1-8 and any other
// level as 0.
bool writeBinding(int channel, const char* file, int line, unsigned level, const char* format, va_list args)
{
    const Binding& b = binding();
    const int handle = b.handles[channel];
    if (!b.vprintf || handle < 0)
        return false;
    b.vprintf(handle, level <= qorhtml::kLogDebug ? int(level) + 1 : 0, file, line, format, args);
    return true;
}

} // namespace

bool installLogBinding(const char* path)
{
    static const qorhtml::LogBackend kBackend = {startBinding, writeBinding};
    Binding& b = binding();
    {
        std::lock_guard<std::mutex> lock(b.pathMutex);
        b.path = path ? path : "";
    }
    return qorhtml::dbgLogSetBackend(&kBackend);
}

} // namespace qorterminal
