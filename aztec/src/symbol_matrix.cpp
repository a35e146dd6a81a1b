#include "aztec/src/symbol_matrix.h"

namespace aztec {

void symbol_matrix::set(int x, int y, unsigned char value)
{
    write(x, y, value);
}

void symbol_matrix::bounds(symbol_rect& rect) const
{
    const int width = static_cast<int>(grid_.width());
    const int height = static_cast<int>(grid_.height());
    rect.x0 = -(width / 2);
    rect.y0 = -(height / 2);
    rect.x1 = width - width / 2;
    rect.y1 = height - height / 2;
}

} // namespace aztec
