/*
 * Keeps the printer settings in one process-wide context that a thread can shadow with a private
 * copy; readContext and changeContext choose between the two, so the property functions never need
 * to know which one they work on. A start-up guarded by its own mutex finds the resource
 * directory, reads prt.ini and stores both. The property calls run it before they use the
 * settings, except that a new resource directory is stored first so that start-up can pick it up.
 * Where both mutexes are needed, the start-up mutex is taken before the context mutex.
 */
#include "prt/client/printer_context.h"

#include "common/base/ini_file.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "prt/client/client_log.h"
#include "prt/client/lp_remote.h"
#include "prt/client/prt.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace qorprt {

namespace {

using qorhtml::dbgLog;
using qorhtml::joinPath;

constexpr const char* kVersionText = "$VER libqorprt 2.20.1 " __DATE__ " " __TIME__;
// The version text as logged: without its "$VER " marker.
constexpr size_t kVersionMarkerLength = 5;
constexpr int kDefaultFontSize = 24;
constexpr const char* kDefaultFont = "dejavu sans";
// The printer queries of integer properties 0 to 3.
const char* const kQueries[] = {"state", "head_temperature", "head_voltage", "width"};

// The process-wide context is shared by every thread without a copy of its own: it is read and
// changed only under its mutex. Neither is ever destroyed, as a completion thread may still run
// when the process ends.
std::mutex& globalMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

PrinterContext& globalContext()
{
    static PrinterContext* context = new PrinterContext;
    return *context;
}

// Only the owning thread can reach its copy, so the copy needs no lock; it is freed when the
// thread ends.
std::unique_ptr<PrinterContext>& threadCopy()
{
    thread_local std::unique_ptr<PrinterContext> copy;
    return copy;
}

// Whether the start-up ran; guarded by the start-up mutex, held while it runs.
std::mutex gStartMutex;
bool gStarted = false;

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// What prt.ini sets.
struct IniSettings {
    std::string font;
    int fontSize = kDefaultFontSize;
    std::string css; // the value as written
};

// Touches no context, so callers can read the file before they take the context lock. A missing
// font or size falls back to the default.
IniSettings loadPrtIni(const std::string& path)
{
    const IniFile ini(path, 0);
    IniSettings settings;
    settings.font = ini.get("font", "name", "");
    if (settings.font.empty())
        settings.font = kDefaultFont;
    const std::string size = ini.get("font", "size", "");
    if (!size.empty()) {
        const long value = std::strtol(size.c_str(), nullptr, 10);
        // strtol stops at the first non-digit: "12pt" gives 12, while "abc" (0) and "-5" both fall
        // back to 24. A number too large for int is capped at INT_MAX before the cast.
        settings.fontSize = value > 0 ? static_cast<int>(std::min<long>(value, INT_MAX)) : kDefaultFontSize;
    }
    settings.css = ini.get("stylesheet", "css", "");
    return settings;
}

void applyPrtIni(PrinterContext& context, const IniSettings& settings)
{
    context.defaultFont = settings.font;
    context.defaultFontSize = settings.fontSize;
    // An empty value stays empty instead of becoming a path built from the directory. The join
    // uses the context's resourceDir, so that must be set before this runs.
    context.css = settings.css.empty() ? std::string() : joinPath(context.resourceDir, settings.css);
}

void startUp()
{
    dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "**** Startup: %s ****\n",
           kVersionText + kVersionMarkerLength);
    // Not empty when prtSetPropertyString stored a directory before start-up; the search below is
    // then skipped.
    std::string directory = currentContext().resourceDir;
    if (directory.empty()) {
        const std::string cwd = qorhtml::currentDir();
        std::string base;
        // "www" wins when both exist, and is also the fallback when neither does. With only
        // "resource" under /app and RUZERU_APPNAME set to "shop", the result is
        // /app/resource/shop/print.
        for (const char* name : {"www", "resource"}) {
            const std::string candidate = joinPath(cwd, name);
            if (isDirectory(candidate)) {
                base = candidate;
                break;
            }
        }
        if (base.empty())
            base = joinPath(cwd, "www");
        std::string application;
        if (qorhtml::getEnv("RUZERU_APPNAME", application) && !application.empty())
            base = joinPath(base, application);
        directory = joinPath(base, "print");
    }
    // A missing directory is only logged; start-up goes on and stores the path all the same.
    if (!isDirectory(directory))
        dbgLog(kLogSource, __LINE__, qorhtml::kLogWarning, "Resource directory does not exist: %s\n",
               directory.c_str());
    const std::string iniPath = joinPath(directory, "prt.ini");
    const IniSettings settings = loadPrtIni(iniPath);
    changeContext([&](PrinterContext& context) {
        // Must come before applyPrtIni, which joins the style sheet to this directory.
        context.resourceDir = directory;
        context.iniPath = iniPath;
        applyPrtIni(context, settings);
    });
}

} // namespace

const char* prtVersionText()
{
    return kVersionText;
}

void runStartup()
{
    std::lock_guard<std::mutex> lock(gStartMutex);
    if (gStarted)
        return;
    startUp();
    // Set only after startUp returns, so if it throws, the next call tries again.
    gStarted = true;
}

void forgetStartup()
{
    std::lock_guard<std::mutex> lock(gStartMutex);
    gStarted = false;
    std::lock_guard<std::mutex> context(globalMutex());
    globalContext() = PrinterContext();
}

// Later changes to the context do not show in the copy, and the caller holds no lock while using
// it.
PrinterContext currentContext()
{
    PrinterContext copy;
    readContext([&](const PrinterContext& context) { copy = context; });
    return copy;
}

void readContext(const std::function<void(const PrinterContext&)>& read)
{
    if (const std::unique_ptr<PrinterContext>& own = threadCopy()) {
        read(*own);
        return;
    }
    // The mutex is not recursive: on a thread without its own copy, `read` must not call
    // readContext, changeContext or currentContext, or it would deadlock. The same holds for
    // `change` below.
    std::lock_guard<std::mutex> lock(globalMutex());
    read(globalContext());
}

void changeContext(const std::function<void(PrinterContext&)>& change)
{
    if (const std::unique_ptr<PrinterContext>& own = threadCopy()) {
        change(*own);
        return;
    }
    std::lock_guard<std::mutex> lock(globalMutex());
    change(globalContext());
}

int prtGetPropertyInt(unsigned id, int* value)
{
    ClientLogChannel channel;
    runStartup();
    if (!value)
        return kPrtInvalidArgument;
    if (id < std::size(kQueries)) {
        // The device comes from a copy of the context, so other threads can use the settings while
        // the printer is being asked. On failure *value is left as it was.
        const QueryResult answer = queryPrinter(kQueries[id], currentContext().device);
        if (answer.result == 0)
            *value = answer.value;
        return answer.result;
    }
    int result = 0;
    readContext([&](const PrinterContext& context) {
        switch (id) {
        case 4:
            *value = context.contrast;
            break;
        case 5:
            *value = context.defaultFontSize;
            break;
        case 6:
            *value = context.mode;
            break;
        default:
            // An unknown id leaves *value untouched.
            result = kPrtInvalidArgument;
        }
    });
    return result;
}

int prtGetPropertyString(unsigned id, std::string& value)
{
    ClientLogChannel channel;
    runStartup();
    int result = 0;
    readContext([&](const PrinterContext& context) {
        switch (id) {
        case 0:
            value = context.resourceDir;
            break;
        case 1:
            value = context.urlPrefix;
            break;
        case 2:
            value = context.defaultFont;
            break;
        case 3:
            value = context.css;
            break;
        case 4:
            value = context.iniPath;
            break;
        case 5:
            value = context.appdir;
            break;
        case 6:
            value = context.device;
            break;
        default:
            result = kPrtInvalidArgument;
        }
    });
    return result;
}

int prtSetPropertyString(unsigned id, const char* value)
{
    ClientLogChannel channel;
    if (!value)
        return kPrtInvalidArgument;
    if (id == 0) {
        // set before any other call, the directory replaces the search of start-up
        const std::string directory = joinPath(qorhtml::currentDir(), value);
        changeContext([&](PrinterContext& context) { context.resourceDir = directory; });
        // If start-up has already run, this does nothing: only the directory changes, prt.ini is
        // not read again and the style sheet keeps its earlier full path.
        runStartup();
        return 0;
    }
    runStartup();
    const std::string text = value;
    switch (id) {
    case 1:
        changeContext([&](PrinterContext& context) { context.urlPrefix = text; });
        return 0;
    case 2:
        changeContext([&](PrinterContext& context) { context.defaultFont = text; });
        return 0;
    case 3:
        changeContext([&](PrinterContext& context) {
            // Joined now, against the directory of the context being changed; setting property 0
            // afterwards does not move the style sheet.
            context.css = text.empty() ? std::string() : joinPath(context.resourceDir, text);
        });
        return 0;
    case 4: {
        // The path is used as given, not joined to the resource directory. Font, size and style
        // sheet are all replaced: what the file leaves out goes back to its default (no style
        // sheet for css) rather than keeping the current value.
        const IniSettings settings = loadPrtIni(text);
        changeContext([&](PrinterContext& context) {
            context.iniPath = text;
            applyPrtIni(context, settings);
        });
        return 0;
    }
    case 5:
        changeContext([&](PrinterContext& context) { context.appdir = text; });
        return 0;
    case 6:
        changeContext([&](PrinterContext& context) { context.device = text; });
        return 0;
    default:
        return kPrtInvalidArgument;
    }
}

void prtThreadProperties(int on)
{
    ClientLogChannel channel;
    runStartup();
    std::unique_ptr<PrinterContext>& own = threadCopy();
    if (!on) {
        own.reset();
        return;
    }
    // An existing copy is kept with its changes; turning the option on twice does not refresh it.
    // The lock keeps other threads from changing the process-wide context while it is copied.
    if (!own) {
        std::lock_guard<std::mutex> lock(globalMutex());
        own = std::make_unique<PrinterContext>(globalContext());
    }
}

bool threadPropertiesActive()
{
    ClientLogChannel channel;
    runStartup();
    return threadCopy() != nullptr;
}

} // namespace qorprt
