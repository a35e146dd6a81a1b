#pragma once

#include <cstdint>

namespace qorhtml {

// The largest image any reader accepts: BMP limits each side to 4096 pixels; PNG
// and JPEG limit the pixel count to the same 4096 x 4096, checked right after the
// header and before anything of the image's size is allocated.
constexpr std::int64_t kMaxImageSide = 4096;
constexpr std::int64_t kMaxImagePixels = kMaxImageSide * kMaxImageSide;

} // namespace qorhtml
