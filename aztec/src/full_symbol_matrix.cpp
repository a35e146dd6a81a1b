#include "aztec/src/full_symbol_matrix.h"

namespace aztec {

full_symbol_matrix::full_symbol_matrix(qorhtml::matrix<unsigned char>& grid) : symbol_matrix(grid)
{
    symbol_rect rect;
    bounds(rect);
    for (int y = rect.y0; y < rect.y1; ++y) {
        for (int x = rect.x0; x < rect.x1; ++x) {
            // the lines alternate dark and light outward from a dark centre
            if (y % 16 == 0)
                symbol_matrix::set(x, y, x % 2 == 0 ? 1 : 0);
            else if (x % 16 == 0)
                symbol_matrix::set(x, y, y % 2 == 0 ? 1 : 0);
        }
    }
}

int full_symbol_matrix::physical(int c)
{
    return c >= 0 ? c + c / 15 + 1 : c + (c + 1) / 15;
}

void full_symbol_matrix::set(int x, int y, unsigned char value)
{
    symbol_matrix::set(physical(x), physical(y), value);
}

} // namespace aztec
