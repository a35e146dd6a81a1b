#include "gui/images/animated_gif_image.h"

#include "common/image/gif_reader.h"

#include <climits>
#include <new>
#include <utility>

namespace qorgui {

Animated_GIF_Image::Animated_GIF_Image(const char* filename) : Fl_RGB_Image(nullptr, 0, 0, 3, 0)
{
    if (!filename)
        return;
    try {
        qorhtml::GifImage gif;
        if (qorhtml::readGIF(gif, filename))
            load(std::move(gif));
    } catch (const std::bad_alloc&) {
        // the file name could not be copied: the image stays empty
    }
}

Animated_GIF_Image::Animated_GIF_Image(const unsigned char* data, int size)
    : Fl_RGB_Image(nullptr, 0, 0, 3, 0)
{
    if (!data || size <= 0)
        return;
    qorhtml::GifImage gif;
    if (qorhtml::readGIF(gif, data, std::size_t(size)))
        load(std::move(gif));
}

void Animated_GIF_Image::load(qorhtml::GifImage&& gif)
{
    if (!animation_.load(std::move(gif)))
        return;
    const qorhtml::PixelBuffer& canvas = animation_.canvas();
    if (canvas.width > INT_MAX / 4 || canvas.height > INT_MAX)
        return;
    // the canvas belongs to the animation: the base shows it and must not free it
    alloc_array = 0;
    array = canvas.data.data();
    w(int(canvas.width));
    h(int(canvas.height));
    d(int(canvas.bytesPerPixel));
    ld(0);
}

void Animated_GIF_Image::select_frame(int n)
{
    if (n < 0 || n >= frame_count() || n == current_frame() || frame_count() < 2)
        return;
    // the canvas changes: the toolkit's drawn form of it is stale
    uncache();
    animation_.selectFrame(n);
}

} // namespace qorgui
