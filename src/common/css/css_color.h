#pragma once

#include <cstdint>
#include <string>

namespace qorhtml {

// Packed colour 0xRRGGBBAA of a CSS colour text; text it does not understand gives opaque black.
uint32_t parse_color(const std::string& text);

// Per byte: (first * (100 - percent) + second * percent) / 100; percent is expected in 0..100.
uint32_t blend_color(uint32_t first, uint32_t second, unsigned percent);

} // namespace qorhtml
