#include "prt/client/terminal_print_hooks.h"

#include "common/fs/path.h"
#include "prt/client/lp_remote.h"
#include "prt/client/print_jobs.h"
#include "prt/client/printer_context.h"
#include "prt/client/prt.h"
#include "service/hooks.h"
#include "service/properties.h"

#include <algorithm>
#include <cstring>

namespace qorprt {

namespace {

constexpr const char* kDefaultPrintCss = "print.css";

// What a hook call takes from the page's display: where it prints from.
struct PrintPlace {
    std::string directory; // the print directory against the current directory
    std::string css;       // the print style sheet, in the print directory unless absolute
    std::string appdir;
};

// The print place of the hook context `user`; nullopt without one.
std::optional<PrintPlace> placeOf(void* user)
{
    if (!user)
        return std::nullopt;
    const qorgui::UIProperties* properties = static_cast<qorgui::HookContext*>(user)->properties.get();
    if (!properties)
        return std::nullopt;
    PrintPlace place;
    // The style sheet is joined to the directory the call will have as its resource directory: a
    // relative or empty print directory is taken against the current directory, never the root.
    place.directory = qorhtml::joinPath(qorhtml::currentDir(), properties->print_dir);
    place.css = qorhtml::joinPath(place.directory,
                                  properties->print_css.empty() ? kDefaultPrintCss : properties->print_css);
    place.appdir = properties->appdir;
    return place;
}

// The printer settings of one hook call: the print place on top of the calling thread's settings
// while the object lives. A thread without settings of its own gets a private copy for the call; a
// thread with its own gets back exactly the style sheet, resource directory and application
// directory it had.
class CallSettings {
public:
    explicit CallSettings(const PrintPlace& place) : hadOwn_(threadPropertiesActive())
    {
        if (hadOwn_)
            saved_ = currentContext();
        else
            prtThreadProperties(1);
        prtSetPropertyString(3, place.css.c_str());
        prtSetPropertyString(0, place.directory.c_str());
        prtSetPropertyString(5, place.appdir.c_str());
    }
    ~CallSettings()
    {
        if (!hadOwn_) {
            prtThreadProperties(0);
            return;
        }
        changeContext([&](PrinterContext& context) {
            context.css = saved_.css;
            context.resourceDir = saved_.resourceDir;
            context.appdir = saved_.appdir;
        });
    }
    CallSettings(const CallSettings&) = delete;
    CallSettings& operator=(const CallSettings&) = delete;

private:
    const bool hadOwn_;
    PrinterContext saved_;
};

// Runs call(file) with the print place of the hook context `user` as the calling thread's printer
// settings: -21 without a context. With a URL, file is the URL as checkPrintURL accepts it, and a
// URL it refuses gives -23 before anything is read or changed.
template <typename Call> int onPrintPlace(void* user, const std::string* url, Call call)
{
    const std::optional<PrintPlace> place = placeOf(user);
    if (!place)
        return kPrtInvalidArgument;
    std::optional<std::string> file;
    if (url) {
        file = checkPrintURL(*url);
        if (!file)
            return kPrtNotFound;
    }
    CallSettings settings(*place);
    return call(file.value_or(std::string()));
}

} // namespace

std::optional<std::string> checkPrintURL(const std::string& url)
{
    std::string path = url;
    std::replace(path.begin(), path.end(), '\\', '/');
    // the printer client drops one "file://" itself; what follows is checked as the path it reads
    path = withoutFileScheme(path);
    if (path.empty() || path.find('\0') != std::string::npos || qorhtml::isAbsolutePath(path))
        return std::nullopt;
    if (qorhtml::hasParentPart(path))
        return std::nullopt;
    return path;
}

void installTerminalPrintHooks()
{
    qorgui::PrintHooks hooks;
    hooks.printHTML = qorgui::printHTMLHook;
    hooks.printURL = qorgui::printURLHook;
    hooks.getPrinterProperty = qorgui::getPrinterPropertyHook;
    hooks.getHTML = qorgui::getHTMLHook;
    hooks.getHTMLURL = qorgui::getHTMLURLHook;
    qorgui::setPrintHooks(hooks);
}

} // namespace qorprt

namespace qorgui {

using qorprt::onPrintPlace;

int printHTMLHook(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                  bool landscape)
{
    return onPrintPlace(user, nullptr, [&](const std::string&) {
        return qorprt::prtPrintHTML(values, html, landscape ? 1 : 0);
    });
}

int printURLHook(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                 bool landscape)
{
    return onPrintPlace(user, &url, [&](const std::string& file) {
        return qorprt::prtPrintURL(values, file.c_str(), landscape ? 1 : 0);
    });
}

int getPrinterPropertyHook(void*, const char* name, int* value)
{
    if (!name || std::strcmp(name, "PIXEL_WIDTH") != 0)
        return qorprt::kPrtInvalidArgument;
    constexpr unsigned kWidthProperty = 3;
    return qorprt::prtGetPropertyInt(kWidthProperty, value);
}

int getHTMLHook(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                std::string& out)
{
    return onPrintPlace(user, nullptr,
                        [&](const std::string&) { return qorprt::prtHTML2HTML(values, html, out, 1); });
}

int getHTMLURLHook(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                   std::string& out)
{
    return onPrintPlace(user, &url,
                        [&](const std::string& file) { return qorprt::prtURL2HTML(values, file, out, 1); });
}

} // namespace qorgui
