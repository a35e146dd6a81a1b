#pragma once

#include <cstdint>

namespace qorhtml {

// The value limited to the range of a 32-bit int.
int32_t saturate_int32(int64_t value);
// The value truncated toward zero into the range of a 32-bit int; NaN gives 0.
int32_t truncate_int32(double value);

} // namespace qorhtml
