// The shared decoders: a 100-frame animated GIF read record by record and composed, beside
// giflib's DGifSlurp alone on the same bytes; stepping the animation forwards and across the
// wrap to frame 0; Netpbm bitmaps of barcode size as the printer reads them.
#include "common/image/gif_animation.h"
#include "common/image/gif_reader.h"
#include "common/image/mono_bitmap.h"
#include "common/image/netpbm_reader.h"
#include "common/image/pam_io.h"
#include "gif_animation_file.h"

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using qorbench::animation;
using qorbench::kFrames;
using qorbench::kSide;

struct Source {
    const std::string* bytes;
    std::size_t at;
};

int readFrom(GifFileType* gif, GifByteType* buffer, int n)
{
    auto* s = static_cast<Source*>(gif->UserData);
    const std::size_t k = std::min(std::size_t(n), s->bytes->size() - s->at);
    s->bytes->copy(reinterpret_cast<char*>(buffer), k, s->at);
    s->at += k;
    return int(k);
}

qorhtml::GifAnimation loaded(const std::string& file)
{
    qorhtml::GifImage gif;
    qorhtml::readGIF(gif, file.data(), file.size());
    qorhtml::GifAnimation shown;
    shown.load(std::move(gif));
    return shown;
}

void BM_GifLoad(benchmark::State& state)
{
    const std::string file = animation();
    for (auto _ : state) {
        qorhtml::GifImage gif;
        qorhtml::readGIF(gif, file.data(), file.size());
        qorhtml::GifAnimation shown;
        shown.load(std::move(gif));
        benchmark::DoNotOptimize(shown.canvas().data.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GifLoad)->Unit(benchmark::kMillisecond);

// The peer: giflib reading the whole file into its own records, no colour conversion.
void BM_GifSlurpAlone(benchmark::State& state)
{
    const std::string file = animation();
    for (auto _ : state) {
        Source source{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&source, readFrom, &error);
        DGifSlurp(gif);
        benchmark::DoNotOptimize(gif->SavedImages);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_GifSlurpAlone)->Unit(benchmark::kMillisecond);

// One step forwards per iteration, across the whole animation and its wrap to frame 0.
void BM_GifSelectFrame(benchmark::State& state)
{
    qorhtml::GifAnimation shown = loaded(animation());
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % kFrames;
        shown.selectFrame(n);
        benchmark::DoNotOptimize(shown.canvas().data.data());
    }
}
BENCHMARK(BM_GifSelectFrame);

// The wrap alone: from the last frame back to frame 0, which redraws from the start.
void BM_GifSelectFrameWrap(benchmark::State& state)
{
    qorhtml::GifAnimation shown = loaded(animation());
    for (auto _ : state) {
        state.PauseTiming();
        shown.selectFrame(kFrames - 1);
        state.ResumeTiming();
        shown.selectFrame(0);
        benchmark::DoNotOptimize(shown.canvas().data.data());
    }
}
BENCHMARK(BM_GifSelectFrameWrap);

// A barcode as the printer gets it: a P4 of args[0] x args[1] dots, bars of varying width.
void BM_ReadPnmBarcode(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    std::string row(std::size_t((width + 7) / 8), '\0');
    for (int x = 0; x < width; ++x)
        if ((x * 7 / 3) % 5 < 2)
            row[std::size_t(x / 8)] = static_cast<char>(row[std::size_t(x / 8)] | 0x80 >> (x % 8));
    std::string file = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y)
        file += row;
    for (auto _ : state) {
        qorhtml::PAM_Memory in(file.data(), file.size());
        qorhtml::matrix<qorhtml::RGBA> picture;
        qorhtml::readPNM(picture, in);
        benchmark::DoNotOptimize(picture.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ReadPnmBarcode)->Args({384, 120})->Args({300, 300});

} // namespace
