// Printer band drawing per megapixel: a picture half-toned by Floyd-Steinberg (grey and a
// colour ramp), a grey fill through the ordered dither and a black one through the rectangle
// fill; nearest-neighbour scaling of a logo to receipt width; a barcode arriving as a Netpbm
// data URL through the picture cache, first time (decode) and repeated (cache hit); and a
// masked rounded box.
#include "common/base/base64.h"
#include "common/geometry/rounded_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_canvas.h"
#include "prt/printed_images.h"
#include "prt/scale_nearest.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kSide = 1000; // 1000 x 1000 dots: one megapixel

void perMegapixel(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide);
}

qorprt::Picture ramp()
{
    qorprt::Picture p(kSide, kSide);
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x)
            p.at(x, y) = qorhtml::RGBA{uint8_t(x), uint8_t(y), uint8_t(x + y), 255};
    return p;
}

// Arg: the picture, a uniform mid grey (0) or a colour ramp (1).
void BM_FloydSteinberg(benchmark::State& state)
{
    const qorprt::Picture picture =
        state.range(0) ? ramp() : qorprt::Picture(kSide, kSide, qorhtml::RGBA{128, 128, 128, 255});
    qorhtml::MonoBitmap band(kSide, kSide);
    qorprt::BandCanvas canvas;
    canvas.set_band(&band);
    canvas.push_clip(0, 0, kSide, kSide);
    for (auto _ : state) {
        canvas.draw_rgba(0, 0, picture);
        benchmark::DoNotOptimize(band.bits.data());
    }
    perMegapixel(state);
}
BENCHMARK(BM_FloydSteinberg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg: the fill's colour, grey (dithered dot by dot) or black (whole bytes).
void BM_Fill(benchmark::State& state)
{
    const uint32_t color = state.range(0) ? 0x808080FFu : 0x000000FFu;
    qorhtml::MonoBitmap band(kSide, kSide);
    qorprt::BandCanvas canvas;
    canvas.set_band(&band);
    canvas.push_clip(0, 0, kSide, kSide);
    for (auto _ : state) {
        canvas.fill_rect(3, 0, kSide - 6, kSide, color);
        benchmark::DoNotOptimize(band.bits.data());
    }
    perMegapixel(state);
}
BENCHMARK(BM_Fill)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A 120 x 60 logo scaled to a 384 x 192 receipt picture.
void BM_ScaleNearest(benchmark::State& state)
{
    const qorprt::Picture logo(120, 60, qorhtml::RGBA{10, 20, 30, 255});
    qorprt::Picture scaled(384, 192);
    for (auto _ : state) {
        qorprt::scale_nearest(scaled, logo);
        benchmark::DoNotOptimize(scaled.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 384 * 192);
}
BENCHMARK(BM_ScaleNearest)->Unit(benchmark::kMicrosecond);

// A 384 x 120 Code 128-like P4 barcode as a data URL: decoded into a new cache (Arg 1), or
// answered by the cache (Arg 0).
void BM_BarcodeDataUrl(benchmark::State& state)
{
    std::string bytes = "P4\n384 120\n";
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 48; ++x)
            bytes += static_cast<char>(0xF0 >> (x % 3));
    std::string text(bytes.size() * 2, '\0');
    text.resize(
        std::size_t(qorhtml::base64Encode(bytes.data(), int(bytes.size()), &text[0], int(text.size()))));
    const std::string url = "data:image/x-portable-bitmap;base64," + text;
    qorprt::PrintedImages cached;
    cached.load_image(url, "");
    for (auto _ : state) {
        if (state.range(0)) {
            qorprt::PrintedImages images;
            benchmark::DoNotOptimize(images.load_image(url, ""));
        } else {
            benchmark::DoNotOptimize(cached.load_image(url, ""));
        }
    }
}
BENCHMARK(BM_BarcodeDataUrl)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A receipt-wide rounded box with its mask: outline, save, a grey fill inside, restore.
void BM_MaskedRoundedBox(benchmark::State& state)
{
    qorhtml::MonoBitmap band(384, 512);
    qorprt::BandCanvas canvas;
    canvas.set_band(&band);
    canvas.push_clip(0, 0, 384, 512);
    qorhtml::RoundedBox box(4, 4, 376, 200);
    box.set_border_widths(2, 2, 2, 2);
    box.set_radii(16, 16, 16, 16, 16, 16, 16, 16);
    for (auto _ : state) {
        canvas.push_paint_mask(box, 0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu, true);
        canvas.fill_rect(4, 4, 376, 200, 0xC0C0C0FFu);
        canvas.pop_paint_mask();
        benchmark::DoNotOptimize(band.bits.data());
    }
}
BENCHMARK(BM_MaskedRoundedBox)->Unit(benchmark::kMicrosecond);

} // namespace
