/*
 * Connects the template engine and the script host to the viewer. Each template hook gets a
 * HookUser as its user pointer and takes the region or the viewer from it, with a fallback when
 * that is missing. Printing hooks work out a document directory and text, then share two helpers
 * that make the printer window on first use and give it the base directory before the page. The
 * script sinks need no user pointer and write to the JavaScript console.
 */
#include "viewer_hooks.h"

#include "common/catalog.h"
#include "common/fs/path.h"
#include "script/jsproc.h"
#include "viewer.h"
#include "viewer/files/dialog_files.h"
#include "viewer/files/print_url.h"
#include "viewer/files/region_view.h"
#include "viewer/printer/printer_window.h"
#include "viewer/results/script_log_text.h"
#include "viewer/tools/console.h"

#include <memory>
#include <optional>

namespace panelscope {

namespace {

// Results handed back to the calling template: a print path that would leave the print directory,
// and a printer property with an unknown name.
constexpr int kPrintPathRefused = -23;
constexpr int kUnknownPrinterProperty = -21;
constexpr int kPrinterDots = 384;

// Null for a null user pointer as well as for a record without a region, so the hooks test one
// condition.
RegionView* regionOf(void* user)
{
    return user ? static_cast<HookUser*>(user)->region : nullptr;
}

Viewer* viewerOf(void* user)
{
    return user ? static_cast<HookUser*>(user)->viewer : nullptr;
}

PrinterWindow& printerWindow(Viewer& viewer)
{
    // Made on first use and then kept, so later requests work on the same window.
    if (!viewer.printer_window)
        viewer.printer_window = std::make_unique<PrinterWindow>();
    return *viewer.printer_window;
}

std::string printDir(const Viewer& viewer)
{
    // A sibling of the base directory: with the base /a/gui this names /a/print.
    return qorhtml::joinPath(hook_base_dir(viewer), "../print");
}

std::string printStyleSheet(const Viewer& viewer)
{
    return qorhtml::joinPath(printDir(viewer), "print.css");
}

// The file of a print path below the print directory with its text (empty when it cannot be
// read); nullopt for a path that would leave the directory.
struct PrintFile {
    // The directory of the file itself, not the print directory: for the path sub/a.html it ends
    // in sub.
    std::string dir;
    std::string text;
};
std::optional<PrintFile> readPrintFile(const Viewer& viewer, const std::string& url)
{
    const std::optional<std::string> relative = print_url_path(url);
    // A refused path is told apart from an unreadable file: the first gives no value, the second a
    // value with empty text, which is still printed.
    if (!relative)
        return std::nullopt;
    const std::string path = qorhtml::joinPath(printDir(viewer), *relative);
    PrintFile file{qorhtml::dirName(path), std::string()};
    // Cleared so that a failed read gives empty text, whatever it left in the string.
    if (!read_text_file(path, file.text))
        file.text.clear();
    return file;
}

int printFrom(Viewer& viewer, const std::string& doc_dir, const std::string& html,
              const std::map<std::string, std::string>& values, bool landscape)
{
    PrinterWindow& window = printerWindow(viewer);
    // Set again for each request, since the base directory depends on the viewer's mode and
    // configuration at that moment.
    window.set_basedir(hook_base_dir(viewer));
    // The style sheet is print.css of the print directory, even when the document lies in a
    // directory below it.
    window.print(doc_dir, html, printStyleSheet(viewer), values, landscape);
    window.show();
    return 0;
}

int pageFrom(Viewer& viewer, const std::string& doc_dir, const std::string& html,
             const std::map<std::string, std::string>& values, std::string& out)
{
    // This also makes the window on first use, but does not show it: the result goes to `out`.
    PrinterWindow& window = printerWindow(viewer);
    window.set_basedir(hook_base_dir(viewer));
    window.print_page(doc_dir, html, printStyleSheet(viewer), values, out);
    return 0;
}

int hookSetLanguage(void* user, const std::string& code)
{
    RegionView* region = regionOf(user);
    const Viewer* viewer = viewerOf(user);
    if (!region || !viewer)
        return -1;
    // Anything that is not a language code switches translation off and counts as success; the
    // check also comes before the code becomes part of a file name.
    if (!qorhtml::isLanguageCode(code)) {
        region->language.clear();
        region->catalog.release();
        return 0;
    }
    // The language is stored before its catalog is loaded, so hookGetLanguage reports the new code
    // even when the load fails and -1 is returned. The code "en" loads en.ctlg from the base
    // directory.
    region->language = code;
    return region->catalog.load(qorhtml::joinPath(hook_base_dir(*viewer), code + ".ctlg")) ? 0 : -1;
}

std::string hookGetLanguage(void* user)
{
    const RegionView* region = regionOf(user);
    return region ? region->language : std::string();
}

std::string hookGetText(void* user, const std::string& key, const std::string& defaultText)
{
    const RegionView* region = regionOf(user);
    // Without a region or catalog data, the caller's default text is the translation.
    if (!region || !region->catalog.data())
        return defaultText;
    return region->catalog.get2(key, defaultText);
}

// the script file system's root: only an application has one
std::string hookResourceDir(void* user)
{
    const Viewer* viewer = viewerOf(user);
    // This is the flash directory, while hook_base_dir uses the resource directory in the same
    // mode.
    return viewer && viewer->app_mode ? viewer->app_flash_dir : std::string();
}

int hookPrintHtml(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                  bool landscape)
{
    Viewer* viewer = viewerOf(user);
    if (!viewer)
        return -1;
    // Text given directly has no file of its own, so the print directory stands in as its document
    // directory.
    return printFrom(*viewer, printDir(*viewer), html, values, landscape);
}

int hookPrintUrl(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                 bool landscape)
{
    Viewer* viewer = viewerOf(user);
    if (!viewer)
        return -1;
    const std::optional<PrintFile> file = readPrintFile(*viewer, url);
    // Refused before the printer window is made or touched.
    if (!file)
        return kPrintPathRefused;
    return printFrom(*viewer, file->dir, file->text, values, landscape);
}

int hookPrinterProperty(void*, const char* name, int* value)
{
    // The null test must come first, as a std::string cannot be built from null. The comparison is
    // case-sensitive.
    if (!name || std::string(name) != "PIXEL_WIDTH")
        return kUnknownPrinterProperty;
    // A null `value` is accepted: the result then just tells that the property exists.
    if (value)
        *value = kPrinterDots;
    return 0;
}

bool hookPrintDisabled(void* user)
{
    // Installed as the isAppMode hook; without a viewer the answer is false.
    const Viewer* viewer = viewerOf(user);
    return viewer && viewer->app_mode;
}

int hookGetHtml(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                std::string& out)
{
    Viewer* viewer = viewerOf(user);
    if (!viewer)
        return -1;
    return pageFrom(*viewer, printDir(*viewer), html, values, out);
}

int hookGetHtmlUrl(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                   std::string& out)
{
    Viewer* viewer = viewerOf(user);
    if (!viewer)
        return -1;
    const std::optional<PrintFile> file = readPrintFile(*viewer, url);
    if (!file)
        return kPrintPathRefused;
    return pageFrom(*viewer, file->dir, file->text, values, out);
}

std::string hookModuleDir(void* user)
{
    const Viewer* viewer = viewerOf(user);
    return viewer ? qorhtml::joinPath(hook_base_dir(*viewer), "../modules") : std::string();
}

std::string hookIncludeDir(void* user)
{
    const Viewer* viewer = viewerOf(user);
    return viewer ? hook_base_dir(*viewer) : std::string();
}

void consoleLog(void* user, const char* text)
{
    // A wrapper that drops the sink's int result to fit the script host's void callback; appLog
    // does the same.
    console_log_sink(user, text);
}

void appLog(void* user, const std::string* app_id, int level, const std::vector<std::string>* texts)
{
    app_log_sink(user, app_id, level, texts);
}

} // namespace

std::string hook_base_dir(const Viewer& viewer)
{
    return viewer.app_mode ? viewer.app_resource_dir : qorhtml::dirName(viewer.config_path);
}

PrinterWindow* printer_output_window(Viewer& viewer)
{
    return viewer.printer_window.get();
}

qorhtml::ExtContext viewer_hook_table()
{
    // Members not set below keep their initial values. With the null user pointer the hooks that
    // need a viewer or region give their fallbacks, so the caller must set it on its copy.
    qorhtml::ExtContext table{};
    table.version = qorhtml::kExtContextVersion;
    table.user = nullptr;
    table.setLanguage = hookSetLanguage;
    table.getLanguage = hookGetLanguage;
    table.getText = hookGetText;
    table.getAppDir = hookResourceDir;
    table.printHTML = hookPrintHtml;
    table.printURL = hookPrintUrl;
    table.getPrinterProperty = hookPrinterProperty;
    table.isAppMode = hookPrintDisabled;
    table.getHTML = hookGetHtml;
    table.getHTMLURL = hookGetHtmlUrl;
    table.getModuleDir = hookModuleDir;
    table.getConfigDir = hookIncludeDir;
    return table;
}

int console_log_sink(void*, const char* text)
{
    console_append(text);
    return 0;
}

int app_log_sink(void*, const std::string*, int level, const std::vector<std::string>* texts)
{
    // Checked before the text is built: the list is dereferenced below, and formatting would be
    // wasted without a console.
    if (!texts || texts->empty() || !console())
        return 0;
    console_append(app_log_text(level, *texts).c_str());
    return 0;
}

int notification_sink(void*, const char* to, const char* notification, const char* data, unsigned flags,
                      const char*)
{
    if (console())
        console_append(notification_text(to, notification, data, flags).c_str());
    return 0;
}

void install_script_sinks()
{
    // The user pointers are null because the sinks ignore them.
    js::setLogCallback(consoleLog, nullptr);
    js::setLogAtCallback(appLog, nullptr);
    js::setNotifyCallback(notification_sink, nullptr);
}

} // namespace panelscope
