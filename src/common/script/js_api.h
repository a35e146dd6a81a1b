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

// duk_safe_to_lstring of an argument as a std::string.
std::string argText(duk_context* ctx, duk_idx_t index);

} // namespace js
