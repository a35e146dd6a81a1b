// The shared decoders: a 100-frame animated GIF read record by record and composed, beside
// giflib's DGifSlurp alone on the same bytes; stepping the animation forwards and across the
// wrap to frame 0; Netpbm bitmaps of barcode size as the printer reads them.
#include "common/image/gif_animation.h"
#include "common/image/gif_reader.h"
#include "common/image/mono_bitmap.h"
#include "common/image/netpbm_reader.h"
#include "common/image/pam_io.h"

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 100;
constexpr int kSide = 160;

int appendTo(GifFileType* gif, const GifByteType* data, int n)
{
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), std::size_t(n));
    return n;
}

// A fixed animation: 100 frames of 160 x 160 over a 64-colour table, each a moving pattern
// with a 10 ms graphic control, looping forever.
std::string animation()
{
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendTo, &error);
    std::vector<GifColorType> colours(64);
    for (int i = 0; i < 64; ++i)
        colours[std::size_t(i)] =
            GifColorType{static_cast<GifByteType>(i * 4), static_cast<GifByteType>(255 - i * 4),
                         static_cast<GifByteType>(i * 16)};
    ColorMapObject* map = GifMakeMapObject(64, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, kSide, kSide, 6, 0, map);
    const GifByteType loop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType forever[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, sizeof loop, loop);
    EGifPutExtensionBlock(gif, sizeof forever, forever);
    EGifPutExtensionTrailer(gif);
    std::vector<GifByteType> line(kSide);
    for (int f = 0; f < kFrames; ++f) {
        const GifByteType control[] = {0x04, 1, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof control, control);
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                line[std::size_t(x)] = static_cast<GifByteType>(((x + f) / 8 + (y + 2 * f) / 8) % 64);
            EGifPutLine(gif, line.data(), kSide);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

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
