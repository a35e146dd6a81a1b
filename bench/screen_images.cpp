// The screen's pictures: the cache key of a 1 MB data URL (hashed on every request, hit or miss)
// and a cache hit for it; Animated_GIF_Image stepping one frame forwards and across the wrap to
// frame 0 (the class over the shared composer, the toolkit's drawn form dropped at each step);
// the PNG check that runs before FLTK's PNG decoder, beside that decoder on the same bytes.
#include "common/image/png_io.h"
#include "gif_animation_file.h"
#include "gui/images/animated_gif_image.h"
#include "gui/images/image_loader.h"

#include <FL/Fl_PNG_Image.H>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>

namespace {

using qorbench::kFrames;

// "data:image/gif;base64," and 1 MB of payload.
std::string bigDataURL()
{
    std::string url = "data:image/gif;base64,";
    url.reserve(url.size() + (1u << 20));
    for (std::size_t i = 0; url.size() < (1u << 20); ++i)
        url += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i * 7 % 64];
    return url;
}

void BM_ImageCacheKey1MB(benchmark::State& state)
{
    const std::string url = bigDataURL();
    for (auto _ : state)
        benchmark::DoNotOptimize(qorgui::image_cache_key(url));
    state.SetBytesProcessed(state.iterations() * std::int64_t(url.size()));
}
BENCHMARK(BM_ImageCacheKey1MB)->Unit(benchmark::kMicrosecond);

// A hit: the whole URL is hashed again, then one map lookup.
void BM_CacheHit1MBDataURL(benchmark::State& state)
{
    const std::string url = bigDataURL();
    const std::string gif = qorbench::animation();
    qorgui::ImageCache cache;
    cache.emplace("md5:" + qorgui::image_cache_key(url),
                  boost::make_shared<qorgui::Animated_GIF_Image>(
                      reinterpret_cast<const unsigned char*>(gif.data()), int(gif.size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(qorgui::load_cached_image(cache, url));
}
BENCHMARK(BM_CacheHit1MBDataURL)->Unit(benchmark::kMicrosecond);

void BM_AnimatedGifSelectFrame(benchmark::State& state)
{
    const std::string gif = qorbench::animation();
    qorgui::Animated_GIF_Image image(reinterpret_cast<const unsigned char*>(gif.data()), int(gif.size()));
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % kFrames;
        image.select_frame(n);
        benchmark::DoNotOptimize(image.array);
    }
}
BENCHMARK(BM_AnimatedGifSelectFrame);

void BM_AnimatedGifSelectFrameWrap(benchmark::State& state)
{
    const std::string gif = qorbench::animation();
    qorgui::Animated_GIF_Image image(reinterpret_cast<const unsigned char*>(gif.data()), int(gif.size()));
    for (auto _ : state) {
        state.PauseTiming();
        image.select_frame(kFrames - 1);
        state.ResumeTiming();
        image.select_frame(0);
        benchmark::DoNotOptimize(image.array);
    }
}
BENCHMARK(BM_AnimatedGifSelectFrameWrap);

// A 640 x 480 photograph-like PNG (a fixed pattern with noise-free gradients).
std::string photoPNG()
{
    qorhtml::matrix<qorhtml::RGBA> picture(640, 480);
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 640; ++x)
            picture.at(x, y) = qorhtml::RGBA{static_cast<unsigned char>(x * 255 / 639),
                                             static_cast<unsigned char>(y * 255 / 479),
                                             static_cast<unsigned char>((x * y) % 251), 255};
    std::string png;
    qorhtml::writePNG(png, picture);
    return png;
}

void BM_PngCheck640x480(benchmark::State& state)
{
    const std::string png = photoPNG();
    for (auto _ : state)
        benchmark::DoNotOptimize(qorhtml::checkPNG(png.data(), std::uint32_t(png.size())));
}
BENCHMARK(BM_PngCheck640x480)->Unit(benchmark::kMillisecond);

// The peer: FLTK's own PNG decoder on the same bytes.
void BM_FltkPngDecode640x480(benchmark::State& state)
{
    const std::string png = photoPNG();
    for (auto _ : state) {
        Fl_PNG_Image image(nullptr, reinterpret_cast<const unsigned char*>(png.data()), int(png.size()));
        benchmark::DoNotOptimize(image.array);
    }
}
BENCHMARK(BM_FltkPngDecode640x480)->Unit(benchmark::kMillisecond);

} // namespace
