#include "common/base/line_metrics.h"

#include <algorithm>

namespace qorhtml {

void LineMetrics::merge(const LineMetrics& other)
{
    // ink of the appended piece reaches left of this one only past our advance
    left = std::max(left, other.left - width);
    right = std::max(right - other.width, other.right);
    width += other.width;
    ascent = std::max(ascent, other.ascent);
    descent = std::max(descent, other.descent);
    font_ascent = std::max(font_ascent, other.font_ascent);
}

} // namespace qorhtml
