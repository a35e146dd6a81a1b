// What the image reader targets share: the input as an exact-size copy, so that a read past its end
// is caught, and the size limit every decoded image keeps.
#pragma once

#include "common/base/matrix_def.h"
#include "common/image/rgba.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace qorfuzz {

// Inputs above this many bytes are passed over: they find nothing a smaller one does not.
const size_t kMaxImageInput = size_t(1) << 20;

// A heap copy of exactly `size` bytes (one byte for an empty input).
inline std::unique_ptr<uint8_t[]> exactCopy(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), data, size);
    return exact;
}

// A decoded image has at least one pixel and no more than 4096 x 4096 of them.
inline bool withinPixelLimit(const qorhtml::matrix<qorhtml::RGBA>& image)
{
    return image.width() >= 1 && image.height() >= 1 &&
           uint64_t(image.width()) * image.height() <= uint64_t(4096) * 4096;
}

} // namespace qorfuzz
