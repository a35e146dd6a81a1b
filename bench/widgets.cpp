// The screen layer's hot paths: find_font on a cache miss (every font scored) beside a cached
// request; the clip stack beside the toolkit's own clip push; and a four-corner paint mask pushed
// and popped on the X display (its corner reads and writes are server round trips). The last one
// needs a display: run it through scripts/with-xvfb.sh. So does the text field's drawing, which
// measures its line again every time (fixed or fitted font, short or long text).
#include "common/geometry/rounded_box.h"
#include "gui/widgets/clip_stack.h"
#include "gui/widgets/font_match.h"
#include "gui/widgets/paint_mask.h"
#include "gui/widgets/rounded_input.h"

#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The toolkit's font list on the test display.
std::vector<std::string> font_names()
{
    std::ifstream in(std::string(QOR_SOURCE_DIR) + "/tests/data/fonts/fltk-fonts.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

void BM_FindFontFirst(benchmark::State& state)
{
    qorgui::FontMatcher fonts(qorgui::make_font_list(font_names()));
    for (auto _ : state) {
        fonts.clear_cache();
        benchmark::DoNotOptimize(fonts.find("Helvetica", 7u << 8));
    }
}
BENCHMARK(BM_FindFontFirst);

void BM_FindFontCached(benchmark::State& state)
{
    qorgui::FontMatcher fonts(qorgui::make_font_list(font_names()));
    fonts.find("Helvetica", 7u << 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(fonts.find("Helvetica", 7u << 8));
}
BENCHMARK(BM_FindFontCached);

// Push and pop at a depth of state.range(0) nested clips.
void BM_ClipStackPushPop(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    for (int i = 0; i < depth; ++i)
        qorgui::ClipStack::push(i, i, 1000 - 2 * i, 800 - 2 * i);
    for (auto _ : state) {
        qorgui::ClipStack::push(100, 100, 300, 200);
        qorgui::ClipStack::pop();
    }
    for (int i = 0; i < depth; ++i)
        qorgui::ClipStack::pop();
}
BENCHMARK(BM_ClipStackPushPop)->Arg(1)->Arg(40);

void BM_ToolkitClipPushPop(benchmark::State& state)
{
    fl_push_clip(0, 0, 1000, 800);
    for (auto _ : state) {
        fl_push_clip(100, 100, 300, 200);
        fl_pop_clip();
    }
    fl_pop_clip();
}
BENCHMARK(BM_ToolkitClipPushPop);

// Shows the window, waits until it is drawn and makes it the drawing surface; false (the benchmark
// skipped) without an X display.
bool show_for_drawing(Fl_Double_Window& window, benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs an X display (scripts/with-xvfb.sh)");
        return false;
    }
    window.show();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(window.shown() && window.visible() && !window.damage()) &&
           std::chrono::steady_clock::now() < deadline)
        Fl::wait(0.01);
    window.make_current();
    return true;
}

// A 200 x 120 box with corners of radius state.range(0) on a shown double-buffered window.
void BM_PaintMaskFourCorners(benchmark::State& state)
{
    Fl_Double_Window window(320, 240);
    window.end();
    if (!show_for_drawing(window, state))
        return;
    const int r = static_cast<int>(state.range(0));
    qorhtml::RoundedBox box(60, 60, 200, 120);
    box.set_radii(r, r, r, r, r, r, r, r);
    const std::vector<qorhtml::RoundedBox::Rect> rects = box.inner_rects();
    std::size_t gaps = 0;
    for (auto _ : state) {
        qorgui::PaintMask mask(rects);
        gaps = mask.gaps().size();
    }
    state.counters["gaps"] = static_cast<double>(gaps);
    window.hide();
    Fl::wait(0);
}
BENCHMARK(BM_PaintMaskFourCorners)->Arg(4)->Arg(16)->Arg(40)->Unit(benchmark::kMicrosecond);

// One draw of a 200 x 40 text field with square corners holding state.range(1) characters, in a
// fixed font (range(0) 0) or fitted to the field (range(0) 1), the caret at the end.
void BM_TextFieldDraw(benchmark::State& state)
{
    Fl_Double_Window window(320, 240);
    qorgui::RoundedInput field(60, 60, 200, 40);
    window.end();
    if (!show_for_drawing(window, state))
        return;
    field.font_size = state.range(0) ? -10 : 14;
    std::string text;
    for (int i = 0; i < state.range(1); ++i)
        text += static_cast<char>('a' + i % 26);
    field.set_value(text);
    for (auto _ : state)
        field.draw();
    state.counters["size"] = field.applied_font_size;
    window.hide();
    Fl::wait(0);
}
BENCHMARK(BM_TextFieldDraw)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 255})
    ->Args({1, 255})
    ->Unit(benchmark::kMicrosecond);

} // namespace
