#pragma once

#include <cstddef>
#include <string>

namespace qorhtml {

class PixelBuffer;

// Decodes a JPEG file for the screen: greyscale pictures as 1 byte a pixel, all others as
// RGB (3 bytes). Data that ends early decodes as far as it goes, at the picture's full
// size (an end-of-image marker stands in for what is missing). False, with an empty
// buffer, for CMYK and YCCK pictures, more than 4096 x 4096 pixels and anything the
// library rejects. Nothing is printed.
bool readJPEGPixels(PixelBuffer& image, const std::string& path);
// The same from `size` bytes in memory; the block is read during the call only.
bool readJPEGPixels(PixelBuffer& image, const void* data, std::size_t size);

} // namespace qorhtml
