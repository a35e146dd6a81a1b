#pragma once

#include "common/css/css.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace qorhtml {

// Reads and parses a CSS file, or hands out the sheet it loaded last when the path text, size and
// modification time are unchanged. Empty when the file cannot be examined or read, or does not
// parse to its end. The returned sheet is shared and read-only. Safe to call from several threads.
boost::shared_ptr<CSS> load_css_cached(const std::string& path);

} // namespace qorhtml
