#pragma once

#include <cstdint>
#include <vector>

namespace aztec {

// One bit per element (0 or 1), the most significant bit of a number first.
using bit_vector = std::vector<std::uint8_t>;
// Codewords, each below 2 to the power of the codeword size.
using codeword_vector = std::vector<std::uint16_t>;

} // namespace aztec
