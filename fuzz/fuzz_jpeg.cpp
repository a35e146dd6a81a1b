// Decodes any bytes as a JPEG file. A decoded image is opaque and within the
// 4096 x 4096 pixel limit; the reader never reads outside an exact-size copy.
#include "common/image/jpeg_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    qorhtml::matrix<qorhtml::RGBA> image;
    if (qorhtml::readJPEG(image, exact.get(), int32_t(size))) {
        if (image.width() < 1 || image.height() < 1 ||
            uint64_t(image.width()) * image.height() > uint64_t(4096) * 4096)
            std::abort();
        for (size_t i = 0; i < size_t(image.width()) * image.height(); ++i)
            if (image.data()[i].a != 255)
                std::abort();
    }
    return 0;
}
