// Printer text: the advance of a receipt line with the renderer's caches warm, and cold (the size
// changed before each measurement, which empties them); drawing that line into a 384-dot band; and
// the first font lookup of a process: scanning the font folders (QOR_PRT_FONT_DIRS, or the system
// and user folders) and matching a request.
#include "common/image/mono_bitmap.h"
#include "prt/font_list.h"
#include "prt/font_match.h"
#include "prt/font_scan.h"
#include "prt/rendertext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

const std::string kLine = "2 x Espresso doppio            EUR 7.80";

void setLines(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kLine.size()));
}

void BM_TextWidthWarm(benchmark::State& state)
{
    qorprt::TextRenderer r;
    if (!r.select_font("dejavu sans", 24, 0))
        state.SkipWithError("no font");
    r.text_width(kLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.text_width(kLine));
    setLines(state);
}
BENCHMARK(BM_TextWidthWarm);

void BM_TextWidthCold(benchmark::State& state)
{
    qorprt::TextRenderer r;
    int size = 24;
    if (!r.select_font("dejavu sans", size, 0))
        state.SkipWithError("no font");
    for (auto _ : state) {
        size = size == 24 ? 25 : 24;
        r.select_font("dejavu sans", size, 0);
        benchmark::DoNotOptimize(r.text_width(kLine));
    }
    setLines(state);
}
BENCHMARK(BM_TextWidthCold);

// arg: 1 clipped to the band, 0 not
void BM_DrawTextWarm(benchmark::State& state)
{
    qorprt::TextRenderer r;
    if (!r.select_font("dejavu sans", 24, 0))
        state.SkipWithError("no font");
    qorhtml::MonoBitmap band(384, 32);
    const bool clipped = state.range(0) != 0;
    for (auto _ : state) {
        if (clipped)
            r.draw_text(band, kLine, 0, 24, true, 0, 0, band.width, band.height);
        else
            r.draw_text(band, kLine, 0, 24, true);
        benchmark::ClobberMemory();
    }
    setLines(state);
}
BENCHMARK(BM_DrawTextWarm)->Arg(0)->Arg(1);

// What the first lookup of a process does: scan every folder, sort, match.
void BM_FirstFontLookup(benchmark::State& state)
{
    std::size_t faces = 0;
    for (auto _ : state) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            state.SkipWithError("FreeType");
            break;
        }
        std::vector<qorprt::FontFace> list = qorprt::scan_font_dirs(library, qorprt::font_dirs());
        FT_Done_FreeType(library);
        qorprt::sort_font_faces(list);
        benchmark::DoNotOptimize(qorprt::match_font(list, qorprt::font_aliases(), "dejavu sans", 0x700));
        faces = list.size();
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_FirstFontLookup)->Unit(benchmark::kMillisecond);

} // namespace
