// Blit and 90-degree rotation of a stack of receipt bands (384 x 2000 pixels,
// the printer width), in bytes of bitmap per second. A per-pixel rotation is
// measured beside the block transposition as the baseline it replaces.
#include "common/image/mono_bitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using qorhtml::MonoBitmap;

namespace {

constexpr int kWidth = 384;
constexpr int kHeight = 2000;

// A fixed pseudo-random page: the same bits in every run.
MonoBitmap receipt()
{
    MonoBitmap b(kWidth, kHeight);
    std::uint32_t state = 12345;
    for (auto& byte : b.bits) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    return b;
}

void setBytes(benchmark::State& state, const MonoBitmap& b)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(b.bits.size()));
}

// args: destination x (0 byte-aligned, 3 shifted), raster operation
void BM_Blit(benchmark::State& state)
{
    const MonoBitmap source = receipt();
    MonoBitmap page(kWidth + 8, kHeight);
    int x = static_cast<int>(state.range(0)), op = static_cast<int>(state.range(1));
    for (auto _ : state) {
        page.blit(x, 0, source, 0, 0, kWidth, kHeight, op);
        benchmark::DoNotOptimize(page.bits.data());
        benchmark::ClobberMemory();
    }
    setBytes(state, source);
}
BENCHMARK(BM_Blit)->Args({0, 0})->Args({3, 0})->Args({3, 2})->Args({3, 7});

// A blit of the page onto itself one row down and two pixels right.
void BM_BlitSelfOverlap(benchmark::State& state)
{
    MonoBitmap page = receipt();
    for (auto _ : state) {
        page.blit(2, 1, page, 0, 0, kWidth, kHeight, 0);
        benchmark::DoNotOptimize(page.bits.data());
    }
    setBytes(state, page);
}
BENCHMARK(BM_BlitSelfOverlap);

void BM_RotateRight(benchmark::State& state)
{
    MonoBitmap page = receipt();
    for (auto _ : state) {
        page.rotateRight();
        benchmark::DoNotOptimize(page.bits.data());
    }
    setBytes(state, page);
}
BENCHMARK(BM_RotateRight);

void BM_RotateLeft(benchmark::State& state)
{
    MonoBitmap page = receipt();
    for (auto _ : state) {
        page.rotateLeft();
        benchmark::DoNotOptimize(page.bits.data());
    }
    setBytes(state, page);
}
BENCHMARK(BM_RotateLeft);

// Baseline: the same clockwise turn one pixel at a time.
void BM_RotateRightPerPixel(benchmark::State& state)
{
    MonoBitmap page = receipt();
    for (auto _ : state) {
        MonoBitmap turned(page.height, page.width);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (page.getPixel(x, y))
                    turned.setPixelUnchecked(page.height - 1 - y, x, 1);
        page = std::move(turned);
        benchmark::DoNotOptimize(page.bits.data());
    }
    setBytes(state, page);
}
BENCHMARK(BM_RotateRightPerPixel);

} // namespace
