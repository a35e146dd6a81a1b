/*
 * Places a picture and has the canvas draw it at its own size, scaled, or not at all.
 */
#include "prt/html_image.h"

#include "prt/band_canvas.h"

#include <cstdint>

namespace qorprt {

void HtmlImage::set_size(int nx, int ny, int nw, int nh, float)
{
    x = nx;
    y = ny;
    w = nw < 0 ? width() : nw;
    h = nh < 0 ? height() : nh;
}

void HtmlImage::attach(int nx, int ny)
{
    x = nx;
    y = ny;
}

int HtmlImage::width() const
{
    return image ? int(image->width()) : 0;
}

int HtmlImage::height() const
{
    return image ? int(image->height()) : 0;
}

void HtmlImage::draw()
{
    if (!image)
        return;
    const Picture& picture = *image;
    // A picture without pixels also goes this way, so it never reaches the scaling call.
    if ((w == width() && h == height()) || picture.width() == 0 || picture.height() == 0) {
        owner->draw_rgba(x, y, picture);
        return;
    }
    if (w <= 0 || h <= 0)
        return;
    // the size limit in 64 bits: w x h of two ints and 5 W^2 both pass 32 bits
    const int64_t printer = owner->printer_width();
    // For 576 dots the limit is 1658880: 576 x 2880 is drawn, one row more is not.
    if (int64_t(w) * h > 5 * printer * printer)
        return;
    owner->draw_rgba_scaled(x, y, w, h, picture);
}

} // namespace qorprt
