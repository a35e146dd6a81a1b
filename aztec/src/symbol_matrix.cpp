#include "aztec/src/symbol_matrix.h"

#include "aztec/src/base/assertion.h"

namespace aztec {

namespace {
const char kUnit[] = "aztec/src/symbol_matrix";
}

void symbol_matrix::set(int x, int y, unsigned char value)
{
    const long xt = static_cast<long>(x) + static_cast<long>(grid_.width() / 2);
    const long yt = static_cast<long>(y) + static_cast<long>(grid_.height() / 2);
    require(xt >= 0, kUnit, "xt >= 0");
    require(yt >= 0, kUnit, "yt >= 0");
    require(xt < static_cast<long>(grid_.width()), kUnit, "x < width()");
    require(yt < static_cast<long>(grid_.height()), kUnit, "y < height()");
    grid_.at(static_cast<unsigned>(xt), static_cast<unsigned>(yt)) = value;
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
