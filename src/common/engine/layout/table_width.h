#pragma once

#include <vector>

namespace qorhtml {

// The smallest table width (or height) that honours the column (row) percentages: at least the sum
// of the sizes, each percentage column at size * 100 / pct, and the columns without a percentage
// filling what the percentages leave; `fallback` when the percentages take all of it. Entries of
// `pct` at 0 or below have no percentage; a missing entry counts as 0.
int table_width(const std::vector<int>& sizes, const std::vector<int>& pct, int fallback);

} // namespace qorhtml
