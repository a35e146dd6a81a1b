#pragma once

#include "common/engine/block.h"

#include <vector>

namespace qorhtml {

// The cells of a table as a list: each th or td at the column and row of its top-left corner, with
// the columns and rows it spans cut at the grid's edge. It holds what a columns x rows matrix of
// cell pointers holds, in memory that follows the cells actually present.
struct TableGrid {
    struct Cell {
        HtmlBackend::Block* block;
        unsigned column, row;
        unsigned columns, rows; // spanned, at least 1, never past the grid's edge
    };

    unsigned columns = 0;
    unsigned rows = 0;
    std::vector<Cell> cells; // row by row, left to right within a row
};

// The grid of a table's tr children and their th and td children. A cell goes to the first position
// of its row that no earlier cell covers; a row holds cells up to kMaxTableColumns columns, and a span
// reaches no further than that and the table's last row.
TableGrid buildTableGrid(const HtmlBackend::Block& table);

constexpr unsigned kMaxTableColumns = 1000;

} // namespace qorhtml
