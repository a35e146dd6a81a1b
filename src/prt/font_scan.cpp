/*
 * Walks font folders, opens files that have a font extension with FreeType, and records the
 * family, style, path and index of their named faces. The walk keeps its own stack of sorted
 * folder listings and a set of folders already entered, which ends loops made by links. Files and
 * folders that cannot be opened are passed over without an error. Results stay in scan order until
 * the caller sorts them as a separate step.
 */
#include "prt/font_scan.h"

#include "common/base/string_helpers.h"
#include "common/fs/directory.h"

#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>
#include <utility>

namespace qorprt {

namespace {

// A collection names its face count itself; real ones hold a few dozen faces at most.
constexpr FT_Long kMaxFacesPerFile = 1024;

bool endsWithNoCase(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           qorhtml::equalsNoCase(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// Windows bitmap font resources: never offered, whatever the entry is.
bool isFonName(const std::string& name)
{
    return name.size() > 3 && endsWithNoCase(name, ".fon");
}

// stat follows symbolic links, so a link to a regular font file passes.
bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void addFaces(FT_Library library, const std::string& path, std::vector<FontFace>& faces)
{
    // a pipe or device with a font's name would block or never end
    if (!isRegularFile(path))
        return;
    // The real count is known only once a face is open, so the loop starts with 1 and corrects it
    // inside: a collection of 3 faces is opened at indices 0, 1 and 2.
    FT_Long count = 1;
    for (FT_Long i = 0; i < count; ++i) {
        FT_Face face = nullptr;
        // A failure ends this file but keeps the faces already added from it.
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
            return;
        count = std::min(face->num_faces, kMaxFacesPerFile);
        if (face->family_name && face->family_name[0]) {
            std::optional<Os2Classes> classes;
            if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
                classes = Os2Classes{os2->usWeightClass, os2->usWidthClass};
            const unsigned style = font_style_word((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0,
                                                   (face->style_flags & FT_STYLE_FLAG_BOLD) != 0, classes);
            faces.push_back({qorhtml::toLower(face->family_name), style, path, static_cast<int>(i)});
        }
        FT_Done_Face(face);
    }
}

// The listing of one folder not entered before, sorted by name.
struct Folder {
    std::vector<qorhtml::DirEntry> entries;
    std::size_t next = 0;
};

using Visited = std::set<std::pair<dev_t, ino_t>>;

// Device and inode identify a folder whatever path leads to it. It is marked as visited before it
// is opened, so one that cannot be listed is not tried again through another path.
std::optional<Folder> enterFolder(const std::string& path, Visited& visited)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    // a link back up the tree (or across it) leads to a folder seen already
    if (!visited.insert({st.st_dev, st.st_ino}).second)
        return std::nullopt;
    qorhtml::Directory listing;
    if (!listing.open(path))
        return std::nullopt;
    Folder folder;
    for (qorhtml::DirEntry entry; listing.next(entry);) {
        if (entry.name != "." && entry.name != "..")
            folder.entries.push_back(entry);
    }
    std::sort(folder.entries.begin(), folder.entries.end(),
              [](const qorhtml::DirEntry& a, const qorhtml::DirEntry& b) { return a.name < b.name; });
    return folder;
}

} // namespace

unsigned font_style_word(bool italic, bool bold, std::optional<Os2Classes> os2)
{
    unsigned style = italic ? kStyleItalic : 0;
    if (os2) {
        // Whole hundreds only: 700 gives 7 and sets 0x700, 250 counts as 2, while 400 (normal), 50
        // and 1000 leave the bits at 0.
        const unsigned w = os2->weight / 100;
        if (w >= 1 && w <= 9 && w != 4)
            style |= w << 8;
        const unsigned s = os2->width;
        if (s >= 1 && s <= 9 && s != 5)
            style |= s << 4;
    } else if (bold) {
        // The same bits as an OS/2 weight of 700, so both kinds of bold face compare alike.
        style += 0x700;
    }
    return style;
}

bool is_font_file_name(const std::string& path)
{
    static const char* const kExtensions[] = {".afm", ".fnt", ".gsf", ".otf", ".pfa",
                                              ".pfb", ".pfm", ".ttc", ".ttf"};
    // One character must stand before the four of the extension: "a.ttf" passes, ".ttf" does not.
    if (path.size() < 5)
        return false;
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* extension) { return endsWithNoCase(path, extension); });
}

std::vector<FontFace> scan_font_dirs(FT_Library library, const std::vector<std::string>& directories)
{
    std::vector<FontFace> faces;
    // Shared by all roots, so a root lying inside another one adds no face twice.
    Visited visited;
    for (const std::string& root : directories) {
        // folders still being listed, innermost last: no recursion, however deep the tree
        std::vector<Folder> open;
        if (auto folder = enterFolder(root, visited))
            open.push_back(std::move(*folder));
        while (!open.empty()) {
            Folder& top = open.back();
            if (top.next == top.entries.size()) {
                open.pop_back();
                continue;
            }
            // Copied, with the position moved on, before anything is pushed: push_back may
            // reallocate the stack and leave top dangling.
            const qorhtml::DirEntry entry = top.entries[top.next++];
            if (isFonName(entry.name))
                continue;
            if (entry.isDirectory) {
                if (auto folder = enterFolder(entry.path, visited))
                    open.push_back(std::move(*folder));
            } else if (is_font_file_name(entry.path)) {
                addFaces(library, entry.path, faces);
            }
        }
    }
    return faces;
}

std::vector<FontFace> scan_font_dir(FT_Library library, const std::string& directory)
{
    return scan_font_dirs(library, {directory});
}

void sort_font_faces(std::vector<FontFace>& faces, const std::string& first_family)
{
    const bool hasFirst = !first_family.empty();
    std::stable_sort(faces.begin(), faces.end(), [&](const FontFace& a, const FontFace& b) {
        if (hasFirst) {
            // Decides only when exactly one of the two is in the first family; otherwise the
            // ordinary order below applies.
            const bool aFirst = a.family == first_family, bFirst = b.family == first_family;
            if (aFirst != bFirst)
                return aFirst;
        }
        const int order = qorhtml::compareNoCase(a.family, b.family);
        if (order != 0)
            return order < 0;
        if (a.style != b.style)
            return a.style < b.style;
        // Faces of one collection share a path, so the index settles their order.
        return a.path != b.path ? a.path < b.path : a.index < b.index;
    });
}

} // namespace qorprt
