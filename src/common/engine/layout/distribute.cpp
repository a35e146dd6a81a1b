#include "common/engine/layout/distribute.h"

#include <cstdint>

namespace qorhtml {

void distribute(std::vector<int>& weights, int total)
{
    // 64 bits: a weight times the total fits, and the weights of many columns or rows sum safely
    int64_t s = 0;
    for (int w : weights)
        if (w > 0)
            s += w;
    if (s <= 0)
        return;
    int64_t t = total;
    for (int& w : weights) {
        const int64_t weight = w > 0 ? w : 0;
        // each share lies between 0 and what is left, so t stays within the int range
        const int64_t share = weight * t / s;
        s -= weight;
        t -= share;
        w = static_cast<int>(share);
        if (s <= 0)
            break;
    }
}

} // namespace qorhtml
