#include "common/base/matrix_def.h"
#include "common/engine/html_core.h"
#include "common/engine/layout/layout_arith.h"

#include <algorithm>

namespace qorhtml {

// Table layout: column widths and row heights from the cells, then every cell laid out and placed.
//
// Until the column and row distribution is in place, layout_table gives every column the same share
// of the offered width (its unwrapped width when no width is offered), stacks the rows, and places
// each cell at its column with the spacing between. The block layout calls it once per table and
// relies only on what it writes: the cells' geometry and the table's width, height, baseline,
// content_width and content_height.

void HtmlCore::layout_table(Block* table, SizeRequest& w, SizeRequest& h)
{
    normaliseRequest(w);
    normaliseRequest(h);
    table->resolve_box(w, h);
    table->x = table->y = 0;
    matrix<Block*> grid;
    Block::build_table_grid(grid, *table);
    const int64_t columns = grid.width();
    const int64_t sx = table->spacing_x;
    const int64_t sy = table->spacing_y;
    int64_t column_width = 0;
    if (columns > 0) {
        int64_t available = requestPixels(w) - (columns + 1) * sx;
        column_width = std::max<int64_t>(0, available / columns);
    }
    for (auto& row : table->children)
        row->x = row->y = 0;
    int64_t y = sy;
    int64_t right = 0, bottom = 0;
    for (unsigned r = 0; r < grid.height(); ++r) {
        int64_t row_height = 0;
        for (unsigned c = 0; c < grid.width(); ++c) {
            Block* cell = grid.at(c, r);
            if (!cell)
                continue;
            int64_t cw = column_width;
            if (w.mode == 0) {
                SizeRequest none = {0, 0};
                cw = get_width(cell, 1, none);
            }
            SizeRequest wc = {2, clampToInt(cw)};
            SizeRequest hc = {0, 0};
            layout(cell, wc, hc, 0);
            cell->x = clampToInt(sx + int64_t(c) * (column_width + sx));
            cell->y = clampToInt(y);
            row_height = std::max<int64_t>(row_height, cell->height);
            right = std::max<int64_t>(right, int64_t(cell->x) + cell->extent_width);
            bottom = std::max<int64_t>(bottom, int64_t(cell->y) + cell->extent_height);
        }
        y += row_height + sy;
    }
    table->width = clampToInt(sx + columns * (column_width + sx));
    table->height = clampToInt(y);
    table->baseline = 0;
    table->content_width = clampToInt(std::max<int64_t>(table->width, right));
    table->content_height = clampToInt(std::max<int64_t>(table->height, bottom));
}

} // namespace qorhtml
