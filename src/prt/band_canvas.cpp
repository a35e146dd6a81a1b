#include "prt/band_canvas.h"

#include "common/geometry/rounded_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/dither.h"
#include "prt/prt_paint_mask.h"
#include "prt/rendertext.h"
#include "prt/scale_nearest.h"

#include <algorithm>
#include <cstdint>

namespace qorprt {

namespace {

// A line end point in 64 bits, so that the clip edges x + w and y + h fit.
struct Point {
    int64_t v[2];
};

// Moves p along the segment p-q onto the line where coordinate `axis` is `edge`, the other
// coordinate interpolated in integers and truncated. p and q lie on different sides of the
// edge line, so they differ on `axis`; the product needs more than 64 bits.
void moveOnto(Point& p, const Point& q, int axis, int64_t edge)
{
    const int other = 1 - axis;
    const __int128 num = static_cast<__int128>(p.v[other] - q.v[other]) * (edge - q.v[axis]);
    p.v[other] = q.v[other] + static_cast<int64_t>(num / (p.v[axis] - q.v[axis]));
    p.v[axis] = edge;
}

// Writes `pattern` into bits x .. x + n - 1 of a row, bit 7 of a byte being its leftmost dot;
// the pattern repeats every byte, so dot x takes pattern bit 7 - x % 8.
void writePattern(unsigned char* row, int x, int n, unsigned char pattern)
{
    int first = x >> 3;
    const int last = (x + n - 1) >> 3;
    for (int b = first; b <= last; ++b) {
        unsigned mask = 0xFF;
        if (b == first)
            mask &= 0xFFu >> (x & 7);
        if (b == last)
            mask &= 0xFFu << (7 - ((x + n - 1) & 7));
        row[b] = static_cast<unsigned char>((row[b] & ~mask) | (pattern & mask));
    }
}

} // namespace

BandCanvas::~BandCanvas()
{
    // the band may have been freed before the canvas: masks must not restore into it
    band_ = nullptr;
    while (!paint_masks_.empty())
        paint_masks_.pop_back();
}

void BandCanvas::set_band(qorhtml::MonoBitmap* band)
{
    band_ = band;
    ++band_serial_;
}

void BandCanvas::drop_band()
{
    // newest first, so that each mask restores what it saved over what the ones above it restored
    while (!paint_masks_.empty())
        paint_masks_.pop_back();
    clips_.clear();
    set_band(nullptr);
}

void BandCanvas::draw_line(int x1, int y1, int x2, int y2)
{
    if (!band_)
        return;
    Point a{{x1, y1}}, b{{x2, y2}};
    if (!clips_.empty()) {
        const Rect& c = clips_.back();
        if (c.w == 0)
            return;
        const int64_t left = c.x, top = c.y, right = int64_t(c.x) + c.w, bottom = int64_t(c.y) + c.h;
        // each edge in turn: left, right, top, bottom; `beyond` says whether a coordinate lies past it
        struct Edge {
            int axis;
            int64_t line;
            bool low; // past the edge means below the line (else at or above it)
        };
        const Edge edges[4] = {{0, left, true}, {0, right, false}, {1, top, true}, {1, bottom, false}};
        for (const Edge& e : edges) {
            const bool pastA = e.low ? a.v[e.axis] < e.line : a.v[e.axis] >= e.line;
            const bool pastB = e.low ? b.v[e.axis] < e.line : b.v[e.axis] >= e.line;
            // both ends past one edge (at first, or after an earlier cut): nothing is inside
            if (pastA && pastB)
                return;
            if (pastA)
                moveOnto(a, b, e.axis, e.line);
            else if (pastB)
                moveOnto(b, a, e.axis, e.line);
        }
    }
    // every coordinate now lies between the original ones or on an edge line an end point
    // crossed, so it fits an int
    band_->line(int(a.v[0]), int(a.v[1]), int(b.v[0]), int(b.v[1]), is_ink(color_) ? 1 : 0);
}

void BandCanvas::fill_rect(int x, int y, int w, int h)
{
    fill_rect(x, y, w, h, color_);
}

void BandCanvas::fill_rect(int x, int y, int w, int h, uint32_t color)
{
    if (!band_)
        return;
    Rect r{x, y, w, h};
    if (!clips_.empty())
        r = Rect::intersect(r, clips_.back());
    if (r.empty())
        return;
    const int g = grey_level(color);
    if (g == 0 || g == 255) {
        band_->fillRect(r.x, r.y, r.w, r.h, g == 0 ? 1 : 0);
        return;
    }
    // dots outside the band do not exist
    r = Rect::intersect(r, Rect{0, 0, band_->width, band_->height});
    if (r.empty())
        return;
    for (int py = r.y; py < r.y + r.h; ++py) {
        // the dither repeats every 8 dots, which is one byte of the row
        unsigned pattern = 0;
        for (int k = 0; k < 8; ++k)
            if (g + kDitherMatrix[py & 7][k] <= 254)
                pattern |= 0x80u >> k;
        writePattern(band_->row(py), r.x, r.w, static_cast<unsigned char>(pattern));
    }
}

void BandCanvas::draw_rgba(int x, int y, const qorhtml::matrix<qorhtml::RGBA>& image)
{
    if (!band_ || image.empty())
        return;
    const int64_t iw = image.width(), ih = image.height();
    Rect r{x, y, int(std::min<int64_t>(iw, INT32_MAX)), int(std::min<int64_t>(ih, INT32_MAX))};
    if (!clips_.empty())
        r = Rect::intersect(r, clips_.back());
    if (r.empty())
        return;
    const int64_t sx = int64_t(r.x) - x, sy = int64_t(r.y) - y;
    // errors in 16.16 fixed point, one row ahead; every read entry is zeroed, so after the swap
    // the next row starts from zeros again
    std::vector<int32_t> current(std::size_t(r.w), 0), next(std::size_t(r.w), 0);
    constexpr int64_t kMid = int64_t(510) << 16, kWhite = int64_t(1020) << 16;
    const qorhtml::RGBA* pixels = image.data();
    for (int row = 0; row < r.h; ++row) {
        const int64_t py = int64_t(r.y) + row;
        unsigned char* bits = py >= 0 && py < band_->height ? band_->row(int(py)) : nullptr;
        const qorhtml::RGBA* src = pixels + (sy + row) * iw + sx;
        for (int j = 0; j < r.w; ++j) {
            const qorhtml::RGBA p = src[j];
            if (p.a <= 128) {
                // transparent: the dot stays, the error gathered for it is dropped
                current[std::size_t(j)] = 0;
                continue;
            }
            const int64_t v = (int64_t(p.r + 2 * p.g + p.b) << 16) + current[std::size_t(j)];
            current[std::size_t(j)] = 0;
            const bool black = v < kMid;
            const int64_t e = black ? v : v - kWhite;
            const int64_t px = int64_t(r.x) + j;
            if (bits && px >= 0 && px < band_->width) {
                const unsigned char bit = static_cast<unsigned char>(0x80u >> (px & 7));
                if (black)
                    bits[px >> 3] |= bit;
                else
                    bits[px >> 3] &= static_cast<unsigned char>(~bit);
            }
            // 7/16 right, 3/16 below left, 5/16 below, 1/16 below right; the rounding rest goes below
            const int64_t a = (7 * e + 8) / 16, b = (3 * e + 8) / 16, c = (e + 8) / 16, d = e - a - b - c;
            if (j > 0)
                next[std::size_t(j - 1)] += int32_t(b);
            next[std::size_t(j)] += int32_t(d);
            if (j + 1 < r.w) {
                current[std::size_t(j + 1)] += int32_t(a);
                next[std::size_t(j + 1)] += int32_t(c);
            }
        }
        current.swap(next);
    }
}

void BandCanvas::draw_rgba_scaled(int64_t x, int64_t y, int64_t w, int64_t h,
                                  const qorhtml::matrix<qorhtml::RGBA>& image)
{
    if (image.empty() || w <= 0 || h <= 0)
        return;
    const Rect view = this->view();
    if (view.empty())
        return;
    // the window of the scaled picture inside the view, in 64 bits
    const int64_t left = std::max<int64_t>(x, view.x), top = std::max<int64_t>(y, view.y);
    const int64_t right = std::min<int64_t>(x + w, int64_t(view.x) + view.w);
    const int64_t bottom = std::min<int64_t>(y + h, int64_t(view.y) + view.h);
    if (right <= left || bottom <= top)
        return;
    if (w == image.width() && h == image.height() && x >= INT32_MIN && y >= INT32_MIN) {
        draw_rgba(int(x), int(y), image);
        return;
    }
    // the diffusion starts at the visible part's corner either way, so drawing the window alone
    // gives the dots of the whole scaled picture
    qorhtml::matrix<qorhtml::RGBA> window(unsigned(right - left), unsigned(bottom - top));
    scale_nearest_window(window, image, w, h, left - x, top - y);
    draw_rgba(int(left), int(top), window);
}

void BandCanvas::draw_text(TextRenderer& renderer, const std::string& text, int x, int y)
{
    if (!band_)
        return;
    const bool ink = is_ink(color_);
    if (clips_.empty()) {
        renderer.draw_text(*band_, text, x, y, ink);
        return;
    }
    const Rect& c = clips_.back();
    if (c.w == 0)
        return;
    renderer.draw_text(*band_, text, x, y, ink, c.x, c.y, c.w, c.h);
}

void BandCanvas::push_paint_mask(const qorhtml::RoundedBox& box, uint32_t top, uint32_t right,
                                 uint32_t bottom, uint32_t left, bool mask)
{
    // left, right, top, bottom: where the parts' segments meet, the later colour stays
    const struct {
        int part;
        uint32_t color;
    } parts[4] = {{3, left}, {1, right}, {0, top}, {2, bottom}};
    // only what the view shows is computed: a band of a tall box, or of a thick border, costs the
    // band's rows, not the box's (the rest would be clipped away anyway)
    const Rect v = view();
    const qorhtml::RoundedBox::Piece piece = box.within(qorhtml::RoundedBox::Rect{v.x, v.y, v.w, v.h});
    for (const auto& p : parts) {
        if ((p.color & 0xFF) == 0)
            continue;
        set_color(p.color);
        for (const qorhtml::RoundedBox::Segment& s : piece.parts[p.part])
            draw_border_segment(this, s.x1, s.y1, s.x2, s.y2);
    }
    if (mask)
        paint_masks_.push_back(std::make_shared<PrtPaintMask>(*this, box.inner_shape(), piece.inner));
    else
        paint_masks_.push_back(nullptr);
}

void BandCanvas::pop_paint_mask()
{
    if (!paint_masks_.empty())
        paint_masks_.pop_back();
}

void draw_border_segment(void* canvas, int x1, int y1, int x2, int y2)
{
    static_cast<BandCanvas*>(canvas)->draw_line(x1, y1, x2, y2);
}

} // namespace qorprt
