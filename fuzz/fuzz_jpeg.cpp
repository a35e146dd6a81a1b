// Decodes any bytes as a JPEG file from memory in both forms of the one decoder: the screen's
// pixels are grey (1 byte a pixel) or RGB (3), within 4096 x 4096, and empty on failure; the
// printer's picture succeeds exactly then, opaque and of the same size. Data that ends early is
// completed, never read past (the reader sees an exact-size copy).
#include "common/image/jpeg_reader.h"
#include "common/image/pixel_buffer.h"
#include "fuzz_image_input.h"
#include "small_quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > qorfuzz::kMaxImageInput)
        return 0;
    const std::unique_ptr<uint8_t[]> exact = qorfuzz::exactCopy(data, size);
    qorhtml::PixelBuffer pixels;
    const bool ok = qorhtml::readJPEGPixels(pixels, exact.get(), size);
    if (ok) {
        if (pixels.width < 1 || pixels.height < 1 ||
            uint64_t(pixels.width) * pixels.height > uint64_t(4096) * 4096 ||
            (pixels.bytesPerPixel != 1 && pixels.bytesPerPixel != 3) ||
            pixels.data.size() != size_t(pixels.width) * pixels.height * pixels.bytesPerPixel)
            std::abort();
    } else if (!pixels.data.empty()) {
        std::abort();
    }
    pixels = qorhtml::PixelBuffer();
    qorhtml::matrix<qorhtml::RGBA> image;
    if (qorhtml::readJPEG(image, exact.get(), int32_t(size)) != ok)
        std::abort();
    if (ok) {
        if (!qorfuzz::withinPixelLimit(image))
            std::abort();
        for (size_t i = 0; i < size_t(image.width()) * image.height(); ++i)
            if (image.data()[i].a != 255)
                std::abort();
    } else if (!image.empty()) {
        std::abort();
    }
    return 0;
}
