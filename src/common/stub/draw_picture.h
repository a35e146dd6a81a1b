#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <string>

namespace qorhtml {

struct DrawLog;

// Paints recorded drawing calls into a w x h picture on white: fills, lines, border sides from the
// rounded boxes' segments, backgrounds clipped to their inner areas and pushed clips, text as one box
// per glyph advance, images and background images as filled boxes. False (and an empty picture) when
// w or h is not 1 to 16384 or the picture would exceed 16M pixels.
bool paintDrawLog(matrix<RGBA>& picture, const DrawLog& log, int w, int h);
// The same picture encoded as a PNG into `png`.
bool drawLogPNG(std::string& png, const DrawLog& log, int w, int h);

} // namespace qorhtml
