#pragma once

#include "aztec/src/base/bit_vector.h"

namespace aztec {

// Appends the data codewords of `bits` (not empty) at `codeword_size` (at least 2)
// bits each, with the stuffed bits and the padding of the last codeword.
void generate_codeword_stream(codeword_vector& out, const bit_vector& bits, unsigned codeword_size);

} // namespace aztec
