#pragma once

#include "aztec/src/base/bit_vector.h"

namespace aztec {

struct symbol_info;

// Appends the finder pattern's bits: the centre block, then rings of alternating value.
void generate_bulls_eye(bit_vector& out, const symbol_info& info);

} // namespace aztec
