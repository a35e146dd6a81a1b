#pragma once

#include "aztec/src/base/bit_vector.h"

namespace aztec {

class symbol_matrix;

// Places `bits` ring by ring around the centre, clockwise from each ring's top
// left, rings `layer_width` modules wide, the first `first_layer_height` high.
// The bits must end exactly with a ring.
void wrapping_clockwise(symbol_matrix& matrix, const bit_vector& bits, int layer_width,
                        int first_layer_height);

} // namespace aztec
