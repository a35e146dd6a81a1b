#pragma once

#include "aztec/src/base/bit_vector.h"
#include "aztec/src/symbol_info.h"

namespace aztec {

// The smallest allowed symbol that holds `bits` with at least `redundancy` percent
// (0-99) of check words plus three. `symbol`: 0 any, 1 compact only, 2 full-range
// only, 3-38 exactly the table entry symbol - 3. Throws generator_exception 1 for
// an empty bit stream and 2 when no allowed symbol holds it.
symbol_info choose_aztec_symbol(const bit_vector& bits, unsigned redundancy, unsigned symbol,
                                bool reader_initialization);

} // namespace aztec
