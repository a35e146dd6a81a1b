// The rounded-box geometry of a button and of a receipt-long box, and the drawing walk over a receipt
// of 100 to 10,000 lines with every line given a place by hand (the walk's cost, not layout's).
#include "common/geometry/rounded_box.h"
#include "common/stub/stub_backend.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_RoundedButton(benchmark::State& state)
{
    for (auto _ : state) {
        qorhtml::RoundedBox box(10, 10, 200, 40);
        box.set_border_widths(2, 2, 2, 2);
        box.set_radii(8, 8, 8, 8, 8, 8, 8, 8);
        benchmark::DoNotOptimize(box.inner_rects());
    }
}
BENCHMARK(BM_RoundedButton);

void BM_RoundedReceipt(benchmark::State& state)
{
    const int height = static_cast<int>(state.range(0));
    for (auto _ : state) {
        qorhtml::RoundedBox box(0, 0, 384, height);
        box.set_border_widths(1, 1, 1, 1);
        box.set_radii(6, 6, 6, 6, 6, 6, 6, 6);
        benchmark::DoNotOptimize(box.inner_rects());
    }
    state.SetComplexityN(height);
}
BENCHMARK(BM_RoundedReceipt)->Arg(2000)->Arg(20000)->Arg(200000)->Complexity();

void BM_DrawReceipt(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    std::string html = "<html><body><div style='border: 1px solid black; border-radius: 4px'>";
    for (int i = 0; i < lines; ++i)
        html += "<p style='background-color: #eee'>Item " + std::to_string(i) + " 1.00</p>";
    html += "</div></body></html>";
    qorhtml::StubBackend engine(384, 0);
    engine.load(html, ".", false);
    // every paragraph a 384 x 20 box, one under the other, in the bordered div
    qorhtml::HtmlCore::Block* div = nullptr;
    for (auto& child : engine.root.children)
        if (child->type == qorhtml::HtmlCore::Block::DIV)
            div = child.get();
    if (!div) {
        state.SkipWithError("no div");
        return;
    }
    auto& list = div->children;
    engine.root.width = engine.root.height = 1;
    int y = 0;
    for (auto& block : list) {
        block->x = 0;
        block->y = y;
        block->width = 384;
        block->height = 20;
        y += 20;
    }
    div->width = 384;
    div->height = y;
    for (auto _ : state) {
        engine.clear_draw_log();
        engine.draw(0, 0);
        benchmark::DoNotOptimize(engine.draw_log().calls.size());
    }
    state.SetComplexityN(lines);
}
BENCHMARK(BM_DrawReceipt)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();

} // namespace
