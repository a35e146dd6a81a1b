#include "gui/widgets/paint_mask.h"

#include "common/base/saturate.h"
#include "gui/widgets/clip_stack.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdint>
#include <new>

namespace qorgui {

namespace {

// The size of the surface being drawn on; false when there is none to read pixels from.
bool drawable_size(int64_t& w, int64_t& h)
{
    if (!fl_display || !fl_window)
        return false;
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(fl_display, fl_window, &root, &x, &y, &width, &height, &border, &depth))
        return false;
    w = width;
    h = height;
    return true;
}

} // namespace

PaintMask::PaintMask(const std::vector<Rect>& rects)
{
    if (rects.empty()) {
        // nothing at all is painted until the mask ends
        ClipStack::push(0, 0, 0, 0);
        return;
    }
    if (rects.size() == 1) {
        // a box without rounded corners: a plain clip
        ClipStack::push(rects[0].x, rects[0].y, rects[0].w, rects[0].h);
        return;
    }
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (const Rect& r : rects) {
        x1 = std::min<int64_t>(x1, r.x);
        y1 = std::min<int64_t>(y1, r.y);
        x2 = std::max<int64_t>(x2, int64_t(r.x) + std::max(r.w, 0));
        y2 = std::max<int64_t>(y2, int64_t(r.y) + std::max(r.h, 0));
    }
    int X = 0, Y = 0, W = 0, H = 0;
    fl_clip_box(qorhtml::saturate_int32(x1), qorhtml::saturate_int32(y1), qorhtml::saturate_int32(x2 - x1),
                qorhtml::saturate_int32(y2 - y1), X, Y, W, H);
    // pixels beyond the surface can be neither seen nor read back (nor take memory to save)
    int64_t sw = 0, sh = 0;
    const bool readable = W > 0 && H > 0 && drawable_size(sw, sh);
    if (readable) {
        const ClipRect inside = intersect(ClipRect{X, Y, W, H}, ClipRect{0, 0, sw, sh});
        X = static_cast<int>(inside.x);
        Y = static_cast<int>(inside.y);
        W = static_cast<int>(inside.w);
        H = static_cast<int>(inside.h);
    }
    bounds_ = Rect{X, Y, W, H};
    ClipStack::push(X, Y, W, H);
    if (readable && W > 0 && H > 0)
        save_gaps(rects);
}

void PaintMask::save_gaps(const std::vector<Rect>& rects)
{
    const int64_t left = bounds_.x, right = int64_t(bounds_.x) + bounds_.w;
    const int64_t top = bounds_.y, bottom = int64_t(bounds_.y) + bounds_.h;
    // a gap is the part of a band's row range inside the box but outside the band
    auto add_gap = [&](int64_t gx1, int64_t gx2, int64_t gy, int64_t gh) {
        gx1 = std::max(gx1, left);
        gx2 = std::min(gx2, right);
        if (gx2 > gx1)
            gaps_.push_back(Rect{int(gx1), int(gy), int(gx2 - gx1), int(gh)});
    };
    for (const Rect& r : rects) {
        const int64_t ry1 = std::max<int64_t>(r.y, top);
        const int64_t ry2 = std::min<int64_t>(int64_t(r.y) + r.h, bottom);
        if (ry2 <= ry1)
            continue;
        const int64_t rx1 = r.x, rx2 = int64_t(r.x) + std::max(r.w, 0);
        if (rx1 > left)
            add_gap(left, rx1, ry1, ry2 - ry1);
        if (rx2 < right)
            add_gap(rx2, right, ry1, ry2 - ry1);
    }
    if (gaps_.empty())
        return;
    std::size_t bytes = 0;
    for (const Rect& g : gaps_)
        bytes += std::size_t(g.w) * std::size_t(g.h) * 3;
    pixels_.reset(new (std::nothrow) unsigned char[bytes]);
    if (!pixels_) {
        gaps_.clear();
        return;
    }
    // read each gap; one that cannot be read is not restored either
    std::vector<Rect> saved;
    saved.reserve(gaps_.size());
    for (const Rect& g : gaps_) {
        if (fl_read_image(pixels_.get() + saved_bytes_, g.x, g.y, g.w, g.h, 0)) {
            saved.push_back(g);
            saved_bytes_ += std::size_t(g.w) * std::size_t(g.h) * 3;
        }
    }
    gaps_.swap(saved);
    if (gaps_.empty())
        pixels_.reset();
}

PaintMask::~PaintMask()
{
    std::size_t offset = 0;
    for (const Rect& g : gaps_) {
        fl_draw_image(pixels_.get() + offset, g.x, g.y, g.w, g.h, 3, 0);
        offset += std::size_t(g.w) * std::size_t(g.h) * 3;
    }
    ClipStack::pop();
}

void draw_span_line(void* /*datum*/, int x1, int y1, int x2, int y2)
{
    draw_clipped_line(x1, y1, x2, y2);
}

} // namespace qorgui
