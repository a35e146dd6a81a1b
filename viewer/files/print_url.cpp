/*
 * Accepts a print path only when it is relative and stays below the directory it will be joined
 * to.
 */
#include "print_url.h"

#include "common/fs/path.h"

#include <algorithm>
#include <cctype>

namespace panelscope {

std::optional<std::string> print_url_path(const std::string& url)
{
    std::string path = url;
    // Done before the checks, so that "\x" is refused as absolute just like "/x".
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return std::nullopt;
    // The cast matters because isalpha is undefined for negative char values.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return std::nullopt;
    if (qorhtml::hasParentPart(path))
        return std::nullopt;
    return path;
}

} // namespace panelscope
