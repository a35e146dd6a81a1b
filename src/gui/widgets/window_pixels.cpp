/*
 * Reads a window's content back from the display as an opaque picture. Pending drawing is flushed
 * and synchronised first, then the window is made current, because fl_read_image reads from the
 * current one. A window without area or a failed read gives an empty matrix.
 */
#include "gui/widgets/window_pixels.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstddef>
#include <vector>

namespace qorgui {

qorhtml::matrix<qorhtml::RGBA> read_window_pixels(Fl_Window& window)
{
    // whatever is still queued reaches the server first
    Fl::flush();
    if (fl_display)
        XSync(fl_display, False);
    window.make_current();
    const int w = window.w(), h = window.h();
    if (w <= 0 || h <= 0)
        return qorhtml::matrix<qorhtml::RGBA>();
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3);
    if (!fl_read_image(rgb.data(), 0, 0, w, h, 0))
        return qorhtml::matrix<qorhtml::RGBA>();
    qorhtml::matrix<qorhtml::RGBA> picture(static_cast<unsigned>(w), static_cast<unsigned>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are packed without padding, three bytes a pixel: at width 10, pixel (2, 1)
            // starts at byte 36.
            const unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            picture.at(x, y) = qorhtml::RGBA{p[0], p[1], p[2], 255};
        }
    return picture;
}

} // namespace qorgui
