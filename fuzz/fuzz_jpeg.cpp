// Decodes any bytes as a JPEG file. A decoded image is opaque and within the
// 4096 x 4096 pixel limit; the reader never reads outside an exact-size copy.
#include "common/image/jpeg_reader.h"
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
    if (qorhtml::readJPEG(image, exact.get(), int32_t(size))) {
        if (!qorfuzz::withinPixelLimit(image))
            std::abort();
        for (size_t i = 0; i < size_t(image.width()) * image.height(); ++i)
            if (image.data()[i].a != 255)
                std::abort();
    }
    return 0;
}
