#include "gui/images/bmp_image.h"

#include "common/image/bmp_reader.h"

#include <new>

namespace qorgui {

BMP_Image::BMP_Image(const char* filename)
{
    if (!filename)
        return;
    try {
        qorhtml::matrix<qorhtml::RGBA> picture;
        bool hasAlpha = false;
        if (qorhtml::readBMP(picture, filename, &hasAlpha))
            take(picture, hasAlpha);
    } catch (const std::bad_alloc&) {
        // no room for the pixels: the image stays empty
    }
}

BMP_Image::BMP_Image(const unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    try {
        qorhtml::matrix<qorhtml::RGBA> picture;
        bool hasAlpha = false;
        if (qorhtml::readBMP(picture, data, size, &hasAlpha))
            take(picture, hasAlpha);
    } catch (const std::bad_alloc&) {
        // no room for the pixels: the image stays empty
    }
}

// RGBA as it is with alpha; red, green and blue alone without.
void BMP_Image::take(const qorhtml::matrix<qorhtml::RGBA>& picture, bool hasAlpha)
{
    const unsigned bytes = hasAlpha ? 4 : 3;
    qorhtml::PixelBuffer pixels;
    pixels.width = picture.width();
    pixels.height = picture.height();
    pixels.bytesPerPixel = bytes;
    const std::size_t n = std::size_t(picture.width()) * picture.height();
    pixels.data.resize(n * bytes);
    unsigned char* out = pixels.data.data();
    const qorhtml::RGBA* in = picture.data();
    for (std::size_t i = 0; i < n; ++i, out += bytes) {
        out[0] = in[i].r;
        out[1] = in[i].g;
        out[2] = in[i].b;
        if (bytes == 4)
            out[3] = in[i].a;
    }
    adopt(std::move(pixels));
}

} // namespace qorgui
