#pragma once

#include "aztec/src/base/bit_vector.h"

#include <cstddef>

namespace aztec {

struct symbol_info;

// Appends the mode-message ring: layer count and data codeword count with their
// check words, split in quarters between the orientation marks (40 bits for a
// compact symbol, 52 for a full-range one).
void generate_mode_message(bit_vector& out, const symbol_info& info, std::size_t data_codewords);

} // namespace aztec
