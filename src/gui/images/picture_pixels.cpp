/*
 * Converts and scales pictures in memory and draws the result. rgb_pixels brings a colour image or
 * a bitmap into one form, an RGB image with its own pixels, which the other two functions can take
 * as their source. draw_scaled_part works out the visible part and has scaled_window build just
 * that part. New images go through owning, which ties the pixel block to the image.
 */
#include "gui/images/picture_pixels.h"

#include "gui/widgets/clip_stack.h"

#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Image.H>

#include <cstring>
#include <new>

namespace qorgui {

namespace {

// The pictures' sides are bounded by the decoders (4096); a window is bounded by the clip.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// Takes over the block: with alloc_array set the toolkit releases it by delete[], so it must come
// from new uchar[].
std::unique_ptr<Fl_RGB_Image> owning(uchar* pixels, int w, int h, int depth)
{
    auto image = std::make_unique<Fl_RGB_Image>(pixels, w, h, depth);
    image->alloc_array = 1;
    return image;
}

// A line delta of 0 means rows without padding: 5 pixels of depth 3 then give a stride of 15
// bytes.
std::size_t strideOf(const Fl_RGB_Image& image)
{
    return image.ld() ? std::size_t(image.ld()) : std::size_t(image.w()) * std::size_t(image.d());
}

} // namespace

std::unique_ptr<Fl_RGB_Image> rgb_pixels(Fl_Image& picture)
{
    const int w = picture.w(), h = picture.h();
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels)
        return nullptr;
    try {
        if (auto* rgb = dynamic_cast<Fl_RGB_Image*>(&picture)) {
            if (!rgb->array || rgb->d() < 1 || rgb->d() > 4)
                return nullptr;
            // The copy has packed rows even when the source has padding, hence the copying row by
            // row with two different strides.
            const std::size_t depth = std::size_t(rgb->d()), line = std::size_t(w) * depth;
            auto* pixels = new uchar[line * std::size_t(h)];
            for (int y = 0; y < h; ++y)
                std::memcpy(pixels + line * std::size_t(y), rgb->array + strideOf(*rgb) * std::size_t(y),
                            line);
            return owning(pixels, w, h, rgb->d());
        }
        if (auto* bitmap = dynamic_cast<Fl_Bitmap*>(&picture)) {
            if (!bitmap->array)
                return nullptr;
            // the toolkit's bitmap rows: (w + 7) / 8 bytes, bit 0 the leftmost pixel, a set bit ink
            const std::size_t rowBytes = (std::size_t(w) + 7) / 8, line = std::size_t(w) * 3;
            auto* pixels = new uchar[line * std::size_t(h)];
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // For x = 10 this reads byte 1 of the row and shifts it by 2, the third pixel
                    // of that byte.
                    const bool ink =
                        (bitmap->array[rowBytes * std::size_t(y) + std::size_t(x) / 8] >> (x % 8)) & 1;
                    std::memset(pixels + line * std::size_t(y) + std::size_t(x) * 3, ink ? 0 : 255, 3);
                }
            return owning(pixels, w, h, 3);
        }
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

std::unique_ptr<Fl_RGB_Image> scaled_window(const Fl_RGB_Image& source, int64_t dw, int64_t dh, int64_t ox,
                                            int64_t oy, int pw, int ph)
{
    const int64_t sw = source.w(), sh = source.h();
    const int depth = source.d();
    // These bounds also protect the reads below: as ox + i stays below dw and oy + j below dh, sx
    // stays below sw and sy below sh.
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0 || ox < 0 || oy < 0 || ox + pw > dw || oy + ph > dh ||
        sw <= 0 || sh <= 0 || !source.array || depth < 1 || depth > 4 || int64_t(pw) * ph > kMaxPixels)
        return nullptr;
    try {
        const std::size_t stride = strideOf(source), line = std::size_t(pw) * std::size_t(depth);
        auto* pixels = new uchar[line * std::size_t(ph)];
        for (int j = 0; j < ph; ++j) {
            // 128-bit products: dw and the offsets may be far beyond the picture
            const int64_t sy = int64_t(static_cast<__int128>(oy + j) * sh / dh);
            const uchar* row = source.array + stride * std::size_t(sy);
            uchar* out = pixels + line * std::size_t(j);
            for (int i = 0; i < pw; ++i) {
                // With a source 4 wide scaled to 10, the columns 5, 6 and 7 all give 2 and column
                // 8 gives 3, as the division rounds down.
                const int64_t sx = int64_t(static_cast<__int128>(ox + i) * sw / dw);
                std::memcpy(out + std::size_t(i) * std::size_t(depth),
                            row + std::size_t(sx) * std::size_t(depth), std::size_t(depth));
            }
        }
        return owning(pixels, pw, ph, depth);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void draw_scaled_part(Fl_RGB_Image& picture, int64_t x, int64_t y, int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0)
        return;
    ClipRect part{x, y, w, h};
    ClipRect clip;
    if (clip_in_force(clip))
        part = intersect(part, clip);
    // This has to come before the narrowing to int below, since the requested position and size
    // are 64-bit values.
    part = clamp_to_toolkit(part);
    if (part.empty())
        return;
    const int px = int(part.x), py = int(part.y), pw = int(part.w), ph = int(part.h);
    if (w == picture.w() && h == picture.h()) {
        picture.draw(px, py, pw, ph, int(part.x - x), int(part.y - y));
        return;
    }
    // The offsets are relative to the scaled picture, so the window holds exactly the visible part
    // and is drawn at the corner of that part. A null window draws nothing.
    if (const std::unique_ptr<Fl_RGB_Image> scaled =
            scaled_window(picture, w, h, part.x - x, part.y - y, pw, ph))
        scaled->draw(px, py);
}

} // namespace qorgui
