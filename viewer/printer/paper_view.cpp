#include "paper_view.h"

#include <algorithm>
#include <cstdint>

namespace panelscope {

RowSpan visible_rows(int y, int rows, int view_top, int view_bottom)
{
    // in 64 bits: y + rows passes INT_MAX for a tall picture scrolled far down
    const int64_t top = std::max<int64_t>(y, view_top);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + std::max(rows, 0), view_bottom);
    if (bottom <= top)
        return {};
    return {static_cast<int>(top - y), static_cast<int>(bottom - top)};
}

} // namespace panelscope
