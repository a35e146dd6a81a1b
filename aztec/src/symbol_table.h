#pragma once

#include <cstddef>
#include <cstdint>

namespace aztec {

// One symbol format: layer count, kind, side in modules, codewords of the data
// layers and codeword size in bits.
struct symbol_format {
    std::uint8_t layers;
    std::uint8_t compact; // 1 compact, 0 full-range
    std::uint16_t size;
    std::uint16_t codeword_count;
    std::uint8_t codeword_size;
};

// The 36 formats ordered by size, the full-range one first where a compact and a
// full-range symbol have the same size; the public selector is index + 3.
constexpr std::size_t kSymbolCount = 36;
extern const symbol_format symbol_table[kSymbolCount];

} // namespace aztec
