// Decodes any bytes as a JPEG file for the screen, from memory: a picture is grey (1 byte a
// pixel) or RGB (3), within 4096 x 4096; data that ends early is completed, never read past.
#include "common/image/jpeg_pixels.h"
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
    qorhtml::PixelBuffer image;
    if (qorhtml::readJPEGPixels(image, exact.get(), size)) {
        if (image.width < 1 || image.height < 1 ||
            uint64_t(image.width) * image.height > uint64_t(4096) * 4096 ||
            (image.bytesPerPixel != 1 && image.bytesPerPixel != 3) ||
            image.data.size() != size_t(image.width) * image.height * image.bytesPerPixel)
            std::abort();
    } else if (!image.data.empty()) {
        std::abort();
    }
    return 0;
}
