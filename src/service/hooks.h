#pragma once

#include "template/ext_context.h"

#include <map>
#include <memory>
#include <string>

namespace qorgui {

class UIProperties;

// What the library's hook table carries as its user pointer while one page is processed: the page's
// base directory and the request's properties. Both belong to the caller and outlive the run.
struct HookContext {
    HookContext(const std::string* basedir, std::shared_ptr<UIProperties>& properties, int display)
        : basedir(basedir), properties(properties), display(display)
    {
    }

    const std::string* basedir;
    // the request's properties: setLanguage replaces this pointer by a changed copy
    std::shared_ptr<UIProperties>& properties;
    int display; // where setLanguage publishes its copy
};

// The hooks; each gives its default when the user pointer (a HookContext) is null.
// Switches to the language code by the properties' language rule, on a copy of the request's
// properties that then serves the rest of the page and, unless a setter published a newer object
// meanwhile, the display; 0, or -1 when no catalog could be loaded.
int setLanguageHook(void* user, const std::string& code);
// The current language code; "".
std::string getLanguageHook(void* user);
// The catalog's text of key, else the default.
std::string getTextHook(void* user, const std::string& key, const std::string& defaultText);
// The application directory; "".
std::string getAppDirHook(void* user);
// Whether the display runs an installed application; false.
bool isAppModeHook(void* user);
// "../modules" beside the resource directory; "modules".
std::string getModuleDirHook(void* user);
// The page's base directory; ".".
std::string getConfigDirHook(void* user);

// The printing hooks a build may offer its pages (the terminal build does); none by default.
struct PrintHooks {
    decltype(qorhtml::ExtContext::printHTML) printHTML = nullptr;
    decltype(qorhtml::ExtContext::printURL) printURL = nullptr;
    decltype(qorhtml::ExtContext::getPrinterProperty) getPrinterProperty = nullptr;
    decltype(qorhtml::ExtContext::getHTML) getHTML = nullptr;
    decltype(qorhtml::ExtContext::getHTMLURL) getHTMLURL = nullptr;
};
void setPrintHooks(const PrintHooks& hooks);

// The library's hook table for one run of the script processor (version 4, user pointer context).
// printHTML and printURL stay null while the properties name no print directory.
qorhtml::ExtContext hookTable(HookContext* context);

// Runs the script processor over text, a page of basedir on a display: values are its variables,
// the properties' catalog its texts, the library's hook table its hooks (a language switch replaces
// properties by a changed copy). False when it stopped: errors holds the error lines (cleared
// first), exitText the exit text of a page that ended itself.
bool processPage(std::string& text, std::map<std::string, std::string>& values,
                 std::shared_ptr<UIProperties>& properties, const std::string& basedir, int display,
                 std::string& errors, std::string& exitText);

// Sets the GUI log mask (after the log read GUI_LOGMASK), overriding the environment.
void uiSetLogMask(int mask);

} // namespace qorgui
