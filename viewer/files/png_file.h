#pragma once

#include <string>

namespace panelscope {

// Writes 8-bit RGB pixels (3 bytes per pixel, rows top to bottom, no padding) as a PNG of colour
// type RGB, bit depth 8, no interlacing. The picture goes to a new file beside `name` that then
// replaces it, so a reader never sees half a file. Failures are logged at level 3; false then.
bool write_png_file(const std::string& name, const unsigned char* rgb, int width, int height);

} // namespace panelscope
