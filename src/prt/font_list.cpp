/*
 * Builds one process-wide list of font faces on demand and answers font requests from it. A lookup
 * takes the mutex, scans the folders if the list is still empty, and does its matching after the
 * lock is released. A scan that finds nothing leaves the list empty, so the next lookup scans
 * again.
 */
#include "prt/font_list.h"

#include "common/base/string_helpers.h"
#include "prt/font_match.h"
#include "prt/font_scan.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>

namespace qorprt {

namespace {

std::mutex& listMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Filled once by a scan that found a face; never changed afterwards, so readers that saw it
// filled (under the mutex) may go on reading it without the lock.
std::vector<FontFace>& faceList()
{
    static std::vector<FontFace> faces;
    return faces;
}

void buildLocked()
{
    std::vector<FontFace>& faces = faceList();
    if (!faces.empty())
        return;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    std::vector<FontFace> found = scan_font_dirs(library, font_dirs());
    FT_Done_FreeType(library);
    // Sorted before it is published, because matching reads the shared list without the lock and
    // depends on its order.
    sort_font_faces(found, kFirstFontFamily);
    faces = std::move(found);
    // Called for its side effect: the first call fills the alias table.
    font_aliases();
}

std::string homeDir()
{
    std::string home;
    if (qorhtml::getEnv("HOME", home) && !home.empty())
        return home;
    // without HOME the account's own record names the folder
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // The call can return 0 and still leave found null when the user has no record. The folder
    // name lies in the local buffer, so it is returned as a string copy.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

} // namespace

const char* const kFirstFontFamily = "dejavu sans";

std::vector<std::string> parse_font_dirs(const std::string& setting, const std::string& home)
{
    std::string list = setting;
    if (list.empty()) {
        list = "/usr/share/fonts:/usr/local/share/fonts";
        if (!home.empty())
            list += ":" + home + "/.local/share/fonts";
    }
    std::vector<std::string> parts;
    qorhtml::split(parts, list, ':', false);
    std::vector<std::string> dirs;
    for (std::string& part : parts) {
        if (!part.empty())
            dirs.push_back(std::move(part));
    }
    return dirs;
}

std::vector<std::string> font_dirs()
{
    std::string setting;
    qorhtml::getEnv("QOR_PRT_FONT_DIRS", setting);
    // The home folder is looked up only for an empty setting, since parse_font_dirs ignores it
    // otherwise.
    return parse_font_dirs(setting, setting.empty() ? homeDir() : std::string());
}

void build_font_list()
{
    const std::lock_guard<std::mutex> lock(listMutex());
    buildLocked();
}

bool find_font_file(std::string& path, int& index, const std::string& family, unsigned style)
{
    {
        const std::lock_guard<std::mutex> lock(listMutex());
        buildLocked();
        if (faceList().empty())
            return false;
    }
    const std::vector<FontFace>& faces = faceList();
    const auto pick = match_font(faces, font_aliases(), family, style);
    if (!pick)
        return false;
    path = faces[*pick].path;
    index = faces[*pick].index;
    return true;
}

std::vector<FontFace> font_list_snapshot()
{
    // Starts no scan, so the copy is empty until a build has found faces.
    const std::lock_guard<std::mutex> lock(listMutex());
    return faceList();
}

} // namespace qorprt
