/*
 * Narrows 64-bit integers and doubles to 32-bit ints by clamping, with the range tested before the
 * cast because casting an out-of-range double is undefined.
 */
#include "common/base/saturate.h"

#include <cmath>

namespace qorhtml {

int32_t saturate_int32(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t truncate_int32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace qorhtml
