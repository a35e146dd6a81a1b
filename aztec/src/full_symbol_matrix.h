#pragma once

#include "aztec/src/symbol_matrix.h"

namespace aztec {

// A full-range symbol's grid: draws the reference grid on construction and maps
// logical coordinates past its lines (every 16th row and column from the centre),
// so placement code never sees them.
class full_symbol_matrix final : public symbol_matrix {
public:
    explicit full_symbol_matrix(qorhtml::matrix<unsigned char>& grid);
    ~full_symbol_matrix() override = default;

    // Sets the module at logical (x, y); inline so that placement loops over this
    // final class need no call per module.
    void set(int x, int y, unsigned char value) override { write(physical(x), physical(y), value); }

    // Physical coordinate of a logical one: past a grid line every 15 modules.
    static int physical(int c) { return c >= 0 ? c + c / 15 + 1 : c + (c + 1) / 15; }
};

} // namespace aztec
