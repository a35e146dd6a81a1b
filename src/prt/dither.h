#pragma once

#include <cstdint>

namespace qorprt {

// The ordered-dither thresholds of grey fills, indexed [y % 8][x % 8] in band coordinates: the
// standard 8 x 8 Bayer index matrix times 4 (0, 4, ..., 252). A dot of grey level g is black when
// g + threshold <= 254, so a grey of 128 blackens the 32 dots of a cell whose threshold is at most 124.
constexpr int kDitherMatrix[8][8] = {
    {0, 128, 32, 160, 8, 136, 40, 168},   {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152}, {240, 112, 208, 80, 248, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},  {204, 76, 236, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148}, {252, 124, 220, 92, 244, 116, 212, 84},
};

// Luminance sum of a drawing colour 0xRRGGBBAA with green counted twice: R + 2G + B, 0 to 1020.
constexpr int luminance(uint32_t color)
{
    return int(color >> 24) + 2 * int((color >> 16) & 0xFF) + int((color >> 8) & 0xFF);
}

// Grey level of a drawing colour, 0 (black) to 255 (white): the luminance sum divided by 4.
constexpr int grey_level(uint32_t color)
{
    return luminance(color) >> 2;
}

// The ink rule of lines and text: a colour whose luminance sum is below 516 sets dots black,
// any lighter one clears them to white.
constexpr bool is_ink(uint32_t color)
{
    return luminance(color) < 516;
}

} // namespace qorprt
