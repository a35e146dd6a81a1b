#pragma once

#include <map>
#include <string>

namespace qorhtml {

// The hook table a caller of htmlSubstitute hands to every processing-instruction handler:
// the caller's services (texts, directories, printing, application mode). The caller owns it;
// handlers only read it during the call. Every hook receives `user` first; any hook may be null
// unless noted.
struct ExtContext {
    // Tables built by this system carry 4. getHTML and getHTMLURL are used only above 1,
    // getModuleDir only above 2, getConfigDir only above 3.
    int version;
    void* user;

    // 0: switch texts to a two-letter language; 0, or -1 when its catalog cannot be loaded. Always set.
    int (*setLanguage)(void* user, const std::string& code);
    // 1: the current language code, "" when none. Always set.
    std::string (*getLanguage)(void* user);
    // 2: the caller's catalog text of key, else the default. Always set.
    std::string (*getText)(void* user, const std::string& key, const std::string& defaultText);
    // 3: the application directory, "" when none.
    std::string (*getAppDir)(void* user);
    // 4: prints an HTML text expanded with the values; 0, or a negative error code.
    int (*printHTML)(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                     bool landscape);
    // 5: the same for a file below the print directory; -23 for a path that leaves it.
    int (*printURL)(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                    bool landscape);
    // 6: 0 with the value stored ("PIXEL_WIDTH"), -21 for other names. Set whenever 4 and 5 are.
    int (*getPrinterProperty)(void* user, const char* name, int* value);
    // 7: true while the caller runs an installed application rather than a loose dialog.
    bool (*isAppMode)(void* user);
    // 8: the complete page that printing the html would produce; 0, or a negative code.
    int (*getHTML)(void* user, const std::string& html, const std::map<std::string, std::string>& values,
                   std::string& out);
    // 9: the same for a file below the print directory.
    int (*getHTMLURL)(void* user, const std::string& url, const std::map<std::string, std::string>& values,
                      std::string& out);
    // 10: the directory of script modules, "" when none.
    std::string (*getModuleDir)(void* user);
    // 11: the directory "include" reads from.
    std::string (*getConfigDir)(void* user);
};

// The version of every hook table this system builds.
constexpr int kExtContextVersion = 4;

} // namespace qorhtml
