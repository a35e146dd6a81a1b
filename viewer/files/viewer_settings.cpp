/*
 * Locates, loads and saves the user's settings file. The first call of viewer_settings loads it
 * from the path that the environment decides, possibly asking the user a question, and later calls
 * share that one object. Saving goes through save_settings_file, which makes the folders first.
 */
#include "viewer_settings.h"

#include "ask.h"
#include "common/base/format.h"
#include "common/base/ini_file.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace panelscope {

namespace {

constexpr const char* kFileName = "panelscope.ini";

// Tries HOME, then the user's entry in the password database, and falls back to the current
// directory.
std::string homeDirectory()
{
    std::string home;
    if (qorhtml::getEnv("HOME", home) && !home.empty())
        return home;
    // getpwuid_r puts the strings of `entry` into this buffer, so it must live until pw_dir is
    // copied into the returned string.
    std::vector<char> buffer(16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

// Makes every missing folder of `dir` (only the user may enter the ones made here).
bool makeFolders(const std::string& dir)
{
    struct stat st;
    // An empty path needs no folder. A path that exists but is no directory fails here, before
    // anything is made.
    if (dir.empty() || ::stat(dir.c_str(), &st) == 0)
        return dir.empty() || S_ISDIR(st.st_mode);
    // mkdir makes one level only, so the parents come first: for a missing ~/.config/panelscope,
    // .config is made before panelscope.
    const std::string parent = qorhtml::dirName(dir);
    if (parent != dir && parent != "." && !makeFolders(parent))
        return false;
    // EEXIST counts as success because another process may have made the folder since the stat
    // above.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string viewer_settings_path()
{
    std::string dir;
    if (qorhtml::getEnv("APPDATA", dir) && !dir.empty())
        return dir + "/" + kFileName;
    // the XDG rule: a relative XDG_CONFIG_HOME is ignored
    if (!qorhtml::getEnv("XDG_CONFIG_HOME", dir) || dir.empty() || dir[0] != '/')
        dir = homeDirectory() + "/.config";
    return dir + "/panelscope/" + kFileName;
}

std::unique_ptr<IniFile> load_viewer_settings(const std::string& path, Ask& ask)
{
    auto settings = std::make_unique<IniFile>(path);
    // a file that cannot be read (not there yet) leaves empty settings: the first save creates it
    if (settings->errorLine > 0) {
        std::string question;
        qorhtml::format(question, "%s: Syntax error in line %d\nCreate new configuration?", path.c_str(),
                        static_cast<int>(settings->errorLine));
        switch (ask.choice(question, {"Yes", "No", "Exit"})) {
        case 0:
            settings->sections.clear();
            settings->errorLine = 0;
            save_settings_file(*settings);
            break;
        case 2:
            std::exit(1);
        default: // "No", or closed: keep what was read
            break;
        }
    }
    return settings;
}

bool save_settings_file(const IniFile& settings)
{
    const std::string dir = qorhtml::dirName(settings.path);
    return makeFolders(dir) && settings.save();
}

IniFile& viewer_settings()
{
    static std::once_flag once;
    static std::unique_ptr<IniFile> settings;
    // call_once makes concurrent first callers wait for one load, so the question is put once.
    // Nothing run by the load, the question included, may call viewer_settings() itself, as it
    // would wait for its own end.
    std::call_once(once, [] { settings = load_viewer_settings(viewer_settings_path(), viewer_ask()); });
    return *settings;
}

bool save_viewer_settings()
{
    return save_settings_file(viewer_settings());
}

} // namespace panelscope
