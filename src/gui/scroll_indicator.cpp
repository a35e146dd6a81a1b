/*
 * Works out where a scroll indicator lies along the bottom or right edge of a view and paints it
 * as a translucent rectangle. The draw functions pass the computed bar to fill_rect_alpha, which
 * cuts it to the current clip and blends it in strips of bounded size. Positions are computed in
 * 64 bits and saturated on the way back to int.
 */
#include "gui/scroll_indicator.h"

#include "common/base/timespec.h"
#include "gui/widgets/clip_stack.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qorgui {

namespace {

int saturate(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The display depth, asked once per process.
int display_depth()
{
    // Whatever the first call finds holds until the process ends; a depth left at -1 takes the
    // blending path.
    static const int depth = [] {
        int w = 0, h = 0, d = -1;
        qorhtml::defaultDisplayInfo(&w, &h, &d);
        return d;
    }();
    return depth;
}

// The part of a rectangle that the clip in force lets through, within the toolkit's range.
ClipRect visible_part(const ClipRect& rect)
{
    ClipRect r = clamp_to_toolkit(rect);
    ClipRect clip;
    return clip_in_force(clip) ? intersect(r, clip) : r;
}

// Rows of a translucent fill drawn per picture: the buffer stays below 256 KB.
constexpr int64_t kMaxPixelsPerPicture = 65536;

} // namespace

IndicatorBar hscroll_indicator_bar(int x, int y, int w, int h, int offset, int total)
{
    if (total <= 0)
        return IndicatorBar{x, y, 0, 0};
    const int64_t t = kScrollIndicatorThickness;
    const int64_t a = int64_t(w) * offset / total;
    // The start scales with w but the end with w - 2t, so a fully scrolled bar stops 2t short of
    // the right edge. With t = 5, w = 100, offset = 100 and total = 200, a is 50 and e is 90: 40
    // pixels wide.
    const int64_t e = (int64_t(w) + offset) * (w - 2 * t) / total;
    return IndicatorBar{saturate(x + a), saturate(int64_t(y) + h - 2 * t), saturate(e - a), int(t)};
}

IndicatorBar vscroll_indicator_bar(int x, int y, int w, int h, int offset, int total)
{
    if (total <= 0)
        return IndicatorBar{x, y, 0, 0};
    const int64_t t = kScrollIndicatorThickness;
    const int64_t a = int64_t(h) * offset / total;
    const int64_t e = (int64_t(h) + offset) * (h - 2 * t) / total;
    return IndicatorBar{saturate(int64_t(x) + w - 2 * t), saturate(y + a), int(t), saturate(e - a)};
}

void draw_hscroll_indicator(int x, int y, int w, int h, int offset, int total, uint32_t color)
{
    const IndicatorBar bar = hscroll_indicator_bar(x, y, w, h, offset, total);
    fill_rect_alpha(bar.x, bar.y, bar.w, bar.h, color);
}

void draw_vscroll_indicator(int x, int y, int w, int h, int offset, int total, uint32_t color)
{
    const IndicatorBar bar = vscroll_indicator_bar(x, y, w, h, offset, total);
    fill_rect_alpha(bar.x, bar.y, bar.w, bar.h, color);
}

void fill_rect_alpha(int x, int y, int w, int h, uint32_t color)
{
    if (w <= 0 || h <= 0)
        return;
    const int depth = display_depth();
    const ClipRect r = visible_part(ClipRect{x, y, w, h});
    if (r.empty())
        return;
    if (depth == 1) {
        // The toolkit keeps a palette index in the low byte, so alpha must be cleared; the bar is
        // opaque here.
        fl_color(color & 0xFFFFFF00u);
        fl_rectf(int(r.x), int(r.y), int(r.w), int(r.h));
        return;
    }
    const unsigned char rgba[4] = {static_cast<unsigned char>(color >> 24),
                                   static_cast<unsigned char>(color >> 16),
                                   static_cast<unsigned char>(color >> 8), static_cast<unsigned char>(color)};
    // At a width of 300 this gives 218 rows, so a height of 600 is drawn as 218, 218 and 164.
    const int64_t rows_per_picture = std::max<int64_t>(1, kMaxPixelsPerPicture / r.w);
    // a row is at most the toolkit's width (32767 pixels), so one row always fits
    for (int64_t top = r.y; top < r.y + r.h; top += rows_per_picture) {
        const int pw = int(r.w), ph = int(std::min(rows_per_picture, r.y + r.h - top));
        std::vector<unsigned char> pixels(std::size_t(pw) * std::size_t(ph) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4)
            std::copy(rgba, rgba + 4, pixels.begin() + std::ptrdiff_t(i));
        // the toolkit blends a depth-4 picture with its alpha
        Fl_RGB_Image picture(pixels.data(), pw, ph, 4);
        // The picture only points at the pixels, so it must be drawn before the buffer goes at the
        // end of this pass.
        picture.draw(int(r.x), int(top), pw, ph);
    }
}

} // namespace qorgui
