#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qorhtml {

class PixelBuffer;

// Decodes a JPEG file into opaque RGBA pixels (greyscale pictures as grey RGB). Data that ends early
// decodes as far as it goes, at the picture's full size (an end-of-image marker stands in for what is
// missing). False, with an empty image, for CMYK and YCCK pictures, more than 4096 x 4096 pixels and
// anything the library rejects. Nothing is printed.
bool readJPEG(matrix<RGBA>& image, const std::string& path);
// The same from `length` bytes in memory (nothing for a length below 1); the block is read during
// the call only.
bool readJPEG(matrix<RGBA>& image, const void* data, int32_t length);

// The same decoding for the screen, which keeps greyscale pictures as 1 byte a pixel and all others
// as RGB (3 bytes); false with an empty buffer where readJPEG fails.
bool readJPEGPixels(PixelBuffer& image, const std::string& path);
// The same from `size` bytes in memory; the block is read during the call only.
bool readJPEGPixels(PixelBuffer& image, const void* data, std::size_t size);

} // namespace qorhtml
