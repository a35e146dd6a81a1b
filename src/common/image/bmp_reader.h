#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstdint>
#include <string>

namespace qorhtml {

// Decodes a BMP file into RGBA pixels, row 0 at the top; at most 4096 x 4096.
// `hasAlpha` (may be null) tells whether a 16- or 32-bit image carries an alpha mask.
bool readBMP(matrix<RGBA>& image, const std::string& path, bool* hasAlpha);
// The same from `length` bytes in memory.
bool readBMP(matrix<RGBA>& image, const void* data, int32_t length, bool* hasAlpha);

} // namespace qorhtml
