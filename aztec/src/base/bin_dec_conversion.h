#pragma once

#include "aztec/src/base/bit_vector.h"

#include <cstddef>
#include <cstdint>

namespace aztec {

// Appends `value` as `bits` bits, most significant first; the value must fit.
void dec_to_bin(bit_vector& out, unsigned value, unsigned bits);

// Cuts `bits` into `groups` equal groups (its length a multiple of the count, each
// group at most 16 bits) and appends each group read as a number to `out`.
void bin_to_dec(codeword_vector& out, const bit_vector& bits, std::size_t groups);

} // namespace aztec
