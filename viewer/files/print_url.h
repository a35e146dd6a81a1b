#pragma once

#include <optional>
#include <string>

namespace panelscope {

// A script's print path as the viewer's printing hooks accept it: backslashes read as slashes;
// empty, absolute ("/x", a drive letter and ':'), holding a NUL or a ".." component: nullopt, since
// the path must name a file below the print directory. Otherwise the path with forward slashes.
std::optional<std::string> print_url_path(const std::string& url);

} // namespace panelscope
