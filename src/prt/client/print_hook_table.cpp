/*
 * Builds the callback table through which a template run reaches the shared printer context. The
 * language, text and directory hooks ignore their user pointer and copy what they need out of the
 * context inside a readContext callback, working on the copy afterwards. Only the configuration
 * directory comes from the run itself, through the table's user pointer.
 */
#include "prt/client/print_hook_table.h"

#include "common/catalog.h"
#include "common/fs/path.h"
#include "prt/client/printer_context.h"

namespace qorprt {

qorhtml::ExtContext printHookTable(const std::string* directory)
{
    qorhtml::ExtContext table{};
    table.version = qorhtml::kExtContextVersion;
    // Only the pointer is kept, so the string must outlive every use of the table. The cast drops
    // const to fit the field; getConfigDirHook reads it back as const.
    table.user = const_cast<std::string*>(directory);
    table.setLanguage = setLanguageHook;
    table.getLanguage = getLanguageHook;
    table.getText = getTextHook;
    table.getAppDir = getAppDirHook;
    table.getModuleDir = getModuleDirHook;
    table.getConfigDir = getConfigDirHook;
    return table;
}

int setLanguageHook(void*, const std::string& code)
{
    if (!qorhtml::isLanguageCode(code)) {
        // Language and catalog are dropped in one change, so no reader finds the texts of a
        // language that is already cleared.
        changeContext([](PrinterContext& context) {
            context.language.clear();
            context.languageCatalog.release();
        });
        return 0;
    }
    std::string resourceDir;
    readContext([&](const PrinterContext& context) { resourceDir = context.resourceDir; });
    // the file is read outside the context's lock
    qorhtml::Catalog catalog;
    // With code "de" the file is de.ctlg in the resource directory.
    const bool loaded = catalog.load(qorhtml::joinPath(resourceDir, code + ".ctlg"));
    changeContext([&](PrinterContext& context) {
        context.language = code;
        if (loaded)
            context.languageCatalog = catalog;
    });
    return loaded ? 0 : -1;
}

std::string getLanguageHook(void*)
{
    std::string language;
    readContext([&](const PrinterContext& context) { language = context.language; });
    return language;
}

std::string getTextHook(void*, const std::string& key, const std::string& defaultText)
{
    std::string text;
    readContext(
        [&](const PrinterContext& context) { text = context.languageCatalog.get2(key, defaultText); });
    return text;
}

std::string getAppDirHook(void*)
{
    std::string appdir;
    readContext([&](const PrinterContext& context) { appdir = context.appdir; });
    return appdir;
}

std::string getModuleDirHook(void*)
{
    std::string resourceDir;
    readContext([&](const PrinterContext& context) { resourceDir = context.resourceDir; });
    return qorhtml::joinPath(resourceDir, "../modules");
}

std::string getConfigDirHook(void* user)
{
    // A null pointer, from a table built without a directory, gives an empty string.
    return user ? *static_cast<const std::string*>(user) : std::string();
}

} // namespace qorprt
