#pragma once

#include "common/base/matrix_def.h"

namespace aztec {

// A rectangle of module coordinates, ends exclusive.
struct symbol_rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Writes a module grid in coordinates centred on the bull's eye: x grows to the
// right, y upward, (0, 0) is the centre module. Does not own the grid, which
// keeps its size while this object writes it.
class symbol_matrix {
public:
    explicit symbol_matrix(qorhtml::matrix<unsigned char>& grid);
    virtual ~symbol_matrix() = default;
    symbol_matrix(const symbol_matrix&) = delete;
    symbol_matrix& operator=(const symbol_matrix&) = delete;

    // Sets the module at (x, y); it must lie inside the grid.
    virtual void set(int x, int y, unsigned char value);
    // The coordinates the grid covers.
    void bounds(symbol_rect& rect) const;

protected:
    // The writing of set, for derived classes; inline because every module passes
    // here. The grid's address and size are copied into this object, and one
    // unsigned comparison per axis checks both ends.
    void write(int x, int y, unsigned char value)
    {
        const long xt = static_cast<long>(x) + x_offset_;
        const long yt = static_cast<long>(y) + y_offset_;
        if (static_cast<unsigned long>(xt) >= static_cast<unsigned long>(width_) ||
            static_cast<unsigned long>(yt) >= static_cast<unsigned long>(height_))
            outside(xt, yt);
        cells_[xt + yt * width_] = value;
    }

private:
    // Stops the program with the broken condition.
    [[noreturn]] void outside(long xt, long yt) const;

    unsigned char* cells_;
    long width_;
    long height_;
    long x_offset_; // column of x = 0
    long y_offset_; // row of y = 0
};

} // namespace aztec
