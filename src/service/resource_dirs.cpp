/*
 * Works out the directory that holds a display's resources. resourceSubdir fetches the terminal's
 * info reply once, tries the model named in it and falls back to the geometry name built from the
 * same reply. Nothing is kept between calls, so each one looks at the environment or file system
 * anew.
 */
#include "service/resource_dirs.h"

#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "ipc/json.h"
#include "service/format_string.h"
#include "service/transport.h"

#include <sys/stat.h>

namespace qorgui {

std::string resourceBase()
{
    std::string base = qorhtml::joinPath(qorhtml::currentDir(), "www");
    std::string application;
    if (qorhtml::getEnv("RUZERU_APPNAME", application) && !application.empty())
        base = qorhtml::joinPath(base, application);
    return base;
}

bool isModelDirectoryName(const std::string& model)
{
    if (model.empty() || model == "." || model == "..")
        return false;
    // Plain ASCII ranges keep the answer independent of the locale. "AB-20" passes, while "a/b"
    // fails at the slash, so the name stays a single path component.
    for (const char c : model) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::string geometryName(const qoripc::JSObject& info)
{
    const qoripc::JSObject& display = info("display");
    // Width 240, height 320, depth 16, 15 keys and touch 1 give "240x320C15T"; an empty reply
    // gives "0x0C0N".
    return formatString("%dx%d%c%d%c", display("width").getInt(), display("height").getInt(),
                        display("depth").getInt() == 1 ? 'M' : 'C', info("num_keys").getInt(),
                        display("touch").getInt() != 0 ? 'T' : 'N');
}

std::string resourceSubdir(int display, const std::string& base)
{
    if (display < 0 || display >= uiDisplayCount())
        return std::string();
    qoripc::JSObject reply;
    uiGetTerminalInfo(display, reply); // its result does not matter: a missing reply reads as null
    const qoripc::JSObject& info = reply;
    // the model comes from the terminal: it names a directory of base, never a path elsewhere
    const std::string model = info("model").getString();
    if (isModelDirectoryName(model)) {
        const std::string candidate = qorhtml::joinPath(base, model);
        if (pathExists(candidate))
            return candidate;
    }
    return qorhtml::joinPath(base, geometryName(info));
}

bool pathExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts and a dangling link does not.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace qorgui
