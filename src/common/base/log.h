#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qorhtml {

// Severity levels in syslog order; bit n of a mask enables level n.
constexpr unsigned kLogEmerg = 0;
constexpr unsigned kLogAlert = 1;
constexpr unsigned kLogCritical = 2;
constexpr unsigned kLogError = 3;
constexpr unsigned kLogWarning = 4;
constexpr unsigned kLogNote = 5;
constexpr unsigned kLogInfo = 6;
constexpr unsigned kLogDebug = 7;

// Mask values: every level, or none.
constexpr int kLogMaskAll = 255;
constexpr int kLogMaskNone = 0;

// Log channels of a thread (see dbgLogChannel); any other value is invalid.
constexpr int kLogChannelGui = 0;       // "GUI", GUI mask
constexpr int kLogChannelGuiClient = 1; // "GUICL", GUI mask
constexpr int kLogChannelPrt = 2;       // "PRT", printer mask
constexpr int kLogChannelPrtClient = 3; // "PRTCL", printer mask

// Level mask of channels 0 and 1, from GUI_LOGMASK; others may assign it after dbgLogInit().
extern std::atomic<int> dbgLogGuiMask;
// Level mask of channels 2 and 3, from PRT_LOGMASK; others may assign it after dbgLogInit().
extern std::atomic<int> dbgLogPrtMask;

// Writes one line "app|file:line|PID n|s.mmm|channel:level|message" when the
// calling thread's channel and its mask want the level. The format ends with "\n".
void dbgLog(const char* file, int line, unsigned level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Whether dbgLog of `level` on the calling thread's channel may write anything: callers skip
// building costly arguments (redacted request texts) when it may not.
bool dbgLogWanted(unsigned level);

// dbgLog with an argument list.
void dbgLogV(const char* file, int line, unsigned level, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

// Reads GUI_LOGMASK and PRT_LOGMASK once per process; later calls return at once.
void dbgLogInit();

// Makes `stream` the log file (stderr initially). The caller keeps ownership and
// may close the old stream once this returns: no line is being written to it then.
void dbgLogSetFile(FILE* stream);

// The calling thread's log channel, -1 until the thread sets it.
int& dbgLogChannel();

// Sets the calling thread's log channel for the life of the object and puts the earlier one back
// on every way out of the scope: entry points, jobs and threads of a library log on its channel.
class ScopedLogChannel {
public:
    explicit ScopedLogChannel(int channel) : saved_(dbgLogChannel()) { dbgLogChannel() = channel; }
    ~ScopedLogChannel() { dbgLogChannel() = saved_; }
    ScopedLogChannel(const ScopedLogChannel&) = delete;
    ScopedLogChannel& operator=(const ScopedLogChannel&) = delete;

private:
    int saved_;
};

// A back end that takes over the write step (the terminal's log library). Both functions run
// without the log lock held.
struct LogBackend {
    // Runs once at start-up, after the masks are read, when neither GUI_LOGMASK nor PRT_LOGMASK
    // is set: a mask variable asks for the text lines instead.
    void (*start)();
    // Offered every message of a valid channel before its mask is tested, with its own copy of the
    // arguments; true when it wrote the message, false to leave it to the text line.
    bool (*write)(int channel, const char* file, int line, unsigned level, const char* format, va_list args);
};

// Installs `backend` (kept by pointer, so of static lifetime); it must come before the first log
// call. False, and nothing installed, when start-up has already run.
bool dbgLogSetBackend(const LogBackend* backend);

} // namespace qorhtml
