#include "common/stub/stub_backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using qorhtml::StubBackend;

// A table of `rows` rows: a header spanning the three columns, then item rows with a percentage
// column, a fixed column and a row span every tenth row.
std::string bigTable(int rows)
{
    std::string html = "<html><body><table style='width:100%' cellspacing=1 cellpadding=2>"
                       "<tr><th colspan=3>Journal</th></tr>";
    char row[200];
    for (int i = 0; i < rows; ++i) {
        if (i % 10 == 0)
            std::snprintf(row, sizeof(row),
                          "<tr><td width='50%%'>Item %d, each</td><td rowspan=2>batch %d</td>"
                          "<td width=60 align=right>%d.%02d</td></tr>",
                          i, i / 10, 1 + i % 17, (i * 37) % 100);
        else if (i % 10 == 1)
            std::snprintf(row, sizeof(row), "<tr><td>Item %d</td><td width=60 align=right>%d.%02d</td></tr>",
                          i, 1 + i % 17, (i * 37) % 100);
        else
            std::snprintf(row, sizeof(row),
                          "<tr><td>Item %d</td><td>-</td><td width=60 align=right>%d.%02d</td></tr>", i,
                          1 + i % 17, (i * 37) % 100);
        html += row;
    }
    html += "</table></body></html>";
    return html;
}

// Tables nested `depth` deep, each in the first cell of the one around it, beside a text cell and
// above a cell spanning two rows and columns; `style` goes on every table.
std::string nestedTables(int depth, const char* style)
{
    std::string inner = "innermost text";
    for (int d = 0; d < depth; ++d)
        inner = std::string("<table style='") + style + "' cellspacing=1 cellpadding=1><tr><td>" + inner +
                "</td><td>level " + std::to_string(d) +
                "</td></tr><tr><td colspan=2 rowspan=2>below</td></tr></table>";
    return "<html><body>" + inner + "</body></html>";
}

void loadAndLayout(benchmark::State& state, const std::string& html, int width)
{
    for (auto _ : state) {
        StubBackend engine(width, 320);
        engine.load(html, ".", false);
        benchmark::DoNotOptimize(engine.doc_height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}

// Load (tokenize, build, style) and the layout that ends it, for tables of 100 to 10,000 rows.
void BM_LoadTable(benchmark::State& state)
{
    loadAndLayout(state, bigTable(static_cast<int>(state.range(0))), 384);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadTable)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The table laid out again at two widths in turn: layout alone, every measure made anew.
void BM_RelayoutTable(benchmark::State& state)
{
    StubBackend engine(384, 320);
    engine.load(bigTable(static_cast<int>(state.range(0))), ".", false);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        engine.resize(wide ? 576 : 384, 320);
        benchmark::DoNotOptimize(engine.doc_height);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RelayoutTable)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Nested tables of depth 1 to 8: the cost must grow polynomially with the depth (every level used
// to double it). Percentage heights and middle alignment make each table depend on its height.
void BM_LoadNestedTables(benchmark::State& state)
{
    loadAndLayout(state, nestedTables(static_cast<int>(state.range(0)), ""), 240);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadNestedTables)->DenseRange(1, 8)->Complexity();

void BM_LoadNestedTablesPercentHigh(benchmark::State& state)
{
    loadAndLayout(state, nestedTables(static_cast<int>(state.range(0)), "height:100%;vertical-align:middle"),
                  240);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadNestedTablesPercentHigh)->DenseRange(1, 8)->Complexity();

// Deep nesting as the build allows it: 60 levels stay in the milliseconds.
void BM_LoadNestedTablesDeep(benchmark::State& state)
{
    loadAndLayout(state, nestedTables(static_cast<int>(state.range(0)), "height:100%"), 240);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadNestedTablesDeep)->Arg(16)->Arg(32)->Arg(60)->Complexity();

} // namespace
