/*
 * Lets a print URL through only as a relative path; backslashes become slashes first, so that both
 * separators meet the same tests for a rooted path and for ".." segments.
 */
#include "print_url.h"

#include <algorithm>
#include <cctype>

std::optional<std::string> print_url_path(const std::string& url)
{
    std::string path = url;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return std::nullopt;
    for (size_t from = 0; from <= path.size();) {
        size_t to = path.find('/', from);
        if (to == std::string::npos)
            to = path.size();
        // The whole segment must match: "a/../b" is refused, "a/..b" passes.
        if (path.compare(from, to - from, "..") == 0)
            return std::nullopt;
        from = to + 1;
    }
    return path;
}
