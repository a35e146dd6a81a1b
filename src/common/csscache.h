#pragma once

#include "common/css/css.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace qorhtml {

// Reads and parses a CSS file, or hands out the sheet it loaded last when the path text, size and
// modification time are unchanged. Empty when the file cannot be examined or read, or does not
// parse to its end. The returned sheet is shared and read-only. Safe to call from several threads.
boost::shared_ptr<CSS> load_css_cached(const std::string& path);

// The sheet of a CSS file's text, read from `path` by the caller (url()s resolve against the file's
// folder), as load_css_cached makes it; empty when the text does not parse to its end.
boost::shared_ptr<CSS> css_file_sheet(const std::string& text, const std::string& path);

} // namespace qorhtml
