#pragma once

#include "aztec/src/base/bit_vector.h"

#include <cstddef>

namespace aztec {

// Appends `nc` Reed-Solomon check words over the Galois field of the codeword
// size (4, 6, 8, 10 or 12 bits).
void add_reed_solomon_checkwords(codeword_vector& codewords, unsigned codeword_size, std::size_t nc);

} // namespace aztec
