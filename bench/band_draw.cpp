// A receipt drawn as a printer draws it: laid out once at 384 dots, then drawn in bands of 512 rows
// (a clip of the band, the document shifted up by the band's top) through the stub back end. The
// load and layout and the band loop are timed apart; the band loop should cost the same per line
// whatever the receipt's length.
#include "common/stub/stub_backend.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using qorhtml::StubBackend;

constexpr int kWidth = 384;
constexpr int kBand = 512;

// A receipt of `lines` item lines, one <div> each, between a heading and a footer.
std::string receipt(int lines)
{
    std::string html =
        "<html><head><style>body { font-size: 12px } .big { font-size: 18px; font-weight: bold }"
        "</style></head><body><div class=big>CORNER SHOP</div>";
    char line[96];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(line, sizeof(line), "<div>Item %d, %s %d.%02d</div>\n", i, i % 3 ? "each" : "by weight",
                      1 + i % 17, (i * 37) % 100);
        html += line;
    }
    return html + "<p>Thank you!</p></body></html>";
}

// Every band of the laid-out receipt, as the print driver asks for them; the draw log is emptied
// after each band, as a printer hands each band on. Returns the number of drawing calls.
int64_t drawBands(StubBackend& engine)
{
    const int height = static_cast<int>(std::lround(engine.doc_height * engine.zoom));
    int64_t calls = 0;
    for (int y = 0; y < height; y += kBand) {
        engine.push_clip(0, 0, kWidth, std::min(kBand, height - y));
        engine.draw(0, -y);
        engine.pop_clip();
        calls += static_cast<int64_t>(engine.draw_log().calls.size());
        engine.clear_draw_log();
    }
    return calls;
}

void setPerLine(benchmark::State& state, int lines)
{
    state.counters["lines"] = lines;
    state.counters["ns_per_line"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

// Tokenize, build, style and lay out the receipt.
void BM_BandLoad(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::string html = receipt(lines);
    for (auto _ : state) {
        StubBackend engine(kWidth, 0);
        engine.zoom = 1.0f;
        engine.load(html, ".", false);
        benchmark::DoNotOptimize(engine.doc_height);
    }
    setPerLine(state, lines);
}
BENCHMARK(BM_BandLoad)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The band loop alone over a receipt loaded once: placement and the drawing walk of every band.
void BM_BandLoop(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    StubBackend engine(kWidth, 0);
    engine.zoom = 1.0f;
    engine.load(receipt(lines), ".", false);
    engine.clear_draw_log(); // the measuring calls of layout
    int64_t calls = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(calls = drawBands(engine));
    setPerLine(state, lines);
    state.counters["bands"] = std::ceil(engine.doc_height / double(kBand));
    state.counters["draw_calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_BandLoop)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace
