#pragma once

#include "common/image/mono_bitmap.h"

#include <string>
#include <vector>

namespace qortest {

// The bitmap as ASCII art, one string per row: '#' for a dark module, '.' for a light one.
std::vector<std::string> bitmapArt(const qorhtml::MonoBitmap& bitmap);

// zint's --dump text for `data` (handed over in a file, so any byte travels)
// and the given options, as ASCII-art rows cut to `width` modules; empty when
// zint fails.
std::vector<std::string> zintArt(const std::string& options, const std::string& data, int width);

} // namespace qortest
