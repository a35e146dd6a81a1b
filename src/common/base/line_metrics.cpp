#include "common/base/line_metrics.h"

#include "common/base/saturate.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qorhtml {

void LineMetrics::merge(const LineMetrics& other)
{
    // sums and differences in 64 bits, kept in the int range: two huge pieces side by side make
    // the widest line there is, not a wrapped negative one; ink of the appended piece reaches left
    // of this one only past our advance
    left = std::max(left, saturate_int32(int64_t(other.left) - width));
    right = std::max(saturate_int32(int64_t(right) - other.width), other.right);
    width = saturate_int32(int64_t(width) + other.width);
    ascent = std::max(ascent, other.ascent);
    descent = std::max(descent, other.descent);
    font_ascent = std::max(font_ascent, other.font_ascent);
}

} // namespace qorhtml
