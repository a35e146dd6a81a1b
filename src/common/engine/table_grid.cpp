#include "common/engine/table_grid.h"

#include "common/base/matrix_def.h"

#include <algorithm>
#include <cstdint>

namespace qorhtml {

namespace {

// The most positions a matrix of a table's cells is built with (layout works on TableGrid).
constexpr uint64_t kMaxGridPositions = uint64_t(1) << 20;

} // namespace

TableGrid buildTableGrid(const HtmlBackend::Block& table)
{
    typedef HtmlBackend::Block Block;
    TableGrid grid;
    unsigned rows_left = 0;
    for (const auto& row : table.children)
        if (row->type == Block::TR)
            ++rows_left;
    grid.rows = rows_left;
    // free_from[c]: the first row in which column c is not covered by a cell placed so far; a
    // position (c, r) is taken exactly when free_from[c] > r
    std::vector<unsigned> free_from;
    unsigned r = 0;
    for (const auto& row : table.children) {
        if (row->type != Block::TR)
            continue;
        unsigned c = 0;
        for (const auto& cell : row->children) {
            while (c < grid.columns && free_from[c] > r)
                ++c;
            if (cell->type != Block::TH && cell->type != Block::TD)
                continue;
            if (c >= kMaxTableColumns)
                break;
            const unsigned cs =
                std::min<unsigned>(unsigned(std::max<int>(cell->colspan, 1)), kMaxTableColumns - c);
            const unsigned rs = std::min<unsigned>(unsigned(std::max<int>(cell->rowspan, 1)), rows_left);
            if (c + cs > grid.columns) {
                grid.columns = c + cs;
                free_from.resize(grid.columns, 0);
            }
            for (unsigned i = 0; i < cs; ++i)
                free_from[c + i] = std::max(free_from[c + i], r + rs);
            grid.cells.push_back(TableGrid::Cell{cell.get(), c, r, cs, rs});
        }
        ++r;
        --rows_left;
    }
    return grid;
}

void HtmlBackend::Block::build_table_grid(matrix<Block*>& grid, const Block& table)
{
    grid.clear();
    const TableGrid cells = buildTableGrid(table);
    // the matrix holds every position, covered or not: past the limit it stays empty
    if (uint64_t(cells.columns) * cells.rows > kMaxGridPositions)
        return;
    grid.resize(cells.columns, cells.rows, nullptr);
    for (const TableGrid::Cell& cell : cells.cells)
        grid.at(cell.column, cell.row) = cell.block;
}

} // namespace qorhtml
