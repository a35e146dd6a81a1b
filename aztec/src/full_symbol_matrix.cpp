#include "aztec/src/full_symbol_matrix.h"

namespace aztec {

full_symbol_matrix::full_symbol_matrix(qorhtml::matrix<unsigned char>& grid) : symbol_matrix(grid)
{
    symbol_rect rect;
    bounds(rect);
    // the lines alternate dark and light outward from a dark centre; a row line
    // wins where lines cross
    for (int y = -(-rect.y0 / 16) * 16; y < rect.y1; y += 16)
        for (int x = rect.x0; x < rect.x1; ++x)
            write(x, y, x % 2 == 0 ? 1 : 0);
    for (int x = -(-rect.x0 / 16) * 16; x < rect.x1; x += 16)
        for (int y = rect.y0; y < rect.y1; ++y)
            if (y % 16 != 0)
                write(x, y, y % 2 == 0 ? 1 : 0);
}

} // namespace aztec
