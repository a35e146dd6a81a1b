// Table layout: the integer split, the cell grid, column widths (auto, percentage, fixed, fixed
// layout, spans, spacing and padding), row heights (pixel and percentage rows, row spans, a CSS height),
// cell placement and alignment, nested tables, and tables built from hostile spans.
#include "common/base/matrix_def.h"
#include "common/engine/layout/distribute.h"
#include "common/engine/table_grid.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
using qorhtml::TableGrid;
typedef HtmlCore::Block Block;

// The stub back end's default font (12 px) advances 6 px per character; its images are as large as
// their names say (a-40x10.png is 40 x 10). Images alone in a cell make lines as high as they are.

using qortest::loaded;

using qortest::named;

// The table named "t" as its width followed by each cell's "x+width" in grid order (heights of text
// cells depend on line breaking), or as "WxH" followed by each cell's "y+height".
std::string columnsOf(const Block& table)
{
    std::string out = std::to_string(table.width) + ":";
    for (const TableGrid::Cell& cell : qorhtml::buildTableGrid(table).cells)
        out += " " + std::to_string(cell.block->x) + "+" + std::to_string(cell.block->width);
    return out;
}

std::string rowsOf(const Block& table)
{
    std::string out = std::to_string(table.width) + "x" + std::to_string(table.height) + ":";
    for (const TableGrid::Cell& cell : qorhtml::buildTableGrid(table).cells)
        out += " " + std::to_string(cell.block->y) + "+" + std::to_string(cell.block->height);
    return out;
}

struct TableCase {
    const char* body; // holds a table named "t"
    const char* want;
};

void runCases(const TableCase* cases, size_t count, std::string (*view)(const Block&))
{
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* table = named(*engine, "t");
        ASSERT_NE(nullptr, table) << "case " << i;
        EXPECT_EQ(cases[i].want, view(*table)) << "case " << i << ": " << cases[i].body;
    }
}

TEST(TableLayout, DistributeHandsOutExactlyTheTotal)
{
    struct Case {
        std::vector<int> weights;
        int total;
        std::vector<int> want;
    } cases[] = {
        {{1, 1, 1}, 10, {3, 3, 4}},
        {{0, 0}, 10, {0, 0}},
        {{}, 10, {}},
        {{2, 0, 1, 0}, 7, {4, 0, 3, 0}},
        {{5}, 0, {0}},
        {{3, 1}, -8, {-6, -2}},
        // a negative weight counts as nothing
        {{-4, 2, 2}, 5, {0, 2, 3}},
        // large weights and totals neither overflow nor lose a pixel
        {{INT_MAX, INT_MAX, 1}, INT_MAX, {1073741823, 1073741823, 1}},
        {{1, 1}, INT_MAX, {1073741823, 1073741824}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::vector<int> w = cases[i].weights;
        qorhtml::distribute(w, cases[i].total);
        EXPECT_EQ(cases[i].want, w) << "case " << i;
    }
}

TEST(TableLayout, GridFollowsTheCellsPresent)
{
    struct Case {
        const char* html;
        unsigned columns, rows;
        const char* cells; // "column,row spanned-columns x spanned-rows" of each cell
    } cases[] = {
        {"<table><tr><td colspan=2>a<td>b<tr><td>c<td>d<td>e</table>", 3, 2,
         " 0,0 2x1 2,0 1x1 0,1 1x1 1,1 1x1 2,1 1x1"},
        // a row span reaches no further than the last row, and pushes later cells aside
        {"<table><tr><td rowspan=9>a<td>b<tr><td>c</table>", 2, 2, " 0,0 1x2 1,0 1x1 1,1 1x1"},
        // a span over positions already covered
        {"<table><tr><td>a<td rowspan=2>b<tr><td colspan=3>c</table>", 3, 2, " 0,0 1x1 1,0 1x2 0,1 3x1"},
        {"<table><tr><td colspan=99999>a</table>", 1000, 1, " 0,0 1000x1"},
        // no cell beyond the column limit
        {"<table><tr><td colspan=999>a<td colspan=5>b<td>c</table>", 1000, 1, " 0,0 999x1 999,0 1x1"},
        {"<table><tr></tr><tr><td>a</table>", 1, 2, " 0,1 1x1"},
        {"<table></table>", 0, 0, ""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(100, 100);
        engine.load(cases[i].html, ".", true);
        Block* table = qortest::findType(engine.root, Block::TABLE);
        ASSERT_NE(nullptr, table) << "case " << i;
        TableGrid grid = qorhtml::buildTableGrid(*table);
        EXPECT_EQ(cases[i].columns, grid.columns) << "case " << i;
        EXPECT_EQ(cases[i].rows, grid.rows) << "case " << i;
        std::string cells;
        for (const TableGrid::Cell& c : grid.cells)
            cells += " " + std::to_string(c.column) + "," + std::to_string(c.row) + " " +
                     std::to_string(c.columns) + "x" + std::to_string(c.rows);
        EXPECT_EQ(cases[i].cells, cells) << "case " << i;
    }
}

TEST(TableLayout, ColumnWidths)
{
    const TableCase cases[] = {
        // auto table with room: the unwrapped widths ("aaa bbb" 42, narrowest 18; "cc" 12)
        {"<table name=t cellpadding=0><tr><td>aaa bbb<td>cc</table>", "60: 2+42 46+12"},
        // too little room: the available width, the unwrapped widths scaled into it
        {"<div style='width:40px'><table name=t cellpadding=0><tr><td>aaa bbb<td>cc</table></div>",
         "40: 2+22 26+12"},
        // never narrower than the narrowest widths
        {"<div style='width:20px'><table name=t cellpadding=0><tr><td>aaa bbb<td>cc</table></div>",
         "36: 2+18 22+12"},
        // a percentage column sizes the table: 40 px are 25 % of 160
        {"<table name=t cellspacing=0 cellpadding=0><tr><td width='25%'><img src='a-40x10.png'>"
         "<td><img src='b-60x10.png'></table>",
         "160: 0+40 40+120"},
        // percentages 60 and 60 are capped to 60 and 40 of a 200-pixel table
        {"<table name=t style='width:200px' cellspacing=0 cellpadding=0><tr><td width='60%'>"
         "<img src='a-10x10.png'><td width='60%'><img src='b-10x10.png'></table>",
         "200: 0+120 120+80"},
        // a fixed column keeps its width; the free column takes the rest
        {"<table name=t style='width:200px' cellspacing=0 cellpadding=0><tr><td width=50>"
         "<img src='a-10x10.png'><td><img src='b-10x10.png'></table>",
         "200: 0+50 50+150"},
        // a fixed column wider than the offered width keeps it
        {"<table name=t cellspacing=0 cellpadding=0><tr><td width=300><img src='a-10x10.png'>"
         "<td><img src='b-10x10.png'></table>",
         "240: 0+230 230+10"},
        // fixed layout with a CSS width: the free columns share what the fixed one leaves
        {"<table name=t style='table-layout:fixed;width:200px' cellspacing=0 cellpadding=0><tr><td width=50>x"
         "<td>yyyyyyyy<td>z</table>",
         "200: 0+50 50+75 125+75"},
        // fixed layout without one: 1-pixel columns, whatever the cells hold
        {"<table name=t style='table-layout:fixed' cellspacing=0 cellpadding=0><tr><td>aaaa<td>bbbb</table>",
         "2: 0+1 1+1"},
        // ... except that spanning cells add to the narrowest widths
        {"<table name=t style='table-layout:fixed' cellspacing=0 cellpadding=0><tr><td>aaaa<td>bbbb"
         "<tr><td colspan=2><img src='c-30x9.png'></table>",
         "30: 0+15 15+15 0+30"},
        // fixed layout reads the first row only
        {"<table name=t style='table-layout:fixed;width:100px' cellspacing=0 cellpadding=0><tr><td>a<td>b"
         "<tr><td width=80>c<td>d</table>",
         "100: 0+50 50+50 0+50 50+50"},
        // a spanning cell widens both columns: 150 + 2 + (2 - 40) + (2 - 60) = 56 shared 28 and 28
        {"<table name=t cellpadding=0><tr><td><img src='a-40x9.png'><td><img src='b-60x9.png'>"
         "<tr><td colspan=2><img src='c-150x9.png'></table>",
         "162: 2+68 72+88 2+158"},
        // an odd excess: the first column gets the smaller half
        {"<table name=t cellspacing=0 cellpadding=0><tr><td><img src='a-10x9.png'><td><img src='b-10x9.png'>"
         "<tr><td colspan=2><img src='c-25x9.png'></table>",
         "25: 0+12 12+13 0+25"},
        // a span beyond the columns that exist: the remainder stays with the missing ones
        {"<table name=t cellspacing=0 cellpadding=0><tr><td colspan=3><img src='c-30x9.png'>"
         "<tr><td><img src='a-1x9.png'></table>",
         "30: 0+30 0+10"},
        // empty positions keep their column's width and spacing
        {"<table name=t cellpadding=0><tr><td><img src='a-40x10.png'><td><img src='b-20x10.png'>"
         "<tr><td><img src='c-30x10.png'></table>",
         "66: 2+40 44+20 2+40"},
        // cell padding widens the cells, spacing separates them
        {"<table name=t cellpadding=5 cellspacing=3><tr><td><img src='a-40x10.png'><td><img "
         "src='b-20x10.png'>"
         "</table>",
         "89: 3+50 56+30"},
        {"<table name=t style='border-spacing:7px 1px' cellpadding=0><tr><td><img src='a-40x10.png'>"
         "<td><img src='b-20x10.png'></table>",
         "81: 7+40 54+20"},
        // no rows, or rows without cells: only the spacing
        {"<table name=t cellspacing=3></table>", "3:"},
        {"<table name=t cellspacing=3><tr></tr><tr></tr></table>", "3:"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]), columnsOf);
}

TEST(TableLayout, RowHeights)
{
    const TableCase cases[] = {
        // a pixel height is a least height; a row whose cells need more grows
        {"<table name=t cellspacing=0 cellpadding=0><tr><td height=30><img src='a-10x10.png'>"
         "<td><img src='b-10x10.png'><tr><td height=10><img src='c-10x50.png'></table>",
         "20x80: 0+30 0+30 30+50"},
        // a row span needing more than its rows: 60 + 2 + (2 - 10) + (2 - 10) = 46, shared 23 and 23
        {"<table name=t cellpadding=0><tr><td rowspan=2><img src='a-10x60.png'><td><img src='b-10x10.png'>"
         "<tr><td><img src='c-10x10.png'></table>",
         "26x72: 2+68 2+33 37+33"},
        // a row span that fits its rows changes nothing
        {"<table name=t cellspacing=0 cellpadding=0><tr><td rowspan=2><img src='a-10x15.png'>"
         "<td><img src='b-10x10.png'><tr><td><img src='c-10x10.png'></table>",
         "20x20: 0+20 0+10 10+10"},
        // a percentage row takes its share of the CSS height; the free row takes the rest
        {"<table name=t style='height:200px' cellspacing=0 cellpadding=0><tr><td height='25%'>"
         "<img src='a-10x10.png'><tr><td><img src='b-10x10.png'></table>",
         "10x200: 0+50 50+150"},
        // without free rows the rows are scaled to the height together
        {"<table name=t style='height:100px' cellspacing=0 cellpadding=0><tr><td height=10>"
         "<img src='a-10x10.png'><tr><td height=30><img src='b-10x30.png'></table>",
         "10x100: 0+25 25+75"},
        // a CSS height below the measured rows: the table grows past it
        {"<table name=t style='height:20px' cellspacing=0 cellpadding=0><tr><td><img src='a-10x30.png'>"
         "<tr><td><img src='b-10x30.png'></table>",
         "10x60: 0+30 30+30"},
        // ... also with a percentage row, which keeps its measured height
        {"<table name=t style='height:20px' cellspacing=0 cellpadding=0><tr><td height='90%'>"
         "<img src='a-10x30.png'><tr><td><img src='b-10x30.png'></table>",
         "10x60: 0+30 30+30"},
        // spacing above, between and below the rows
        {"<table name=t cellspacing=4 cellpadding=2><tr><td><img src='a-10x10.png'><tr><td>"
         "<img src='b-10x20.png'></table>",
         "22x50: 4+14 22+24"},
        // a row that cannot grow (a percentage row 0 high) leaves the table below its height
        {"<table name=t style='height:50px' cellspacing=0 cellpadding=0><tr><td height='1%'></td></table>",
         "1x0: 0+0"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]), rowsOf);
}

TEST(TableLayout, CellsPlacedRelativeToTheTable)
{
    std::unique_ptr<StubBackend> engine = loaded(
        "<table name=t style='padding:5px' cellspacing=2 cellpadding=0><tr name=r><td><img src='a-10x10.png'>"
        "<td name=b><img src='b-10x10.png'></table>");
    Block* table = named(*engine, "t");
    ASSERT_NE(nullptr, table);
    Block* row = named(*engine, "r");
    Block* b = named(*engine, "b");
    // the row stands at the table's content corner and has no size of its own
    EXPECT_EQ(5, row->x);
    EXPECT_EQ(5, row->y);
    EXPECT_EQ(0, row->width);
    EXPECT_EQ(14, b->x);
    EXPECT_EQ(2, b->y);
    EXPECT_EQ(36, table->width);
    EXPECT_EQ(24, table->height);
    EXPECT_EQ(0 + 5, table->baseline) << "a table's baseline is its top (plus the top edge)";
}

TEST(TableLayout, ContentWiderThanItsCellWidensTheTableContent)
{
    std::unique_ptr<StubBackend> engine = loaded(
        "<table name=t style='table-layout:fixed;width:60px' cellspacing=0 cellpadding=0><tr><td width=30>"
        "<img src='a-100x10.png'><td>x</table>");
    Block* table = named(*engine, "t");
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(60, table->width);
    EXPECT_EQ(100, table->content_width);
    EXPECT_EQ(100, table->extent_width);
}

TEST(TableLayout, VerticalAlignmentInCells)
{
    struct Case {
        const char* valign;
        int want; // y of the 20-pixel image in a 50-pixel row
    } cases[] = {{"top", 0}, {"middle", 15}, {"bottom", 30}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine =
            loaded(std::string("<table cellspacing=0 cellpadding=0><tr><td height=50><img src='h-5x50.png'>"
                               "<td valign=") +
                   cases[i].valign + "><img name=i src='i-10x20.png'></table>");
        Block* image = named(*engine, "i");
        ASSERT_NE(nullptr, image) << "case " << i;
        EXPECT_EQ(cases[i].want, image->y) << "case " << i << ": " << cases[i].valign;
        EXPECT_EQ(50, image->parent->height) << "case " << i;
    }
}

// Tables nested in cells, each level wrapping the previous one.
std::string nestedTables(int depth, const char* table_style)
{
    std::string inner = "<img src='x-30x10.png'>";
    for (int d = 0; d < depth; ++d)
        inner = std::string("<table style='") + table_style + "' cellspacing=1 cellpadding=1><tr><td>" +
                inner + "<td>ab cd<tr><td colspan=2 rowspan=2>e</table>";
    return inner;
}

TEST(TableLayout, NestedTablesWidenByTheirEdgesAtEveryLevel)
{
    struct Case {
        int depth;
        const char* style;
        int want; // width of the outermost table: 30 + 2 + 2 + 32 + 1, and 37 more at every level
    } cases[] = {
        {1, "", 67},
        {2, "", 104},
        {6, "", 252},
        // percentage heights and middle alignment make the tables depend on the height they get
        {6, "height:100%", 252},
        {6, "vertical-align:middle", 252},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine =
            loaded(nestedTables(cases[i].depth, cases[i].style), 1000, 1000);
        Block* table = qortest::findType(engine->root, Block::TABLE);
        ASSERT_NE(nullptr, table) << "case " << i;
        EXPECT_EQ(cases[i].want, table->width) << "case " << i;
    }
}

// Counts the table layouts of a load.
class CountingBackend : public StubBackend {
public:
    CountingBackend() : StubBackend(240, 320) { zoom = 1.0f; }
    void layout_table(Block* table, qorhtml::SizeRequest& w, qorhtml::SizeRequest& h) override
    {
        ++tables;
        StubBackend::layout_table(table, w, h);
    }
    int tables = 0;
};

TEST(TableLayout, NestedTablesAreLaidOutPolynomiallyOften)
{
    // every level measures its cell and then places it: without the cell's memory of its measure,
    // each level would lay out the tables inside it twice as often as itself (2^14 times here)
    const char* styles[] = {"", "height:100%", "vertical-align:middle"};
    const int depth = 14;
    for (size_t i = 0; i < sizeof(styles) / sizeof(styles[0]); ++i) {
        CountingBackend engine;
        engine.load("<html><body>" + nestedTables(depth, styles[i]) + "</body></html>", ".", false);
        EXPECT_LE(engine.tables, depth * depth) << "style " << i;
        EXPECT_GE(engine.tables, depth) << "style " << i;
    }
}

TEST(TableLayout, NestedTablesRelayoutLikeAFreshLoad)
{
    // a relayout answers repeated cell measures from memory: it must place everything as a fresh
    // load at the new size does
    const char* styles[] = {"", "height:100%", "vertical-align:middle", "width:90%;height:60%"};
    struct Size {
        int w, h;
    } sizes[] = {{320, 240}, {100, 50}, {240, 320}, {0, 0}, {240, 900}};
    for (size_t i = 0; i < sizeof(styles) / sizeof(styles[0]); ++i) {
        const std::string html = "<html><body>" + nestedTables(5, styles[i]) + "</body></html>";
        StubBackend resized(240, 320);
        resized.zoom = 1.0f;
        resized.load(html, ".", false);
        for (size_t s = 0; s < sizeof(sizes) / sizeof(sizes[0]); ++s) {
            resized.resize(sizes[s].w, sizes[s].h);
            StubBackend fresh(sizes[s].w, sizes[s].h);
            fresh.zoom = 1.0f;
            fresh.load(html, ".", false);
            EXPECT_EQ(qorhtml::dumpBlockTree(fresh), qorhtml::dumpBlockTree(resized))
                << "style " << i << " at " << sizes[s].w << "x" << sizes[s].h;
        }
    }
}

TEST(TableLayout, HostileSpansStayBounded)
{
    // one cell of 1,000 columns and thousands of rows: the grid holds the cells, not 1,000 per row
    std::string html = "<table cellspacing=0 cellpadding=0><tr><td colspan=1000>w";
    for (int r = 0; r < 3000; ++r)
        html += "<tr><td>a<td rowspan=65534>b";
    html += "</table>";
    std::unique_ptr<StubBackend> engine = loaded(html);
    Block* table = qortest::findType(engine->root, Block::TABLE);
    ASSERT_NE(nullptr, table);
    TableGrid grid = qorhtml::buildTableGrid(*table);
    EXPECT_EQ(1000u, grid.columns);
    EXPECT_EQ(3001u, grid.rows);
    EXPECT_EQ(1u + 999 * 2 + 2001, grid.cells.size())
        << "the row spans fill the columns, then rows end early";
    EXPECT_GT(table->height, 0);
    // the matrix form refuses a grid of more than 2^20 positions
    qorhtml::matrix<Block*> matrix;
    Block::build_table_grid(matrix, *table);
    EXPECT_EQ(0u, matrix.width());
}

} // namespace
