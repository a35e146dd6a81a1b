#include "gui/images/jpeg_image.h"

#include "common/image/jpeg_reader.h"

#include <new>

namespace qorgui {

JPEG_Image::JPEG_Image(const char* filename)
{
    if (!filename)
        return;
    try {
        qorhtml::PixelBuffer pixels;
        if (qorhtml::readJPEGPixels(pixels, filename))
            adopt(std::move(pixels));
    } catch (const std::bad_alloc&) {
        // the file name could not be copied: the image stays empty
    }
}

JPEG_Image::JPEG_Image(const unsigned char* data, int size)
{
    if (!data || size <= 0)
        return;
    qorhtml::PixelBuffer pixels;
    if (qorhtml::readJPEGPixels(pixels, data, std::size_t(size)))
        adopt(std::move(pixels));
}

} // namespace qorgui
