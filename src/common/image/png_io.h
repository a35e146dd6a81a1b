#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstdint>
#include <string>

namespace qorhtml {

class MonoBitmap;

// Decodes a PNG file into RGBA pixels (grey, grey with alpha and palette images
// too; a transparency chunk becomes alpha). False for anything libpng refuses,
// data that ends early, or more than 4096 x 4096 pixels.
bool readPNG(matrix<RGBA>& image, const std::string& path);
// The same from `length` bytes in memory.
bool readPNG(matrix<RGBA>& image, const void* data, uint32_t length);

// Whether libpng reads a PNG through without an error, header, every row and the chunks after
// them (the rows one at a time into a single row buffer), at most 4096 x 4096 pixels. Nothing
// is printed. Lets a caller hand the bytes to a decoder that cannot fail half-way safely.
bool checkPNG(const std::string& path);
bool checkPNG(const void* data, uint32_t length);

// Encodes a 1-bit bitmap as a greyscale PNG of depth 1 into `out` (emptied first):
// ink is black, paper white. False for an empty bitmap or a library error.
bool writePNG(std::string& out, const MonoBitmap& bitmap);
// Encodes RGBA pixels as an 8-bit RGBA PNG into `out` (emptied first). False for an empty image, one
// wider or taller than 16384 pixels, or a library error.
bool writePNG(std::string& out, const matrix<RGBA>& image);
// Encodes 8-bit RGB pixels (3 bytes a pixel, rows top to bottom without padding) as an 8-bit RGB PNG
// without interlacing into `out` (emptied first). False for no pixels or a library error.
bool writePNG(std::string& out, const unsigned char* rgb, unsigned width, unsigned height);

} // namespace qorhtml
