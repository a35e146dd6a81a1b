#include "aztec/src/wrapping_clockwise.h"

#include "aztec/src/base/assertion.h"
#include "aztec/src/full_symbol_matrix.h"

#include <cstddef>

namespace aztec {

namespace {

const char kUnit[] = "aztec/src/wrapping_clockwise";

// The placement for a matrix of static type Matrix: for the final
// full_symbol_matrix every set is a direct, inlined call.
template <class Matrix> void place(Matrix& matrix, const bit_vector& bits, int w, int first_layer_height)
{
    std::size_t next = 0;
    const std::size_t total = bits.size();
    int h = first_layer_height;
    while (next < total) {
        if (h == w) {
            matrix.set(0, 0, bits[next++]);
            h += 2 * w;
            continue;
        }
        const int half = h / 2;
        const int a = h - half - w;
        const int b = w - half;
        const int e = h % 2 == 0 ? 1 : 0;
        const int run = h - w;
        require(total - next >= static_cast<std::size_t>(4 * run * w), kUnit, "bits end with a ring");
        const std::uint8_t* bit = bits.data() + next;
        // top band, left to right; each side ends with the corner that follows it
        for (int j = 0; j < run; ++j)
            for (int k = 0; k < w; ++k)
                matrix.set(b + j, a + k, *bit++);
        // right band, top to bottom
        for (int j = 0; j < run; ++j)
            for (int k = 0; k < w; ++k)
                matrix.set(a + k, -(b + e + j), *bit++);
        // bottom band, right to left
        for (int j = 0; j < run; ++j)
            for (int k = 0; k < w; ++k)
                matrix.set(-(b + e + j), -(a + e + k), *bit++);
        // left band, bottom to top
        for (int j = 0; j < run; ++j)
            for (int k = 0; k < w; ++k)
                matrix.set(-(a + e + k), b + j, *bit++);
        next += static_cast<std::size_t>(4 * run * w);
        h += 2 * w;
    }
}

} // namespace

void wrapping_clockwise(symbol_matrix& matrix, const bit_vector& bits, int layer_width,
                        int first_layer_height)
{
    const int w = layer_width;
    require(!bits.empty(), kUnit, "!bits.empty()");
    require(w > 0, kUnit, "layer_width > 0");
    require((first_layer_height == 1 && w == 1) || first_layer_height >= 2 * w, kUnit,
            "first_layer_height == layer_width == 1 || first_layer_height >= 2 * layer_width");
    // every module of a symbol passes here: spare the full-range symbols, the
    // large ones, a virtual call per module
    if (auto* full = dynamic_cast<full_symbol_matrix*>(&matrix))
        place(*full, bits, w, first_layer_height);
    else
        place(matrix, bits, w, first_layer_height);
}

} // namespace aztec
