#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstdint>
#include <string>

namespace qorhtml {

// Decodes a JPEG file into opaque RGBA pixels (greyscale through the library's
// conversion). False for CMYK and other images that do not convert to RGB, for
// more than 4096 x 4096 pixels, and for anything the library rejects.
bool readJPEG(matrix<RGBA>& image, const std::string& path);
// The same from `length` bytes in memory; data that ends before the image does fails.
bool readJPEG(matrix<RGBA>& image, const void* data, int32_t length);

} // namespace qorhtml
