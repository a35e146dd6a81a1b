#include "common/engine/layout/table_width.h"

#include "common/engine/layout/layout_arith.h"

#include <algorithm>
#include <cstdint>

namespace qorhtml {

int table_width(const std::vector<int>& sizes, const std::vector<int>& pct, int fallback)
{
    // 64-bit sums: each size and percentage may be a full int
    int64_t r = 0;
    int64_t unsized = 0;
    int64_t pct_sum = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int64_t size = sizes[i];
        const int64_t p = i < pct.size() ? pct[i] : 0;
        r += size;
        if (p > 0)
            pct_sum += p;
        else
            unsized += size;
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int64_t p = i < pct.size() ? pct[i] : 0;
        if (p > 0)
            r = std::max(r, int64_t(sizes[i]) * 100 / p);
    }
    if (unsized != 0) {
        // above 100 % the divisor is negative and the term cannot win
        if (pct_sum != 100)
            r = std::max(r, unsized * 100 / (100 - pct_sum));
        else
            r = std::max(r, int64_t(fallback));
    }
    return clampToInt(r);
}

} // namespace qorhtml
