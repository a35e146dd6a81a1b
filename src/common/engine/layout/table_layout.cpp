#include "common/engine/html_core.h"
#include "common/engine/html_core_private.h"
#include "common/engine/layout/distribute.h"
#include "common/engine/layout/layout_arith.h"
#include "common/engine/layout/table_width.h"
#include "common/engine/table_grid.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qorhtml {

// Table layout: the column widths from the cells' narrowest and unwrapped widths, their CSS widths
// and the offered width; the row heights from the cells laid out at their column widths; then every
// cell laid out at its final size and placed. Cells stand relative to the table; its rows get no
// geometry of their own.
//
// Every sum is formed in 64 bits and every size kept in the int range, and every split of a room
// hands out exactly the room (distribute). The grid is a list of the cells present, so a wide span
// costs nothing per row, and its columns and rows are walked through running sums of their sizes.

namespace {

typedef HtmlCore::Block Block;
typedef TableGrid::Cell Cell;

bool isPixels(const CSSValue& value)
{
    return value.unit == 1;
}

bool isPercent(const CSSValue& value)
{
    return value.unit == 2;
}

int64_t sum(const std::vector<int>& values)
{
    int64_t s = 0;
    for (int v : values)
        s += v;
    return s;
}

// A room handed to distribute: never below 0 (a split never takes from what was measured).
int room(int64_t total, int64_t used)
{
    return clampToInt(std::max<int64_t>(0, total - used));
}

// Walking the entries, a percentage that would lift the running sum above 100 is cut to what is
// left, so that later ones become 0.
void capPercentages(std::vector<int>& pct)
{
    int64_t used = 0;
    for (int& p : pct) {
        if (p <= 0)
            continue;
        if (used + p > 100)
            p = static_cast<int>(100 - used);
        used += p;
    }
}

// The excess of a spanning cell shared out over the spanned entries that exist, the j-th getting
// what is left / (span - j); nothing changes when the entries already hold the cell.
void shareExcess(std::vector<int>& sizes, unsigned first, unsigned count, int span, int64_t need,
                 int64_t spacing)
{
    int64_t excess = need + spacing;
    for (unsigned j = 0; j < count; ++j)
        excess += spacing - sizes[first + j];
    if (excess <= 0)
        return;
    for (unsigned j = 0; j < count; ++j) {
        const int64_t share = excess / (int64_t(span) - j);
        sizes[first + j] = addSat(sizes[first + j], share);
        excess -= share;
    }
}

// Running sums of sizes with the spacing before, between and after them: edge[i] is where entry i
// starts, edge[n] the full length.
std::vector<int64_t> edgesOf(const std::vector<int>& sizes, int64_t spacing)
{
    std::vector<int64_t> edge(sizes.size() + 1);
    edge[0] = spacing;
    for (size_t i = 0; i < sizes.size(); ++i)
        edge[i + 1] = edge[i] + sizes[i] + spacing;
    return edge;
}

// The size of a cell spanning `count` entries from `first`: their sizes and the spacing between them.
int spanned(const std::vector<int64_t>& edge, unsigned first, unsigned count, int64_t spacing)
{
    return clampToInt(edge[first + count] - edge[first] - spacing);
}

// Makes the next layout of a subtree lay every Block out again, whatever requests it remembers.
void forgetLayouts(Block* block)
{
    block->last_pass = -1; // no pass is -1
    for (auto& child : block->children)
        forgetLayouts(child.get());
}

// The measuring layout of a cell (pass 1) at width `width` and height request `height`, with its CSS
// height set aside unless it is in pixels; answers the height the cell needs.
//
// The cell's placement follows its measure, so the measure leaves the cell's subtree remembering
// pass 1 and the placement lays all of it out again. What a measure answers depends only on the two
// requests, so a repeated measure answers from the cell's memory instead: without it, a table nested
// in a cell is laid out for the measure of every enclosing table and again for its placement, twice
// as often at every level. The subtree is then told to forget its layouts, so that the placement
// still lays all of it out as after a measure, and the result is the same.
int measureCell(HtmlCore& core, Block* cell, int width, SizeRequest height)
{
    const SizeRequest w = {2, width};
    const Block::Measures& memo = cell->measures();
    if (sameRequest(memo.measured_width_request, w) && sameRequest(memo.measured_height_request, height)) {
        forgetLayouts(cell);
        return memo.measured_height;
    }
    SizeRequest wc = w;
    SizeRequest hc = height;
    if (isPixels(cell->height_value)) {
        core.layout(cell, wc, hc, 1);
    } else {
        const CSSValue kept = cell->height_value;
        cell->height_value = CSSValue();
        core.layout(cell, wc, hc, 1);
        cell->height_value = kept;
    }
    Block::Measures& measured = cell->edit_measures();
    measured.measured_width_request = w;
    measured.measured_height_request = height;
    measured.measured_height = cell->height;
    return cell->height;
}

// What the cells say of each column: its percentage and pixel width, its narrowest and unwrapped
// widths.
struct ColumnMeasures {
    std::vector<int> pct, fixed, min, max;
};

// 2. column measures from the single-column cells
ColumnMeasures measureColumns(HtmlCore& core, const Block& table, const TableGrid& grid, const SizeRequest& W)
{
    const unsigned columns = grid.columns;
    ColumnMeasures m{std::vector<int>(columns, 0), std::vector<int>(columns, 0), std::vector<int>(columns, 0),
                     std::vector<int>(columns, 0)};
    for (const Cell& cell : grid.cells) {
        Block* b = cell.block;
        if (b->colspan > 1)
            continue;
        const unsigned c = cell.column;
        if (table.fixed_layout) {
            // only the first row counts, and nothing is measured
            if (cell.row != 0)
                continue;
            if (isPixels(b->width_value))
                m.fixed[c] = lengthOf(b->width_value);
            else if (isPercent(b->width_value))
                m.pct[c] = b->width_value.number;
            continue;
        }
        SizeRequest r0 = W;
        const int narrowest = core.get_width(b, 0, r0);
        m.min[c] = std::max(m.min[c], narrowest);
        if (isPixels(b->width_value)) {
            const int v = addSat(lengthOf(b->width_value), horizontalEdges(*b));
            m.max[c] = std::max(m.max[c], std::max(narrowest, v));
            m.fixed[c] = lengthOf(b->width_value);
        } else {
            SizeRequest r1 = W;
            m.max[c] = std::max(m.max[c], core.get_width(b, 1, r1));
            if (isPercent(b->width_value))
                m.pct[c] = b->width_value.number;
        }
    }
    return m;
}

// 3. column-spanning cells widen the columns they span to their narrowest width; 4. an empty column
// still weighs something
void widenForColumnSpans(HtmlCore& core, const TableGrid& grid, const SizeRequest& W, int64_t sx,
                         ColumnMeasures& m)
{
    for (const Cell& cell : grid.cells) {
        Block* b = cell.block;
        if (b->colspan <= 1)
            continue;
        SizeRequest r0 = W;
        shareExcess(m.min, cell.column, cell.columns, b->colspan, core.get_width(b, 0, r0), sx);
        for (unsigned j = 0; j < cell.columns; ++j)
            m.max[cell.column + j] = std::max(m.max[cell.column + j], m.min[cell.column + j]);
    }
    for (int& v : m.max)
        if (v == 0)
            v = 1;
}

// 5. the width for the columns, and percentages that sum to at most 100; 6. the target width
int targetWidth(const Block& table, const SizeRequest& W, int64_t sx, ColumnMeasures& m)
{
    const int64_t available = int64_t(requestPixels(W)) - (int64_t(m.min.size()) + 1) * sx;
    capPercentages(m.pct);
    const int64_t sum_min = sum(m.min);
    int64_t target;
    if (table.width_value.level != 0 && table.width_value.pixels != 0 && available != 0)
        target = std::max(sum_min, available);
    else if (available > sum_min)
        target = std::min<int64_t>(table_width(m.max, m.pct, clampToInt(available)), available);
    else
        target = sum_min;
    return clampToInt(target);
}

// 7. from the narrowest widths towards the target T, phase by phase
std::vector<int> columnWidths(const ColumnMeasures& m, int T)
{
    const size_t columns = m.min.size();
    const int64_t sum_min = sum(m.min);
    std::vector<int> widths = m.min;
    std::vector<int> extra(columns, 0);
    for (int phase = 1; phase <= 5; ++phase) {
        const int64_t sum_widths = sum(widths);
        if (phase > 1 && sum_widths >= T)
            break;
        if (phase == 5) {
            distribute(widths, T);
            break;
        }
        for (size_t c = 0; c < columns; ++c) {
            int64_t e = 0;
            if (phase == 1 && m.pct[c] != 0)
                e = std::max<int64_t>(0, int64_t(m.pct[c]) * T / 100 - widths[c]);
            else if (phase == 2 && m.fixed[c] > widths[c])
                e = int64_t(m.fixed[c]) - widths[c];
            else if (phase == 3 && m.max[c] > widths[c])
                e = int64_t(m.max[c]) - widths[c];
            else if (phase == 4 && m.fixed[c] <= 0 && m.pct[c] <= 0)
                e = widths[c];
            extra[c] = clampToInt(e);
        }
        const int64_t sum_extra = sum(extra);
        if (phase == 1) {
            if (sum_extra > int64_t(T) - sum_min)
                distribute(extra, room(T, sum_min));
        } else if (phase == 4) {
            if (sum_extra == 0)
                continue;
            distribute(extra, room(T, sum_widths));
        } else if (sum_extra > int64_t(T) - sum_widths) {
            distribute(extra, room(T, sum_widths));
        }
        for (size_t c = 0; c < columns; ++c)
            widths[c] = addSat(widths[c], extra[c]);
    }
    return widths;
}

// What the cells say of each row: its percentage and pixel height, and the height it needs.
struct RowMeasures {
    std::vector<int> pct, fixed, heights;
};

// 8. row measures from the single-row cells laid out at their column widths
RowMeasures measureRows(HtmlCore& core, const TableGrid& grid, unsigned rows,
                        const std::vector<int64_t>& column_edge, int64_t sx)
{
    RowMeasures m{std::vector<int>(rows, 0), std::vector<int>(rows, 0), std::vector<int>(rows, 0)};
    for (const Cell& cell : grid.cells) {
        Block* b = cell.block;
        if (b->rowspan > 1)
            continue;
        const unsigned r = cell.row;
        const int c = spanned(column_edge, cell.column, cell.columns, sx);
        if (isPixels(b->height_value)) {
            const int h = lengthOf(b->height_value);
            m.heights[r] = std::max(m.heights[r], h);
            m.fixed[r] = h;
            m.heights[r] = std::max(m.heights[r], measureCell(core, b, c, SizeRequest{2, h}));
        } else {
            if (isPercent(b->height_value))
                m.pct[r] = b->height_value.number;
            m.heights[r] = std::max(m.heights[r], measureCell(core, b, c, SizeRequest{0, 0}));
        }
    }
    return m;
}

// 9. the height for the rows, percentages that sum to at most 100, and the target height
int targetHeight(const Block& table, const SizeRequest& H, int64_t sy, RowMeasures& m)
{
    const int64_t available_height = int64_t(requestPixels(H)) - (int64_t(m.heights.size()) + 1) * sy;
    capPercentages(m.pct);
    const int B = clampToInt(available_height);
    if (table.height_value.level != 0 && table.height_value.pixels != 0 && available_height != 0)
        return B;
    return table_width(m.heights, m.pct, B);
}

// 10. from the measured heights towards the target TH
std::vector<int> rowHeights(const RowMeasures& m, int TH)
{
    const size_t rows = m.heights.size();
    std::vector<int> heights = m.heights;
    const int64_t sum_row_min = sum(heights);
    std::vector<int> add(rows, 0);
    for (size_t r = 0; r < rows; ++r)
        add[r] =
            m.pct[r] != 0 ? clampToInt(std::max<int64_t>(0, int64_t(m.pct[r]) * TH / 100 - heights[r])) : 0;
    // a CSS height below the measured rows leaves no room: the table grows past it
    if (sum(add) > int64_t(TH) - sum_row_min)
        distribute(add, room(TH, sum_row_min));
    for (size_t r = 0; r < rows; ++r)
        heights[r] = addSat(heights[r], add[r]);
    // one split hands out the whole room, so each of the two phases runs once; with nothing to
    // weigh (no free row, or every row 0 high) it stops and the table stays below its target
    if (sum(heights) < TH) {
        for (size_t r = 0; r < rows; ++r)
            add[r] = m.fixed[r] <= 0 && m.pct[r] <= 0 ? std::max(1, heights[r]) : 0;
        if (sum(add) != 0) {
            distribute(add, room(TH, sum(heights)));
            for (size_t r = 0; r < rows; ++r)
                heights[r] = addSat(heights[r], add[r]);
        }
    }
    if (sum(heights) < TH)
        distribute(heights, TH);
    return heights;
}

// 11. row-spanning cells heighten the rows they span to what they need
void heightenForRowSpans(HtmlCore& core, const TableGrid& grid, const std::vector<int64_t>& column_edge,
                         int64_t sx, int64_t sy, std::vector<int>& heights)
{
    for (const Cell& cell : grid.cells) {
        Block* b = cell.block;
        if (b->rowspan <= 1)
            continue;
        const int c = spanned(column_edge, cell.column, cell.columns, sx);
        int64_t need;
        if (isPixels(b->height_value)) {
            const int h = lengthOf(b->height_value);
            need = std::max(measureCell(core, b, c, SizeRequest{2, h}), h);
        } else {
            need = measureCell(core, b, c, SizeRequest{2, 0});
        }
        shareExcess(heights, cell.row, cell.rows, b->rowspan, need, sy);
    }
}

// How far the cells reach, right and down.
struct Extent {
    int64_t right = 0, bottom = 0;
};

// 12. every cell laid out at its final size and placed
Extent layoutCells(HtmlCore& core, const TableGrid& grid, const std::vector<int64_t>& column_edge,
                   const std::vector<int64_t>& row_edge, int64_t sx, int64_t sy)
{
    Extent extent;
    for (const Cell& cell : grid.cells) {
        Block* b = cell.block;
        const int cw = spanned(column_edge, cell.column, cell.columns, sx);
        const int ch = spanned(row_edge, cell.row, cell.rows, sy);
        SizeRequest wc = {2, cw};
        SizeRequest hc = {2, ch};
        core.layout(b, wc, hc, 0);
        b->x = clampToInt(column_edge[cell.column]);
        b->y = clampToInt(row_edge[cell.row]);
        // a negative spacing can make a span narrower than nothing: the box stays empty
        b->width = nonNegative(cw);
        b->height = nonNegative(ch);
        extent.right = std::max(extent.right, int64_t(b->x) + b->extent_width);
        extent.bottom = std::max(extent.bottom, int64_t(b->y) + b->extent_height);
    }
    return extent;
}

} // namespace

void HtmlCore::layout_table(Block* table, SizeRequest& W, SizeRequest& H)
{
    work_->note_layout();
    normaliseRequest(W);
    normaliseRequest(H);
    // 1. the table's box against the requests; cells are placed relative to the table
    table->resolve_box(W, H);
    table->x = table->y = 0;
    const TableGrid grid = buildTableGrid(*table);
    // a table without columns has no rows either: it is only its spacing
    const unsigned rows = grid.columns != 0 ? grid.rows : 0;
    // (the sums below stay far inside 64 bits: at most 1,000 columns and one row per tr Block, each
    // at most an int)
    const int64_t sx = table->table_spacing().x;
    const int64_t sy = table->table_spacing().y;

    ColumnMeasures columns = measureColumns(*this, *table, grid, W);
    widenForColumnSpans(*this, grid, W, sx, columns);
    const int T = targetWidth(*table, W, sx, columns);
    const std::vector<int64_t> column_edge = edgesOf(columnWidths(columns, T), sx);
    RowMeasures row_measures = measureRows(*this, grid, rows, column_edge, sx);
    const int TH = targetHeight(*table, H, sy, row_measures);
    std::vector<int> heights = rowHeights(row_measures, TH);
    heightenForRowSpans(*this, grid, column_edge, sx, sy, heights);
    const std::vector<int64_t> row_edge = edgesOf(heights, sy);
    const Extent content = layoutCells(*this, grid, column_edge, row_edge, sx, sy);

    // 13. the rows stand at the table's corner; the table's size and content
    for (auto& child : table->children)
        if (child->type == Block::TR)
            child->x = child->y = 0;
    table->width = clampToInt(column_edge[grid.columns]);
    table->height = clampToInt(row_edge[rows]);
    table->baseline = 0;
    table->content_width = clampToInt(std::max<int64_t>(table->width, content.right));
    table->content_height = clampToInt(std::max<int64_t>(table->height, content.bottom));
}

} // namespace qorhtml
