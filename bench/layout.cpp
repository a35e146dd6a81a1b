#include "common/stub/stub_backend.h"
#include "dialog_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using qorhtml::StubBackend;

// A printed receipt of 1,000 lines: a heading, 996 item rows of a two-column table and a footer.
std::string receipt()
{
    std::string html = "<html><head><style>body { font-size: 12px } td.amount { text-align: right }"
                       " .big { font-size: 18px; font-weight: bold }</style></head><body>"
                       "<div class=big>CORNER SHOP</div><div>12 High Street<br>Springfield</div>"
                       "<table width=\"100%\" cellpadding=0 cellspacing=0>";
    char row[160];
    for (int i = 0; i < 996; ++i) {
        std::snprintf(row, sizeof(row), "<tr><td>Item %d, %s</td><td class=amount>%d.%02d</td></tr>", i,
                      i % 3 ? "each" : "by weight", 1 + i % 17, (i * 37) % 100);
        html += row;
    }
    html += "</table><p>Thank you!</p></body></html>";
    return html;
}

// Load (tokenize, build, style) and the layout that ends every load, for one sample dialog.
void BM_LoadDialog(benchmark::State& state)
{
    qorbench::loadDialogSeries(state);
}
BENCHMARK(BM_LoadDialog)->DenseRange(0, 5);

// Layout alone: the dialog laid out again for alternating viewports, then placed at zoom 1.5.
void BM_RelayoutDialog(benchmark::State& state)
{
    const std::string html = qorbench::dialogOf(state);
    if (html.empty())
        return;
    StubBackend engine(240, 320);
    engine.zoom = 1.5f;
    engine.load(html, QOR_DIALOG_DIR, false);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        engine.resize(wide ? 320 : 240, wide ? 240 : 320);
        engine.place_block(&engine.root, 0, 0);
        benchmark::DoNotOptimize(engine.doc_height);
    }
}
BENCHMARK(BM_RelayoutDialog)->DenseRange(0, 5);

void BM_LoadReceipt1000(benchmark::State& state)
{
    const std::string html = receipt();
    for (auto _ : state) {
        StubBackend engine(384, 0);
        engine.load(html, ".", false);
        benchmark::DoNotOptimize(engine.doc_height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
}
BENCHMARK(BM_LoadReceipt1000)->Unit(benchmark::kMillisecond);

// The receipt laid out again at the two common printer widths in turn.
void BM_RelayoutReceipt1000(benchmark::State& state)
{
    const std::string html = receipt();
    StubBackend engine(384, 0);
    engine.load(html, ".", false);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        engine.resize(wide ? 576 : 384, 0);
        engine.place_block(&engine.root, 0, 0);
        benchmark::DoNotOptimize(engine.doc_height);
    }
}
BENCHMARK(BM_RelayoutReceipt1000)->Unit(benchmark::kMillisecond);

// One paragraph of state.range(0) KB of words broken into lines at 240 and 241 px in turn (so that
// no cache answers): the time per KB must stay flat from 1 KB to 100 KB.
void BM_ParagraphLayout(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0)) * 1024;
    const char* const words[] = {"amount", "card", "approved", "the", "terminal", "receipt", "of", "PIN"};
    std::string text;
    for (size_t i = 0; text.size() < size; ++i)
        text += std::string(words[(i * 7) % 8]) + (i % 11 == 10 ? "-x " : " ");
    StubBackend engine(240, 320);
    engine.load("<html><body><p name=para>" + text + "</p></body></html>", ".", false);
    qorhtml::HtmlCore::Block* para = engine.named_blocks["para"];
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        qorhtml::HtmlCore::SizeRequest w = {2, wide ? 241 : 240};
        qorhtml::HtmlCore::SizeRequest h = {0, 0};
        engine.layout(para, w, h, 0);
        benchmark::DoNotOptimize(para->height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParagraphLayout)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
