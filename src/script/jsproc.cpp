/*
 * Runs one script from start to end in an engine heap of its own: processScript creates the heap,
 * installs the globals, turns the properties into ARGV, compiles and calls the code, copies ARGV
 * back and destroys the heap. Set-up, conversion, compiling and calling are protected calls, so a
 * failure there becomes a false result with a text in err. The stash holds plain pointers to
 * processScript's locals and arguments, which must therefore outlive the heap. The sinks and the
 * two limits are process-wide atomics, and a run reads the limits once, at its start.
 */
#include "script/jsproc.h"

#include "common/base/encoding.h"
#include "script/js_api.h"
#include "script/js_globals.h"
#include "script/js_runtime.h"
#include "script/js_transfer.h"
#include "script/js_xhr.h"
#include "template/ext_context.h"

#include <atomic>

namespace js {

namespace {

// Function and user pointer are separate atomics, not swapped as a pair, so a sink has to be in
// place before runs use it.
template <typename Fn> struct Sink {
    std::atomic<Fn> fn{nullptr};
    std::atomic<void*> user{nullptr};
};

Sink<NotifyCallback> notifySink;
Sink<LogCallback> logSink;
Sink<LogAtCallback> logAtSink;

std::atomic<uint32_t> cpuLimitMs{kCpuLimitMs};
std::atomic<size_t> heapLimitBytes{kHeapLimitBytes};

// The texts a run reads from its properties; their stash pointers stay valid for the whole run.
struct AppKeys {
    std::string appId, appVersion, serialNo, sponsorId, parameters, terminalModel;
};

// An absent key and an empty value both give "". The lookup uses find because operator[] would add
// the key to props and so to ARGV.
std::string valueOf(const std::map<std::string, std::string>& props, const char* key)
{
    auto it = props.find(key);
    return it == props.end() ? std::string() : it->second;
}

// Everything the protected set-up of a run needs.
struct Setup {
    std::string* out;
    std::string* err;
    std::string* exitText;
    AppKeys* keys;
    const qorhtml::ExtContext* ext;
    bool appMode;
    std::string* root;      // application folder, "" when none
    std::string* moduleDir; // module folder, "" when none
};

// Stores the run's stash pointers and installs the globals (inside duk_safe_call, so that an
// engine failure here is a result instead of a fatal error).
duk_ret_t setUpRun(duk_context* ctx, void* udata)
{
    Setup* setup = static_cast<Setup*>(udata);
    stashPut(ctx, "stdout", setup->out);
    stashPut(ctx, "stderr", setup->err);
    stashPut(ctx, "exit", setup->exitText);
    stashPut(ctx, "appId", &setup->keys->appId);
    stashPut(ctx, "appVersion", &setup->keys->appVersion);
    stashPut(ctx, "serialNo", &setup->keys->serialNo);
    stashPut(ctx, "sponsorId", &setup->keys->sponsorId);
    stashPut(ctx, "hb_param", &setup->keys->parameters);
    stashPut(ctx, "terminalModel", &setup->keys->terminalModel);
    installCoreGlobals(ctx, setup->appMode);
    installXmlHttpRequest(ctx);
    installMessaging(ctx);
    installRequire(ctx);
    const qorhtml::ExtContext* ext = setup->ext;
    // Without a context the script gets just the globals above. Returning 0 values is fine:
    // duk_safe_call fills its one result slot with undefined.
    if (!ext)
        return 0;
    stashPut(ctx, "extcontext", const_cast<qorhtml::ExtContext*>(ext));
    installLanguage(ctx);
    if (!setup->root->empty()) {
        stashPut(ctx, "root", setup->root);
        installFiles(ctx);
    }
    if (!setup->moduleDir->empty()) {
        stashPut(ctx, "moduledir", setup->moduleDir);
        installModuleSearch(ctx);
    }
    if (ext->printHTML && ext->printURL)
        installPrinter(ctx);
    return 0;
}

// Hands err to the log sink.
void reportError(const std::string& err)
{
    logText(err.c_str());
}

} // namespace

void logText(const char* text)
{
    // Loaded once, so the test and the call use the same function even if another thread removes
    // the sink in between.
    LogCallback fn = logSink.fn.load();
    if (fn)
        fn(logSink.user.load(), text);
}

// Both a missing sink and a sink that answers 0 return 0; present tells them apart.
int callNotifySink(const char* to, const char* notification, const char* parameterJson, unsigned flags,
                   const char* appId, bool& present)
{
    NotifyCallback fn = notifySink.fn.load();
    present = fn != nullptr;
    return fn ? fn(notifySink.user.load(), to, notification, parameterJson, flags, appId) : 0;
}

bool hasLogAtSink()
{
    return logAtSink.fn.load() != nullptr;
}

void callLogAtSink(const std::string* appId, int level, const std::vector<std::string>* texts)
{
    LogAtCallback fn = logAtSink.fn.load();
    if (fn)
        fn(logAtSink.user.load(), appId, level, texts);
}

void setNotifyCallback(NotifyCallback fn, void* user)
{
    // The user pointer goes first: a thread that loads the new function then also finds the
    // pointer belonging to it.
    notifySink.user = user;
    notifySink.fn = fn;
}

void setLogCallback(LogCallback fn, void* user)
{
    logSink.user = user;
    logSink.fn = fn;
}

void setLogAtCallback(LogAtCallback fn, void* user)
{
    logAtSink.user = user;
    logAtSink.fn = fn;
}

void setCpuLimitMs(uint32_t ms)
{
    cpuLimitMs = ms ? ms : kCpuLimitMs;
}

void setHeapLimit(size_t bytes)
{
    heapLimitBytes = bytes ? bytes : kHeapLimitBytes;
}

bool processScript(void* data, const std::string& code, std::map<std::string, std::string>& props,
                   std::string& out, std::string& err, std::string& exitText, const qorhtml::ExtContext* ext)
{
    out.clear();
    err.clear();
    exitText.clear();

    markStackFloor();
    // The heap's allocators get this record's address, and destroying the heap still frees through
    // them, so it must live until then.
    RunRecord run;
    run.startMs = uint32_t(thread_cpu_ms());
    run.limitMs = cpuLimitMs.load();
    run.heapLimit = heapLimitBytes.load();
    duk_context* ctx = duk_create_heap(heapAlloc, heapRealloc, heapFree, &run, heapFatal);
    if (!ctx) {
        err = "failed to set up JavaScript context";
        reportError(err);
        return false;
    }

    AppKeys keys{valueOf(props, "hb_appId"),
                 valueOf(props, "hb_appVersion"),
                 valueOf(props, "hb_terminalSerialNo"),
                 valueOf(props, "hb_sponsorId"),
                 valueOf(props, "hb_parameters"),
                 valueOf(props, "hb_terminalModel")};
    std::string root, moduleDir;
    if (ext && ext->getAppDir)
        root = ext->getAppDir(ext->user);
    // getModuleDir is read from version 3 on, so the version test has to come before it.
    if (ext && ext->version > 2 && ext->getModuleDir)
        moduleDir = ext->getModuleDir(ext->user);
    Setup setup{&out,  &err,      &exitText, &keys, ext, ext && ext->isAppMode && ext->isAppMode(ext->user),
                &root, &moduleDir};
    if (duk_safe_call(ctx, setUpRun, &setup, 0, 1) != DUK_EXEC_SUCCESS) {
        duk_destroy_heap(ctx);
        err = "failed to set up JavaScript context";
        reportError(err);
        return false;
    }
    duk_pop(ctx);

    duk_push_global_object(ctx);
    MapTransfer argv{"ARGV", &props, {}};
    // The call consumes the global object as its argument and leaves one value, result or error,
    // for the pop below.
    duk_int_t built = duk_safe_call(ctx, pushMapAsObject, &argv, 1, 1);
    duk_pop(ctx);
    if (built != DUK_EXEC_SUCCESS) {
        duk_destroy_heap(ctx);
        err = "out of memory";
        reportError(err);
        return false;
    }

    bool result = false;
    // The engine keeps characters above U+FFFF as surrogate pairs: U+1F600 goes from four UTF-8
    // bytes to six and counts as length 2 in the script.
    std::string source = qorhtml::utf8ToCesu8(code);
    if (duk_pcompile_string(ctx, 0, source.c_str()) != 0) {
        duk_size_t length = 0;
        const char* text = duk_safe_to_lstring(ctx, -1, &length);
        err = "JavaScript compile failed: " + std::string(text, length);
    } else {
        duk_int_t called = duk_pcall(ctx, 0);
        // Tested before the call's result, because a run that called exit counts as success even
        // when the call reports an error. The marker keeps exitText non-empty for an exit without
        // text; erasing it leaves "".
        if (!exitText.empty()) {
            exitText.erase(0, 1); // the marker exit() put in front
            result = true;
        } else if (called == DUK_EXEC_SUCCESS) {
            result = true;
        } else {
            duk_size_t length = 0;
            const char* text = duk_safe_to_lstring(ctx, -1, &length);
            err = "JavaScript execution failed: " + std::string(text, length);
        }
    }
    if (!err.empty())
        reportError(err);
    // Compile error, call error and return value each leave one stack entry, so this pop fits all
    // three.
    duk_pop(ctx);

    // ARGV comes back into props; the values the run wrote are defused like its output.
    std::map<std::string, std::string> before;
    before.swap(props);
    duk_get_global_string(ctx, "ARGV");
    duk_int_t read = duk_safe_call(ctx, objectToMap, &props, 1, 1);
    duk_pop(ctx);
    if (read != DUK_EXEC_SUCCESS) {
        // The map may be half filled, so it is emptied; the caller's former values are not put
        // back.
        props.clear();
        err = "out of memory";
        reportError(err);
        result = false;
    } else {
        for (auto& [key, value] : props) {
            auto old = before.find(key);
            if (old == before.end() || old->second != value)
                neutralizeValue(value);
        }
    }
    // The saved copy replaces whatever the script made of the id, after a failed read too.
    if (!keys.appId.empty())
        props["hb_appId"] = keys.appId;

    // Destroying the heap runs pending finalizers, which may still print, so out is neutralized
    // only afterwards.
    duk_destroy_heap(ctx);
    neutralizeOutput(out);
    return result;
}

} // namespace js
