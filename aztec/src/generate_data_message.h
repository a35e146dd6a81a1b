#pragma once

#include "aztec/src/base/bit_vector.h"

namespace aztec {

struct symbol_info;

// Appends the bits of the data layers: data and check words, reversed, then zero
// bits up to the capacity of the layers.
void generate_data_message(bit_vector& out, const symbol_info& info, const codeword_vector& codewords);

// Bits the data layers of `info` hold.
unsigned data_layer_capacity(const symbol_info& info);

} // namespace aztec
