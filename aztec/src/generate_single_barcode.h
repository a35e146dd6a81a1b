#pragma once

#include "aztec/src/base/bit_vector.h"
#include "common/base/matrix_def.h"

namespace aztec {

struct symbol_info;

// Builds the whole symbol of the data codewords into `grid` (size x size, 1 dark,
// 0 light; row 0 is the bottom row).
void generate_single_barcode(qorhtml::matrix<unsigned char>& grid, const symbol_info& info,
                             const codeword_vector& codewords);

} // namespace aztec
