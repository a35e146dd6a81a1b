#pragma once

#include "duktape.h"

#include <map>
#include <string>
#include <vector>

namespace qorhtml {
struct ExtContext;
}

// The script API beyond output and exit: notifications, log records, texts, printing, files
// below the application folder and modules. Each installer runs inside the host's protected
// set-up of a run.
namespace js {

// notify, notifyAndWait and log = {debug, info, error, logAt}.
void installMessaging(duk_context* ctx);
// lang = {setLanguage, getLanguage, getText}.
void installLanguage(duk_context* ctx);
// printer = {printHTML, printURL, getProperty, getHTML, getHTMLURL}.
void installPrinter(duk_context* ctx);
// fs = {readDir, exists, stat, readFile, writeFile, appendFile, rename, remove}.
void installFiles(duk_context* ctx);
// require (always, as the engine's former built-in loader) and Duktape.modLoaded.
void installRequire(duk_context* ctx);
// Duktape.modSearch, reading modules from the run's module folder.
void installModuleSearch(duk_context* ctx);

// A path argument after the path rule: the relative part shown in messages and the file it names.
struct AppPath {
    std::string relative;
    std::string full;
};

// Whether a resolved path must exist as named (reads follow a final symbolic link) or only its
// folder matters (remove and rename act on the link itself).
enum class Follow { Final, Parent };

// The path rule of every fs function: "$APPDIR", or "$APPDIR/" and a relative part without "\",
// "/../", a final "/..", a NUL byte or an absolute form, naming a file whose resolved location
// (symbolic links followed as `follow` says) stays in the application folder. False, with the
// message "Invalid path <path>" pending, when the argument is refused.
bool check_path(duk_context* ctx, duk_idx_t index, AppPath& out, Follow follow);

// Sinks of the host, read by the natives.
int callNotifySink(const char* to, const char* notification, const char* parameterJson, unsigned flags,
                   const char* appId, bool& present);
bool hasLogAtSink();
void callLogAtSink(const std::string* appId, int level, const std::vector<std::string>* texts);

// The text a failing native reports, kept outside the native's frame (an engine error unwinds it
// without running destructors), and the throw that reports it.
std::string& pendingMessage();
[[noreturn]] void throwPending(duk_context* ctx, int code);

// Runs a protected transfer with one result. True on success, the result on top; false with the
// error on top, which the caller throws (duk_throw) once its host objects are gone.
bool safeTransfer(duk_context* ctx, duk_safe_call_function fn, void* udata, duk_idx_t nargs);

// The heap limit of the run that owns ctx.
size_t heapLimitOf(duk_context* ctx);

// What pushFileBytes found.
enum class FileRead { Ok, CannotOpen, ReadError, OutOfMemory };

// Reads the whole file at path and pushes its bytes as a string: Ok with the string on top, else
// nothing pushed. OutOfMemory where the file could never fit the run's heap or the copy failed.
FileRead pushFileBytes(duk_context* ctx, const std::string& path);

// duk_safe_to_lstring of an argument as a std::string.
std::string argText(duk_context* ctx, duk_idx_t index);

} // namespace js
