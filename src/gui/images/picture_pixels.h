#pragma once

#include <cstdint>
#include <memory>

class Fl_Image;
class Fl_RGB_Image;

namespace qorgui {

// A picture's pixels as an RGB image that owns them: an Fl_RGB_Image with pixels is returned as a
// copy of its own depth; a one-bit picture (Fl_Bitmap, as PBM_Image) becomes depth 3, ink black on
// white paper as it draws, converted in memory (no off-screen buffer, no window needed). Null for
// an empty picture or any other kind.
std::unique_ptr<Fl_RGB_Image> rgb_pixels(Fl_Image& picture);

// The window (ox, oy, pw x ph) of the RGB picture scaled to dw x dh by nearest neighbour (pixel
// (i, j) of the scaled picture is source pixel (i * w / dw, j * h / dh)), as an image owning its
// pixels. Only the window is made, so a very large scaled size costs what is shown. Null when the
// window is empty, does not lie inside the scaled picture, or the source has no pixels.
std::unique_ptr<Fl_RGB_Image> scaled_window(const Fl_RGB_Image& source, int64_t dw, int64_t dh, int64_t ox,
                                            int64_t oy, int pw, int ph);

// Draws the RGB picture scaled to w x h at (x, y), only its part inside the clip in force and the
// toolkit's coordinate range: the picture itself where the sizes agree, else a scaled copy of
// that part alone (never larger than the clip). Nothing for an empty size.
void draw_scaled_part(Fl_RGB_Image& picture, int64_t x, int64_t y, int64_t w, int64_t h);

} // namespace qorgui
