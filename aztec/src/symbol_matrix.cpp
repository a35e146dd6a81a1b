/*
 * Turns centred coordinates into row-major cell indexes by adding half the width and half the
 * height; a coordinate off the grid ends in outside.
 */
#include "aztec/src/symbol_matrix.h"

#include "aztec/src/base/assertion.h"

namespace aztec {

symbol_matrix::symbol_matrix(qorhtml::matrix<unsigned char>& grid)
    : cells_(grid.data()), width_(static_cast<long>(grid.width())), height_(static_cast<long>(grid.height())),
      x_offset_(width_ / 2), y_offset_(height_ / 2)
{
}

void symbol_matrix::set(int x, int y, unsigned char value)
{
    write(x, y, value);
}

// Repeats write's combined test one end at a time, so that the failure names the condition that
// broke.
void symbol_matrix::outside(long xt, long yt) const
{
    const char unit[] = "aztec/src/symbol_matrix";
    require(xt >= 0, unit, "xt >= 0");
    require(yt >= 0, unit, "yt >= 0");
    require(xt < width_, unit, "x < width()");
    require(yt < height_, unit, "y < height()");
    assertion_failed(unit, "inside the grid");
}

void symbol_matrix::bounds(symbol_rect& rect) const
{
    const int width = static_cast<int>(width_);
    const int height = static_cast<int>(height_);
    // A width of 15 gives x from -7 to 7, with x1 = 8; a width of 4 gives -2 to 1.
    rect.x0 = -(width / 2);
    rect.y0 = -(height / 2);
    rect.x1 = width - width / 2;
    rect.y1 = height - height / 2;
}

} // namespace aztec
