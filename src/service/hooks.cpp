/*
 * Connects the script processor to a page request: a HookContext travels as the untyped user
 * pointer, and the hook functions cast it back to answer from the request's properties.
 * processPage builds the context on its stack, gets the table from hookTable and starts the
 * processor, so table and context are valid only for that run. A language switch swaps the
 * properties pointer behind the context, and hooks called later read the new object. The printing
 * hooks come from one process-wide set, copied under a lock into each table.
 */
#include "service/hooks.h"

#include "common/base/log.h"
#include "common/fs/path.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "template/html_substitute.h"

#include <mutex>

namespace qorgui {

namespace {

// The request's properties, or null without a context.
const UIProperties* propertiesOf(void* user)
{
    // The raw pointer lasts only as long as an owner holds the object, so a hook uses it at once
    // and must not keep it across a language switch.
    return user ? static_cast<HookContext*>(user)->properties.get() : nullptr;
}

// Guards gPrintHooks, which is replaced and copied as a whole, so a table never mixes the hooks of
// two sets.
std::mutex gPrintHooksLock;
PrintHooks gPrintHooks;

} // namespace

int setLanguageHook(void* user, const std::string& code)
{
    if (!user)
        return -1;
    HookContext& context = *static_cast<HookContext*>(user);
    if (!context.properties)
        return -1;
    // A published object is never written: the rule runs on a copy that replaces the request's
    // object and, where that is still the display's current one, the display's.
    const std::shared_ptr<UIProperties> previous = context.properties;
    auto changed = std::make_shared<UIProperties>(*previous);
    const int result = changed->setLanguage(code);
    // Installed even when the load failed: the script then gets -1, yet getLanguageHook already
    // reports the new code.
    context.properties = changed;
    publishIfCurrent(context.display, previous, changed);
    return result == 0 ? 0 : -1;
}

std::string getLanguageHook(void* user)
{
    const UIProperties* p = propertiesOf(user);
    return p ? p->language : std::string();
}

std::string getTextHook(void* user, const std::string& key, const std::string& defaultText)
{
    // Asks the context's current object, so after a switch this hook answers from the new catalog.
    const UIProperties* p = propertiesOf(user);
    return p ? p->catalog.get2(key, defaultText) : defaultText;
}

std::string getAppDirHook(void* user)
{
    const UIProperties* p = propertiesOf(user);
    return p ? p->appdir : std::string();
}

bool isAppModeHook(void* user)
{
    const UIProperties* p = propertiesOf(user);
    return p && p->app_mode;
}

std::string getModuleDirHook(void* user)
{
    const UIProperties* p = propertiesOf(user);
    return p ? qorhtml::joinPath(p->resource_path, "../modules") : std::string("modules");
}

std::string getConfigDirHook(void* user)
{
    const HookContext* context = static_cast<HookContext*>(user);
    // Reads the context itself, so the directory is known even when the properties pointer is
    // null.
    return context && context->basedir ? *context->basedir : std::string(".");
}

void setPrintHooks(const PrintHooks& hooks)
{
    std::lock_guard<std::mutex> lock(gPrintHooksLock);
    gPrintHooks = hooks;
}

qorhtml::ExtContext hookTable(HookContext* context)
{
    PrintHooks print;
    {
        std::lock_guard<std::mutex> lock(gPrintHooksLock);
        print = gPrintHooks;
    }
    const UIProperties* p = propertiesOf(context);
    // Without properties or with an empty print_dir the two print entries stay null; the other
    // printing hooks are passed on regardless.
    const bool printDirectory = p && !p->print_dir.empty();
    qorhtml::ExtContext table{};
    table.version = qorhtml::kExtContextVersion;
    table.user = context;
    table.setLanguage = setLanguageHook;
    table.getLanguage = getLanguageHook;
    table.getText = getTextHook;
    table.getAppDir = getAppDirHook;
    table.printHTML = printDirectory ? print.printHTML : nullptr;
    table.printURL = printDirectory ? print.printURL : nullptr;
    table.getPrinterProperty = print.getPrinterProperty;
    table.isAppMode = isAppModeHook;
    table.getHTML = print.getHTML;
    table.getHTMLURL = print.getHTMLURL;
    table.getModuleDir = getModuleDirHook;
    table.getConfigDir = getConfigDirHook;
    return table;
}

bool processPage(std::string& text, std::map<std::string, std::string>& values,
                 std::shared_ptr<UIProperties>& properties, const std::string& basedir, int display,
                 std::string& errors, std::string& exitText)
{
    // The context refers to the caller's own pointer, so a switch made in one run still holds when
    // the caller processes its next text.
    HookContext context(&basedir, properties, display);
    const qorhtml::ExtContext hooks = hookTable(&context);
    // Held for the run: a language switch replaces the context's object, while the processor still
    // reads the catalog handed to it.
    const std::shared_ptr<UIProperties> held = properties;
    return qorhtml::htmlSubstitute(text, values, &held->catalog, errors, exitText, &hooks);
}

void uiSetLogMask(int mask)
{
    // Comes first, because an initialisation running later would put the environment's mask over
    // this one.
    qorhtml::dbgLogInit();
    qorhtml::dbgLogGuiMask = mask;
}

} // namespace qorgui
