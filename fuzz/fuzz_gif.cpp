// Reads any bytes as a GIF file from memory: all frames, then the first alone; composes every
// frame forwards, wraps to frame 0 and jumps. Pictures and the canvas stay within their bounds,
// both readings agree on the file and on frame 0, and the printer's picture is frame 0's.
#include "common/image/gif_animation.h"
#include "common/image/gif_reader.h"
#include "fuzz_image_input.h"
#include "small_quarantine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > qorfuzz::kMaxImageInput)
        return 0;
    const std::unique_ptr<uint8_t[]> exact = qorfuzz::exactCopy(data, size);
    qorhtml::GifImage all, first;
    const bool ok = qorhtml::readGIF(all, exact.get(), size);
    if (ok != qorhtml::readGIF(first, exact.get(), size, qorhtml::GifFrames::First))
        std::abort();
    qorhtml::matrix<qorhtml::RGBA> picture;
    const bool printed = qorhtml::readGIF(picture, exact.get(), size);
    if (!ok) {
        if (printed || !all.frames.empty())
            std::abort();
        return 0;
    }
    const qorhtml::GifFrame& f0 = all.frames[0];
    const size_t pixels0 = size_t(f0.pixels.width()) * f0.pixels.height();
    if (first.frames.size() != 1 || first.frames[0].pixels.width() != f0.pixels.width() ||
        first.frames[0].pixels.height() != f0.pixels.height() ||
        (pixels0 && std::memcmp(first.frames[0].pixels.data(), f0.pixels.data(), pixels0)))
        std::abort();
    first = qorhtml::GifImage();
    if (printed != (f0.colourMap >= 0) ||
        (printed && (picture.width() != f0.pixels.width() || picture.height() != f0.pixels.height())))
        std::abort();
    int64_t total = 0;
    for (const qorhtml::GifFrame& f : all.frames)
        total += int64_t(f.pixels.width()) * f.pixels.height();
    if (total > qorhtml::kMaxGifFramePixels ||
        int64_t(all.screenWidth) * all.screenHeight > int64_t(4096) * 4096)
        std::abort();
    picture.clear();
    const unsigned screenWidth = all.screenWidth, screenHeight = all.screenHeight;
    qorhtml::GifAnimation animation;
    const bool shown = animation.load(std::move(all));
    const qorhtml::PixelBuffer& canvas = animation.canvas();
    if (shown && (canvas.width != screenWidth || canvas.height != screenHeight))
        std::abort();
    const int frames = animation.frameCount();
    for (int n = 1; n < frames; ++n)
        animation.selectFrame(n);
    animation.selectFrame(0);
    animation.selectFrame(frames - 1);
    if (shown && canvas.data.size() != size_t(canvas.width) * canvas.height * canvas.bytesPerPixel)
        std::abort();
    return 0;
}
