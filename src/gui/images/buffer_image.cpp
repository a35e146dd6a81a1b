#include "gui/images/buffer_image.h"

#include <climits>
#include <utility>

namespace qorgui {

BufferImage::BufferImage() : Fl_RGB_Image(nullptr, 0, 0, 3, 0) {}

void BufferImage::adopt(qorhtml::PixelBuffer&& pixels)
{
    const unsigned bytes = pixels.bytesPerPixel;
    // the decoders bound every picture far below this; FLTK keeps sizes in int
    if (pixels.width == 0 || pixels.height == 0 || bytes < 1 || bytes > 4 || pixels.width > INT_MAX / bytes ||
        pixels.height > INT_MAX || pixels.data.size() != std::size_t(pixels.width) * pixels.height * bytes)
        return;
    pixels_ = std::move(pixels);
    // the buffer owns the pixels and goes with this object: the base must not free them
    alloc_array = 0;
    array = pixels_.data.data();
    w(int(pixels_.width));
    h(int(pixels_.height));
    d(int(bytes));
    ld(0);
}

} // namespace qorgui
