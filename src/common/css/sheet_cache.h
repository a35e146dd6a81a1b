#pragma once

#include "common/css/css.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <string>

namespace qorhtml {

// Parsed style sheets kept by their text, for the sheets that documents and print jobs repeat: a
// dialog's head style reloaded every few seconds, a receipt's sheet on every job, the style files
// that screen and printer take turns to load. The cache is bounded (kMaxSheets sheets, kMaxTextBytes
// of their texts together; a longer text is parsed and not kept), shared by every engine and thread
// of the process (look-ups and insertions hold its mutex; parsing happens outside it), and its sheets
// are read-only: each keeps the rule index its first match made, for every later user.
constexpr size_t kMaxSheets = 32;
constexpr size_t kMaxTextBytes = size_t(1) << 20;

// The sheet of a head style or of appended rules: `base`'s rules followed by those parsed from
// `text` with url()s resolving against `base_dir` (the base's own directory kept), or without a base
// the parsed sheet alone. The same base object (or any base without rules, of the same directory),
// text and directory give the same sheet object while it is cached.
boost::shared_ptr<CSS> cached_style_sheet(const boost::shared_ptr<CSS>& base, const std::string& text,
                                          const std::string& base_dir);

// The parsed sheet of a style file's text, with url()s resolving against `base_dir`; `complete` tells
// whether the whole text parsed. A sheet of its own for the caller (a copy that shares the cached
// sheet's declarations and rule index), so that a file read again is a new sheet.
boost::shared_ptr<CSS> cached_file_sheet(const std::string& text, const std::string& base_dir,
                                         bool& complete);

// Counts since the process started or the last clear, for tests and benchmarks.
struct SheetCacheStats {
    size_t sheets = 0;
    size_t text_bytes = 0;
    size_t hits = 0;
    size_t misses = 0;
};
SheetCacheStats sheet_cache_stats();

// Empties the cache (a cold start, for benchmarks and tests); holders keep their sheets.
void clear_sheet_cache();

} // namespace qorhtml
