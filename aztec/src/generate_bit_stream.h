#pragma once

#include "aztec/src/base/bit_vector.h"

namespace aztec {

// Largest byte count one binary-shift run can carry.
constexpr unsigned kMaxBinaryShiftRun = 2078;

// Appends the bit stream of the bytes [first, last): binary-shift runs of at most
// kMaxBinaryShiftRun bytes, each with its length. No bytes give no bits.
void generate_bit_stream(bit_vector& out, const unsigned char* first, const unsigned char* last);

} // namespace aztec
