#include "common/base/line_metrics.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qorhtml {

namespace {

// Sums and differences of lengths are formed in 64 bits and kept in the int range: two huge pieces
// side by side make the widest line there is, not a wrapped negative one.
int saturated(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

void LineMetrics::merge(const LineMetrics& other)
{
    // ink of the appended piece reaches left of this one only past our advance
    left = std::max(left, saturated(int64_t(other.left) - width));
    right = std::max(saturated(int64_t(right) - other.width), other.right);
    width = saturated(int64_t(width) + other.width);
    ascent = std::max(ascent, other.ascent);
    descent = std::max(descent, other.descent);
    font_ascent = std::max(font_ascent, other.font_ascent);
}

} // namespace qorhtml
