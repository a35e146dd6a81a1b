// Decodes any bytes as a BMP file. A decoded image stays within 4096 x 4096 and
// the reader never reads outside the buffer it was given (an exact-size copy).
#include "common/image/bmp_reader.h"
#include "fuzz_image_input.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > qorfuzz::kMaxImageInput)
        return 0;
    const std::unique_ptr<uint8_t[]> exact = qorfuzz::exactCopy(data, size);
    qorhtml::matrix<qorhtml::RGBA> image;
    bool alpha = false;
    if (qorhtml::readBMP(image, exact.get(), int32_t(size), &alpha)) {
        if (image.width() < 1 || image.width() > 4096 || image.height() < 1 || image.height() > 4096)
            std::abort();
    } else if (!image.empty() && size_t(image.width()) * image.height() == 0) {
        std::abort();
    }
    return 0;
}
