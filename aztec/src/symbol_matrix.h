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
    qorhtml::matrix<unsigned char>& grid() { return grid_; }

private:
    qorhtml::matrix<unsigned char>& grid_;
};

} // namespace aztec
