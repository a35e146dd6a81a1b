#include "prt/band_rect.h"

#include <algorithm>
#include <cstdint>

namespace qorprt {

Rect Rect::intersect(const Rect& a, const Rect& b)
{
    // right and bottom edges in 64 bits: x + w may pass the int range
    const int64_t x = std::max(a.x, b.x);
    const int64_t y = std::max(a.y, b.y);
    const int64_t w = std::min(int64_t(a.x) + a.w, int64_t(b.x) + b.w) - x;
    const int64_t h = std::min(int64_t(a.y) + a.h, int64_t(b.y) + b.h) - y;
    if (w <= 0 || h <= 0)
        return Rect{};
    // an overlap is never larger than either rectangle, so it fits
    return Rect{int(x), int(y), int(w), int(h)};
}

} // namespace qorprt
