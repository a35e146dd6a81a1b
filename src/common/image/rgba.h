#pragma once

#include <cstdint>

namespace qorhtml {

// An image pixel: bytes red, green, blue, alpha in memory order (alpha 255 is
// opaque). As one 32-bit value (PixelBuffer colours) these bytes read as a
// little-endian number: red in the least significant byte. The engine's packed
// drawing colour puts red in the most significant byte instead.
struct RGBA {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;

    // The four bytes as the little-endian 32-bit colour of PixelBuffer.
    std::uint32_t packed() const { return r | g << 8 | b << 16 | std::uint32_t(a) << 24; }
    bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const RGBA& o) const { return !(*this == o); }
};

} // namespace qorhtml
