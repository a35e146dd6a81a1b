#pragma once

#include <cstddef>
#include <cstdint>

namespace aztec {

// Reed-Solomon check words with generator roots 2^1 .. 2^nc: words[0 .. nd) are
// the data, words[nd .. nd + nc) receive the check words. The field has `gf`
// elements (a power of two above 1) and primitive polynomial `pp` (highest bit gf).
void rs_encode(std::uint16_t* words, std::size_t nd, std::size_t nc, unsigned gf, unsigned pp);

} // namespace aztec
