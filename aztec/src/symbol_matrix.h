#pragma once

#include "aztec/src/base/assertion.h"
#include "common/base/matrix_def.h"

#include <cstddef>

namespace aztec {

// A rectangle of module coordinates, ends exclusive.
struct symbol_rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Writes a module grid in coordinates centred on the bull's eye: x grows to the
// right, y upward, (0, 0) is the centre module. Does not own the grid.
class symbol_matrix {
public:
    explicit symbol_matrix(qorhtml::matrix<unsigned char>& grid) : grid_(grid) {}
    virtual ~symbol_matrix() = default;
    symbol_matrix(const symbol_matrix&) = delete;
    symbol_matrix& operator=(const symbol_matrix&) = delete;

    // Sets the module at (x, y); it must lie inside the grid.
    virtual void set(int x, int y, unsigned char value);
    // The coordinates the grid covers.
    void bounds(symbol_rect& rect) const;

protected:
    // The writing of set, for derived classes; inline because every module passes here.
    void write(int x, int y, unsigned char value)
    {
        const long xt = static_cast<long>(x) + static_cast<long>(grid_.width() / 2);
        const long yt = static_cast<long>(y) + static_cast<long>(grid_.height() / 2);
        require(xt >= 0, "aztec/src/symbol_matrix", "xt >= 0");
        require(yt >= 0, "aztec/src/symbol_matrix", "yt >= 0");
        require(xt < static_cast<long>(grid_.width()), "aztec/src/symbol_matrix", "x < width()");
        require(yt < static_cast<long>(grid_.height()), "aztec/src/symbol_matrix", "y < height()");
        grid_.data()[static_cast<std::size_t>(xt) + static_cast<std::size_t>(yt) * grid_.width()] = value;
    }

private:
    qorhtml::matrix<unsigned char>& grid_;
};

} // namespace aztec
