#pragma once

#include "common/image/mono_bitmap.h"

#include <optional>
#include <string>
#include <vector>

namespace qortest {

// The bitmap as ASCII art, one string per row: '#' for a dark module, '.' for a light one.
std::vector<std::string> bitmapArt(const qorhtml::MonoBitmap& bitmap);

// zint's --dump text for `data` (handed over in a file, so any byte travels)
// and the given options, as ASCII-art rows cut to `width` modules; empty when
// zint fails.
std::vector<std::string> zintArt(const std::string& options, const std::string& data, int width);

// The src attributes of the <img src='...'> elements of `html`, in order.
std::vector<std::string> imageSources(const std::string& html);

// The picture of a data URL read back independently of the writer: a binary PBM
// ("P4") parsed here, a PNG through readPNG (dark where red is below 128).
// Nothing for any other type or damaged data.
std::optional<qorhtml::MonoBitmap> decodePicture(const std::string& dataUrl);

// Each row of `rows` repeated `vertical` times, each module `horizontal` times.
std::vector<std::string> scaleArt(const std::vector<std::string>& rows, int horizontal, int vertical);

} // namespace qortest
