/*
 * Handles paths that may use "/" or "\" and may start with a drive. Most functions work on the
 * text alone; only currentDir and realPath ask the system, and both return an empty string on
 * failure. joinPath and isWithinDirectory build on normalizePath, which brings paths to one
 * spelling with "/". isWithin compares its arguments as they are, so callers must give it paths
 * already in the same form.
 */
#include "common/fs/path.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace qorhtml {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

size_t firstSeparator(const std::string& path)
{
    return path.find_first_of("/\\");
}

} // namespace

bool isAbsolutePath(const std::string& path)
{
    const size_t i = firstSeparator(path);
    if (i == 0)
        return true;
    if (i == std::string::npos)
        return !path.empty() && path.back() == ':'; // a bare drive "C:"
    // "C:/x", and names of the form "scheme://x"
    return path[i - 1] == ':';
}

// Compares whole parts, so "a/../b" matches but "a..b" does not.
bool hasParentPart(const std::string& path)
{
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find_first_of("/\\", from);
        if (to == std::string::npos)
            to = path.size();
        if (path.compare(from, to - from, "..") == 0)
            return true;
        from = to + 1;
    }
    return false;
}

std::string dirName(const std::string& path)
{
    const size_t j = path.find_last_of("/\\");
    if (j == std::string::npos)
        return ".";
    if (j == 0)
        return path.substr(0, 1);
    // A drive root keeps its separator: "C:/name" gives "C:/".
    if (j == firstSeparator(path) && isAbsolutePath(path))
        return path.substr(0, j + 1);
    return path.substr(0, j);
}

// Parts are split first, then kept or cancelled in order: "C:\a\.\b\..\c" becomes "C:/a/c", and
// "a/.." becomes ".". Links are not looked up.
std::string normalizePath(const std::string& path)
{
    if (path.empty())
        return ".";

    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = from;
        while (to < path.size() && !isSeparator(path[to]))
            ++to;
        if (to == path.size()) {
            if (to > from) // a trailing separator adds no part
                parts.push_back(path.substr(from));
            break;
        }
        parts.push_back(path.substr(from, to - from));
        from = to + 1;
    }

    std::string prefix;
    size_t first = 0;
    if (isSeparator(path[0])) {
        // A leading separator (also a doubled one, as in a network path) means the root.
        prefix = "/";
        // The first part is the empty text before the separator, or the drive, and is already in
        // the prefix.
        first = 1;
    } else if (!parts.empty() && parts[0].back() == ':') {
        prefix = parts[0] + "/";
        first = 1;
    }

    std::vector<std::string> kept;
    for (size_t k = first; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part.empty() || part == ".")
            continue;
        // The first part stays whatever it is; a later ".." cancels the part before it unless
        // that part is itself "..".
        if (part == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }

    std::string out = prefix;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k > 0)
            out += '/';
        out += kept[k];
    }
    return out.empty() ? "." : out;
}

// An absolute file is returned as written, without normalizing. Otherwise ".." may climb out of
// the directory: "a/b" with "../c" gives "a/c".
std::string joinPath(const std::string& directory, const std::string& file)
{
    if (isAbsolutePath(file))
        return file;
    return normalizePath(directory + "/" + file);
}

bool isWithinDirectory(const std::string& path, const std::string& directory)
{
    const std::string p = normalizePath(path);
    const std::string d = normalizePath(directory);
    // A normalized relative path carries no "./" prefix to compare, so being inside "." means
    // being relative and not starting with a ".." part.
    if (d == ".")
        return !isAbsolutePath(p) && p != ".." && p.compare(0, 3, "../") != 0;
    return isWithin(p, d);
}

std::string currentDir()
{
    // Grows the buffer until the whole directory fits: a long directory must not become "".
    std::vector<char> buffer(256);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.data());
        // Only ERANGE means the buffer was too small. Doubling from 256 bytes stops after a try
        // with 16 MiB.
        if (errno != ERANGE || buffer.size() >= (size_t(1) << 24))
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string realPath(const std::string& path)
{
    // An embedded null character would cut the C string short and resolve a different path.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    // Given a null buffer, realpath allocates the result, which must be freed here. It fails for
    // paths that do not exist.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result = resolved;
    std::free(resolved);
    return result;
}

bool isWithin(const std::string& path, const std::string& root)
{
    if (root.empty())
        return false;
    if (path == root)
        return true;
    // The character after the root must be a separator: "/a/b" holds "/a/b/c" but not "/a/bc". A
    // root such as "/" already ends in one.
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || path[root.size()] == '/');
}

} // namespace qorhtml
