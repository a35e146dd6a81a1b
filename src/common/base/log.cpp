#include "common/base/log.h"

#include "common/base/string_helpers.h"
#include "common/base/timespec.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

#include <unistd.h>

namespace qorhtml {

std::atomic<int> dbgLogGuiMask{0};
std::atomic<int> dbgLogPrtMask{0};

namespace {

const char* const kChannelNames[] = {"GUI", "GUICL", "PRT", "PRTCL"};
const char* const kLevelNames[] = {"emerg", "alert", "critical", "error", "warning", "note", "info", "debug"};

// Serialises the writing of lines and the swap of the log file.
std::mutex gLogMutex;
// Null stands for standard error, so that logging from static initialisers works.
FILE* gLogFile = nullptr;
std::once_flag gInitOnce;
// Guards the installation of the back end against a concurrent start-up.
std::mutex gBackendMutex;
bool gStarted = false;
const LogBackend* gBackend = nullptr;

// Never destroyed: detached threads and static destructors may still log during exit.
std::string& applicationName()
{
    static std::string* name = new std::string;
    return *name;
}

std::string processText()
{
    return "PID " + std::to_string(getpid());
}

// atoi rules (leading blanks, sign, decimal digits; anything else 0), clamped to int
// instead of overflowing.
int maskValue(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The back end chosen at start-up; fixed from then on.
const LogBackend* startedBackend()
{
    std::lock_guard<std::mutex> lock(gBackendMutex);
    gStarted = true;
    return gBackend;
}

void initialise()
{
    const LogBackend* backend = startedBackend();
    if (applicationName().empty())
        applicationName() = "RUZERU";
    std::string gui, prt;
    const bool haveGui = getEnv("GUI_LOGMASK", gui);
    const bool havePrt = getEnv("PRT_LOGMASK", prt);
    if (haveGui)
        dbgLogGuiMask = maskValue(gui);
    if (havePrt)
        dbgLogPrtMask = maskValue(prt);
    if (haveGui || havePrt)
        std::fprintf(stderr, "DBGLOG <%s>: Use %s for logging (GUI_LOGMASK=%d, PRT_LOGMASK=%d)\n",
                     processText().c_str(), "stderr", dbgLogGuiMask.load(), dbgLogPrtMask.load());
    else if (backend && backend->start)
        backend->start();
}

const char* fileField(const char* file)
{
    if (!file)
        return "";
    const char* field = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\')
            field = p + 1;
    return field;
}

} // namespace

void dbgLogInit()
{
    std::call_once(gInitOnce, initialise);
}

bool dbgLogSetBackend(const LogBackend* backend)
{
    std::lock_guard<std::mutex> lock(gBackendMutex);
    if (gStarted)
        return false;
    gBackend = backend;
    return true;
}

void dbgLogSetFile(FILE* stream)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLogFile = stream;
}

int& dbgLogChannel()
{
    thread_local int channel = -1;
    return channel;
}

void dbgLog(const char* file, int line, unsigned level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    dbgLogV(file, line, level, format, args);
    va_end(args);
}

bool dbgLogWanted(unsigned level)
{
    dbgLogInit();
    const int channel = dbgLogChannel();
    // an invalid channel is reported by dbgLog itself; a back end is offered every message
    if (channel < 0 || channel > 3 || (gBackend && gBackend->write))
        return true;
    const unsigned mask = static_cast<unsigned>(channel < 2 ? dbgLogGuiMask.load() : dbgLogPrtMask.load());
    return level < 32 && ((mask >> level) & 1u);
}

void dbgLogV(const char* file, int line, unsigned level, const char* format, va_list args)
{
    dbgLogInit();
    const int channel = dbgLogChannel();
    if (channel < 0 || channel > 3) {
        std::fprintf(stderr, "DBGLOG <%s>: Invalid log channel %d !!!\n", processText().c_str(), channel);
        return;
    }
    // start-up has run (above), so the back end no longer changes
    if (gBackend && gBackend->write) {
        va_list copy;
        va_copy(copy, args);
        const bool written = gBackend->write(channel, file, line, level, format, copy);
        va_end(copy);
        if (written)
            return;
    }
    const unsigned mask = static_cast<unsigned>(channel < 2 ? dbgLogGuiMask.load() : dbgLogPrtMask.load());
    // a mask has 32 bits: higher levels are never wanted
    if (level >= 32 || !((mask >> level) & 1u))
        return;
    const char* field = fileField(file);
    const TimeSpec now = monotonicNow();
    const auto ms = static_cast<uint32_t>(uint64_t(now.sec) * 1000u + uint64_t(now.nsec) / 1000000u);

    std::lock_guard<std::mutex> lock(gLogMutex);
    FILE* out = gLogFile ? gLogFile : stderr;
    std::fprintf(out, "%s|%s:%d|%s|%d.%03d|%s:%s|", applicationName().c_str(), field, line,
                 processText().c_str(), static_cast<int>(ms / 1000), static_cast<int>(ms % 1000),
                 kChannelNames[channel], kLevelNames[level & 7]);
    if (format)
        std::vfprintf(out, format, args);
}

} // namespace qorhtml
