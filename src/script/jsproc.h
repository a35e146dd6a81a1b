#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qorhtml {
struct ExtContext;
}

namespace js {

// CPU time one run may spend, in milliseconds of the calling thread's CPU clock.
constexpr uint32_t kCpuLimitMs = 10000;

// Bytes one run's engine heap may hold: a script that allocates without end fails with an
// engine error instead of exhausting the machine.
constexpr size_t kHeapLimitBytes = size_t(256) << 20;

// Sink of notify(): (user, to, notification, parameter JSON, flags, application id).
typedef int (*NotifyCallback)(void* user, const char* to, const char* notification, const char* parameterJson,
                              unsigned flags, const char* appId);
// Sink of console.log and of every error text of a run.
typedef void (*LogCallback)(void* user, const char* text);
// Sink of the structured log records of log.logAt and its shorthands.
typedef void (*LogAtCallback)(void* user, const std::string* appId, int level,
                              const std::vector<std::string>* texts);

// The "<?js" handler: runs code in a fresh engine heap with props as the global ARGV (written
// back afterwards), and returns its printed output in out. True when the program ended or called
// exit; false with err set otherwise.
bool processScript(void* data, const std::string& code, std::map<std::string, std::string>& props,
                   std::string& out, std::string& err, std::string& exitText, const qorhtml::ExtContext* ext);

// Process-wide sinks; a null function removes one. Set them before the first run.
void setNotifyCallback(NotifyCallback fn, void* user);
void setLogCallback(LogCallback fn, void* user);
void setLogAtCallback(LogAtCallback fn, void* user);

// Changes the CPU-time limit of runs that start afterwards (tests lower it; 0 restores kCpuLimitMs).
void setCpuLimitMs(uint32_t ms);

// Changes the heap limit of runs that start afterwards (tests and fuzzing lower it; 0 restores
// kHeapLimitBytes).
void setHeapLimit(size_t bytes);

// Makes a run's printed output safe to embed in a template: nothing in it can become a "<?js"
// instruction in a later pass, whether written literally ("<?js" becomes "&lt;?js") or assembled
// by the template keywords (fragment escapes that turn "(" into "<", catalog defaults, cut
// arguments and instruction outputs joined to it): every "?" that could open such an
// instruction becomes "&#63;", which displays the same.
void neutralizeOutput(std::string& text);

// The same for a value a run wrote into its properties, which "varhtml" and "foreach" may emit
// raw or JSON-decoded: every "?" (or JSON escape of it) that a name "js" could follow becomes
// "&#63;".
void neutralizeValue(std::string& value);

} // namespace js
