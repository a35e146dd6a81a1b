/*
 * Plays a decoded GIF by keeping one canvas that holds the picture as of the current frame. load
 * takes over the image, sizes the canvas and draws frame 0; selectFrame then moves to another
 * frame through step. Each move first undoes the current frame as its disposal asks, then applies
 * the frames in between and draws the target. Going backwards restarts from frame 0, because the
 * canvas keeps no earlier states beyond the one area in saved_.
 */
#include "common/image/gif_animation.h"

#include <algorithm>
#include <new>

namespace qorhtml {

namespace {

constexpr int kDisposeBackground = 2;
constexpr int kDisposePrevious = 3;
// The delay of every frame of an endless animation that gives none.
constexpr int kDefaultDelay = 100;

} // namespace

bool GifAnimation::load(GifImage image)
{
    gif_ = std::move(image);
    canvas_ = PixelBuffer();
    saved_ = PixelBuffer();
    current_ = 0;
    if (gif_.frames.empty())
        return false;
    try {
        if (gif_.frames.size() > 1) {
            std::int64_t delays = 0;
            for (const GifFrame& f : gif_.frames)
                delays += f.delay;
            if (delays == 0 && gif_.loopCount == 0)
                for (GifFrame& f : gif_.frames)
                    f.delay = kDefaultDelay;
        }
        sizeCanvas();
        const GifFrame& first = gif_.frames[0];
        compose(first, gif_.frames.size() > 1 && first.disposal == kDisposePrevious);
        // A still picture is complete on the canvas, so its frames are released; selectFrame then
        // returns at once.
        if (gif_.frames.size() == 1) {
            gif_.frames.clear();
            gif_.colourMaps.clear();
        }
    } catch (const std::bad_alloc&) {
        gif_ = GifImage();
        canvas_ = PixelBuffer();
        saved_ = PixelBuffer();
    }
    return canvas_.width > 0;
}

void GifAnimation::sizeCanvas()
{
    const GifFrame& first = gif_.frames[0];
    const bool covers = first.left == 0 && first.top == 0 && first.pixels.width() == gif_.screenWidth &&
                        first.pixels.height() == gif_.screenHeight;
    // The fourth byte is needed when the first frame can leave canvas pixels undrawn, through
    // transparency or by not covering the screen.
    const unsigned bytes = first.transparent || !covers ? 4 : 3;
    canvas_ = PixelBuffer(gif_.screenWidth, gif_.screenHeight, bytes, gif_.background.packed());
}

GifAnimation::Rect GifAnimation::clipped(const GifFrame& frame) const
{
    Rect r{std::max(frame.left, 0), std::max(frame.top, 0), int(frame.pixels.width()),
           int(frame.pixels.height())};
    // On a canvas 100 wide, a frame of 30 at left 90 keeps 10 columns; at left 120 the width
    // becomes -20. Callers therefore test empty() before converting to unsigned.
    r.w = std::min(r.w, int(canvas_.width) - r.x);
    if (r.w > 0)
        r.h = std::min(r.h, int(canvas_.height) - r.y);
    return r;
}

void GifAnimation::compose(const GifFrame& frame, bool save)
{
    const Rect r = clipped(frame);
    if (r.empty())
        return;
    // The area must be saved before drawing, as dispose puts it back to remove this frame.
    if (save)
        saved_ = PixelBuffer(unsigned(r.w), unsigned(r.h), canvas_, r.x, r.y);
    const std::vector<RGBA> colours = gif_.palette(frame);
    const unsigned bytes = canvas_.bytesPerPixel;
    for (int j = 0; j < r.h; ++j) {
        // Rows advance by the full frame width, not the clipped one, or a cut frame would be drawn
        // skewed.
        const unsigned char* in = frame.pixels.data() + std::size_t(j) * frame.pixels.width();
        unsigned char* out = canvas_.pixel(unsigned(r.x), unsigned(r.y + j));
        for (int i = 0; i < r.w; ++i, out += bytes) {
            const RGBA c = colours[in[i]];
            if (c.a < 128)
                continue;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            if (bytes == 4)
                out[3] = c.a;
        }
    }
}

void GifAnimation::fillBackground(const GifFrame& frame)
{
    const Rect r = clipped(frame);
    if (!r.empty())
        canvas_.fillRect(gif_.background.packed(), r.x, r.y, unsigned(r.w), unsigned(r.h));
}

void GifAnimation::dispose(const GifFrame& frame)
{
    if (frame.disposal == kDisposeBackground) {
        fillBackground(frame);
    } else if (frame.disposal == kDisposePrevious) {
        const Rect r = clipped(frame);
        if (!r.empty() && saved_.width > 0)
            canvas_.blit(saved_, r.x, r.y);
        saved_ = PixelBuffer();
    }
}

void GifAnimation::selectFrame(int n)
{
    const std::vector<GifFrame>& frames = gif_.frames;
    if (frames.empty() || n < 0 || n >= int(frames.size()) || n == current_)
        return;
    try {
        step(n);
    } catch (const std::bad_alloc&) {
        // a saved area that cannot be had is left out: the frame shows, its disposal restores nothing
        saved_ = PixelBuffer();
    }
}

void GifAnimation::step(int n)
{
    const std::vector<GifFrame>& frames = gif_.frames;
    dispose(frames[std::size_t(current_)]);
    int k = current_ + 1;
    if (n < current_) {
        // back to the start: the canvas is rebuilt from frame 0
        canvas_.fillRect(gif_.background.packed(), 0, 0, canvas_.width, canvas_.height);
        compose(frames[0], frames[0].disposal == kDisposePrevious);
        current_ = 0;
        if (n == 0)
            return;
        dispose(frames[0]);
        k = 1;
    }
    // Frames passed over are reduced to their lasting effect: one that restores what was below it
    // changes nothing, one with disposal 0 or 1 is drawn, and one cleared to background needs just
    // the fill. Moving from 1 to 4 treats 2 and 3 this way.
    for (; k < n; ++k) {
        const GifFrame& f = frames[std::size_t(k)];
        if (f.disposal == kDisposePrevious)
            continue;
        if (f.disposal == 0 || f.disposal == 1)
            compose(f, false);
        else
            fillBackground(f);
    }
    // Set before composing, so if compose throws, the next move still disposes of frame n and
    // continues from there.
    current_ = n;
    compose(frames[std::size_t(n)], frames[std::size_t(n)].disposal == kDisposePrevious);
}

} // namespace qorhtml
