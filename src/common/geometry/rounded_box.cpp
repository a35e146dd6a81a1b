#include "common/geometry/rounded_box.h"

#include "common/geometry/css_box.h"
#include "common/geometry/span_region.h"

#include <algorithm>
#include <cstdint>

namespace qorhtml {

namespace {

// Box positions stay far enough inside int that x + w and every mapped point fit.
constexpr int kMaxPosition = 1 << 29;

int clampTo(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

// One side's parameters in its own frame: along its length, across from the outer edge inwards.
struct Side {
    int L, A;               // box length along and across
    int t;                  // this side's width
    int s, e;               // widths of the start and end neighbours
    int o;                  // the opposite side's width
    int sa, sc;             // start corner radii (along, across)
    int ea, ec;             // end corner radii
    int fsa, fsc, fea, fec; // the far corners beyond the start and the end
};

int ceilDiv(int radius, int width)
{
    return static_cast<int>((int64_t(radius) + width - 1) / width);
}

// The rows a side's pixels take in its own frame: its width, or a corner radius when larger.
int sideRows(const Side& d)
{
    return std::max({d.t, d.sc, d.ec});
}

// The pixels of one border side in its own frame (row 0 the outermost row), rows from .. to - 1 of
// them: every fill below works row by row, so a part of the rows comes out as in the whole.
SpanRegion buildSide(const Side& d, int from, int to)
{
    // inner radii: corner radii less the widths they meet
    int ia = d.sa - d.s, ja = d.ea - d.e, fia = d.fsa - d.s, fja = d.fea - d.e;
    int ic = d.sc - d.t, jc = d.ec - d.t, fic = d.fsc - d.o, fjc = d.fec - d.o;
    const int along = std::max(0, d.L - d.s - d.e);
    const int across = std::max(0, d.A - d.t - d.o);
    clamp_radii(ia, ja, along);
    clamp_radii(fia, fja, along);
    clamp_radii(ic, fic, across);
    clamp_radii(jc, fjc, across);

    SpanRegion region(from, to - from);
    region.fill_rect(SpanRegion::kAdd, 0, 0, d.L, d.t);
    if (d.sa > 1 && d.sc > 1) {
        region.fill_rect(SpanRegion::kSubtract, 0, 0, d.sa, d.sc);
        region.fill_quadrant(SpanRegion::kAdd, d.sa - 1, d.sc - 1, d.sa, d.sc, 6);
        if (ia > 1 && ic > 1)
            region.fill_quadrant(SpanRegion::kSubtract, ia + d.s - 1, ic + d.t - 1, ia, ic, 6);
    }
    if (d.ea > 1 && d.ec > 1) {
        region.fill_rect(SpanRegion::kSubtract, d.L - d.ea, 0, d.ea, d.ec);
        region.fill_quadrant(SpanRegion::kAdd, d.L - d.ea, d.ec - 1, d.ea, d.ec, 5);
        if (ja > 1 && jc > 1)
            region.fill_quadrant(SpanRegion::kSubtract, d.L - d.e - ja, jc + d.t - 1, ja, jc, 5);
    }
    // mitre: the join follows the line from the outer corner through the corner of the two widths
    const int k1 = d.s != 0 ? ceilDiv(d.sa, d.s) : d.sa - 1;
    const int k2 = d.t != 0 ? ceilDiv(d.sc, d.t) : d.sc - 1;
    const int v = std::max(1, std::min(k1, k2));
    const int k3 = d.e != 0 ? ceilDiv(d.ea, d.e) : d.ea - 1;
    const int k4 = d.t != 0 ? ceilDiv(d.ec, d.t) : d.ec - 1;
    const int g = std::max(1, std::min(k3, k4));
    SpanRegion mitre(from, to - from);
    mitre.fill_quad(SpanRegion::kAdd, {0, 0}, {d.s * v, d.t * v}, {d.L - d.e * g - 1, d.t * g}, {d.L - 1, 0});
    region.combine(SpanRegion::kIntersect, mitre);
    return region;
}

} // namespace

void clamp_radii(int& p, int& q, int length)
{
    p = std::max(p, 0);
    q = std::max(q, 0);
    const int64_t L = std::max(length, 0); // a negative length leaves no room at all
    const int64_t sum = int64_t(p) + q;
    if (sum > L && sum != 0) {
        const int64_t excess = sum - L;
        const int64_t fromP = int64_t(p) * excess / sum;
        p = static_cast<int>(p - fromP);
        q = static_cast<int>(q - (excess - fromP));
    }
}

namespace {

// Border widths (top, right, bottom, left) shrunk pairwise to fit a w by h box.
void clampSideWidths(int (&widths)[4], int w, int h)
{
    clamp_radii(widths[1], widths[3], w);
    clamp_radii(widths[0], widths[2], h);
}

// The eight corner radii capped, then shrunk pairwise along each side to fit a w by h box.
void clampCornerRadii(int (&radii)[8], int w, int h)
{
    for (int& r : radii)
        r = std::min(r, SpanRegion::kMaxRadius);
    clamp_radii(radii[0], radii[2], w);
    clamp_radii(radii[6], radii[4], w);
    clamp_radii(radii[1], radii[7], h);
    clamp_radii(radii[3], radii[5], h);
}

} // namespace

RoundedBox::RoundedBox(int x, int y, int w, int h)
    : x_(clampTo(x, -kMaxPosition, kMaxPosition)), y_(clampTo(y, -kMaxPosition, kMaxPosition)),
      w_(clampTo(w, 0, kMaxExtent)), h_(clampTo(h, 0, kMaxExtent))
{
}

void RoundedBox::changed()
{
    for (auto& part : parts_)
        part.clear();
    inner_.clear();
    computed_ = false;
}

void RoundedBox::clamp_widths()
{
    clampSideWidths(widths_, w_, h_);
}

void RoundedBox::clamp_radii_to_box()
{
    clampCornerRadii(radii_, w_, h_);
}

void RoundedBox::set_box(int x, int y, int w, int h)
{
    x = clampTo(x, -kMaxPosition, kMaxPosition);
    y = clampTo(y, -kMaxPosition, kMaxPosition);
    w = clampTo(w, 0, kMaxExtent);
    h = clampTo(h, 0, kMaxExtent);
    if (x == x_ && y == y_ && w == w_ && h == h_)
        return;
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
    changed();
}

void RoundedBox::set_border_widths(int top, int right, int bottom, int left)
{
    if (top == widths_[0] && right == widths_[1] && bottom == widths_[2] && left == widths_[3])
        return;
    widths_[0] = top;
    widths_[1] = right;
    widths_[2] = bottom;
    widths_[3] = left;
    clamp_widths();
    changed();
}

void RoundedBox::set_radii(int tlx, int tly, int trx, int try_, int brx, int bry, int blx, int bly)
{
    const int r[8] = {tlx, tly, trx, try_, brx, bry, blx, bly};
    if (std::equal(r, r + 8, radii_))
        return;
    std::copy(r, r + 8, radii_);
    clamp_radii_to_box();
    changed();
}

void RoundedBox::set_metrics(const BorderMetrics& metrics)
{
    std::copy(metrics.widths, metrics.widths + 4, widths_);
    std::copy(metrics.radii, metrics.radii + 8, radii_);
    clamp_radii_to_box();
    changed();
}

std::vector<RoundedBox::Rect> RoundedBox::inner_rects() const
{
    if (!computed_)
        compute();
    return inner_;
}

const std::vector<RoundedBox::Segment>& RoundedBox::segments(int part) const
{
    if (!computed_)
        compute();
    return parts_[part & 3];
}

void RoundedBox::for_each_rect(int part, SegmentFunction fn, void* context) const
{
    if (part < 0 || part > 3 || !fn)
        return;
    for (const Segment& s : segments(part))
        fn(context, s.x1, s.y1, s.x2, s.y2);
}

void RoundedBox::compute() const
{
    compute_into(nullptr, parts_, inner_);
    computed_ = true;
}

namespace {

// The clamped widths and radii of a box and the corners of its inner area, shared by the geometry
// and the brief of its inner area.
struct InnerLayout {
    struct Corner {
        int rx, ry, x, y, cx, cy, code;
        // a curve, not a square corner
        bool rounds() const { return rx > 1 && ry > 1; }
        // whether the curve leaves out any pixel of its rectangle: the quadrant is narrowest in
        // the row farthest from its centre, where it covers half + 1 of the rx columns
        bool cuts() const
        {
            if (!rounds())
                return false;
            const uint64_t X = uint64_t(2 * rx - 1) * uint64_t(2 * rx - 1);
            const uint64_t Y = uint64_t(2 * ry - 1) * uint64_t(2 * ry - 1);
            const uint64_t i = uint64_t(ry - 1);
            const uint64_t half = span_isqrt(X - 4 * i * i * X / Y) / 2;
            return half + 1 < uint64_t(rx);
        }
    };

    int bw[4]; // widths: top, right, bottom, left
    int r[8];  // radii in the order of set_radii
    int ix, iy, iw, ih;
    Corner corners[4];
    // rows of the inner area beside the top corners, and beside the bottom ones; all rows are top
    // rows when the two would meet
    int top_rows, bottom_rows;

    InnerLayout(int x, int y, int w, int h, const int (&widths)[4], const int (&radii)[8])
    {
        // Working copies kept inside the current box: set_box and set_metrics store values without
        // clamping them against it, and a width or radius beyond the box would leave negative lengths.
        std::copy(widths, widths + 4, bw);
        clampSideWidths(bw, w, h);
        std::copy(radii, radii + 8, r);
        clampCornerRadii(r, w, h);
        const int top = bw[0], right = bw[1], bottom = bw[2], left = bw[3];
        iw = std::max(0, w - left - right);
        ih = std::max(0, h - top - bottom);
        ix = x + left;
        iy = y + top;
        int ir[8] = {r[0] - left,  r[1] - top,    r[2] - right, r[3] - top,
                     r[4] - right, r[5] - bottom, r[6] - left,  r[7] - bottom};
        clamp_radii(ir[0], ir[2], iw);
        clamp_radii(ir[6], ir[4], iw);
        clamp_radii(ir[1], ir[7], ih);
        clamp_radii(ir[3], ir[5], ih);
        corners[0] = {ir[0], ir[1], ix, iy, ix + ir[0] - 1, iy + ir[1] - 1, 6};
        corners[1] = {ir[2], ir[3], ix + iw - ir[2], iy, ix + iw - ir[2], iy + ir[3] - 1, 5};
        corners[2] = {ir[4], ir[5], ix + iw - ir[4], iy + ih - ir[5], ix + iw - ir[4], iy + ih - ir[5], 9};
        corners[3] = {ir[6], ir[7], ix, iy + ih - ir[7], ix + ir[6] - 1, iy + ih - ir[7], 10};
        top_rows = std::max(corners[0].rounds() ? corners[0].ry : 0, corners[1].rounds() ? corners[1].ry : 0);
        bottom_rows =
            std::max(corners[2].rounds() ? corners[2].ry : 0, corners[3].rounds() ? corners[3].ry : 0);
        if (top_rows + bottom_rows >= ih) {
            top_rows = ih;
            bottom_rows = 0;
        }
    }

    // the top and the bottom corners share rows
    bool corners_meet() const
    {
        return bottom_rows == 0 && top_rows == ih && (corners[2].rounds() || corners[3].rounds()) &&
               (corners[0].rounds() || corners[1].rounds());
    }
};

// Rows first .. end - 1 of [lo, hi), as a first row and a count.
std::pair<int, int> rowsWithin(int64_t lo, int64_t hi, int64_t first, int64_t end)
{
    const int64_t from = std::max(lo, first), to = std::min(hi, end);
    return {int(from), int(std::max<int64_t>(0, to - from))};
}

} // namespace

void RoundedBox::compute_into(const Rect* window, std::vector<Segment> (&parts)[4],
                              std::vector<Rect>& inner) const
{
    for (auto& part : parts)
        part.clear();
    inner.clear();
    const InnerLayout layout(x_, y_, w_, h_, widths_, radii_);
    const int* bw = layout.bw;
    const int* r = layout.r;
    const int top = bw[0], right = bw[1], bottom = bw[2], left = bw[3];

    const Side sides[4] = {
        {w_, h_, top, left, right, bottom, r[0], r[1], r[2], r[3], r[6], r[7], r[4], r[5]},
        {h_, w_, right, bottom, top, left, r[5], r[4], r[3], r[2], r[7], r[6], r[1], r[0]},
        {w_, h_, bottom, left, right, top, r[6], r[7], r[4], r[5], r[0], r[1], r[2], r[3]},
        {h_, w_, left, top, bottom, right, r[1], r[0], r[7], r[6], r[3], r[2], r[5], r[4]},
    };
    for (int part = 0; part < 4; ++part) {
        const int rows = sideRows(sides[part]);
        int from = 0, to = rows;
        if (window) {
            // a row of a part is a band row (top, bottom) or a band column (right, left)
            const int64_t wx = window->x, wy = window->y, ww = window->w, wh = window->h;
            int64_t first = 0, end = 0;
            switch (part) {
            case 0:
                first = wy - y_, end = wy + wh - y_;
                break;
            case 1:
                first = int64_t(x_) + w_ - wx - ww, end = int64_t(x_) + w_ - wx;
                break;
            case 2:
                first = int64_t(y_) + h_ - wy - wh, end = int64_t(y_) + h_ - wy;
                break;
            default:
                first = wx - x_, end = wx + ww - x_;
                break;
            }
            const auto span = rowsWithin(0, rows, first, end);
            from = span.first;
            to = span.first + span.second;
        }
        const SpanRegion region = buildSide(sides[part], from, to);
        auto map = [this, part](int a, int row) -> std::pair<int, int> {
            switch (part) {
            case 0:
                return {x_ + a, y_ + row};
            case 1:
                return {x_ + w_ - 1 - row, y_ + h_ - 1 - a};
            case 2:
                return {x_ + a, y_ + h_ - 1 - row};
            default:
                return {x_ + row, y_ + a};
            }
        };
        for (int row = from; row < to; ++row) {
            const SpanRow& spans = region.row(row);
            for (int i = 0; i < spans.count; ++i) {
                const auto a = map(spans.spans[i].x1, row);
                const auto b = map(spans.spans[i].x2 - 1, row);
                parts[part].push_back(Segment{a.first, a.second, b.first, b.second});
            }
        }
    }

    // the inner area: the rectangle inside the borders less the outside of its rounded corners,
    // rows first .. end - 1 of it (the window's)
    const int ix = layout.ix, iy = layout.iy, iw = layout.iw, ih = layout.ih;
    int first = 0, end = ih;
    if (window) {
        const auto span = rowsWithin(0, ih, int64_t(window->y) - iy, int64_t(window->y) + window->h - iy);
        first = span.first;
        end = span.first + span.second;
    }
    // Only the rows beside the corners differ from the full inner width: they get spans of their
    // own, the rows between them are one span, so the work grows with the radii, not the height
    // (a printer draws a receipt's tall boxes once per band).
    const int top_rows = layout.top_rows, bottom_rows = layout.bottom_rows;
    const auto topRows = rowsWithin(0, top_rows, first, end);
    const auto bottomRows = rowsWithin(ih - bottom_rows, ih, first, end);
    SpanRegion top_band(iy + topRows.first, topRows.second);
    SpanRegion bottom_band(iy + bottomRows.first, bottomRows.second);
    SpanRegion middle_row(0, 1);
    top_band.fill_rect(SpanRegion::kAdd, ix, iy, iw, top_rows);
    bottom_band.fill_rect(SpanRegion::kAdd, ix, iy + ih - bottom_rows, iw, bottom_rows);
    middle_row.fill_rect(SpanRegion::kAdd, ix, 0, iw, 1);
    for (const InnerLayout::Corner& c : layout.corners) {
        if (!c.rounds())
            continue;
        const auto rows = rowsWithin(c.y, int64_t(c.y) + c.ry, int64_t(iy) + first, int64_t(iy) + end);
        SpanRegion outside(rows.first, rows.second);
        outside.fill_rect(SpanRegion::kAdd, c.x, c.y, c.rx, c.ry);
        outside.fill_quadrant(SpanRegion::kSubtract, c.cx, c.cy, c.rx, c.ry, c.code);
        top_band.combine(SpanRegion::kSubtract, outside);
        bottom_band.combine(SpanRegion::kSubtract, outside);
    }
    const int middle_end = ih - bottom_rows; // rows top_rows .. middle_end - 1 are the middle
    const SpanRow& middle = middle_row.row(0);
    auto rowAt = [&](int i) -> const SpanRow& {
        if (i < top_rows)
            return top_band.row(iy + i);
        return i < middle_end ? middle : bottom_band.row(iy + i);
    };
    auto same = [](const SpanRow& a, const SpanRow& b) {
        return b.count == 1 && b.spans[0].x1 == a.spans[0].x1 && b.spans[0].x2 == a.spans[0].x2;
    };
    // the row after i, the middle rows passed at once
    auto next = [&](int i) { return i >= top_rows && i < middle_end ? std::min(middle_end, end) : i + 1; };
    // runs of equal single-span rows become one rectangle
    for (int i = first; i < end;) {
        const SpanRow& row = rowAt(i);
        if (row.count != 1) {
            i = next(i);
            continue;
        }
        int j = next(i);
        while (j < end && same(row, rowAt(j)))
            j = next(j);
        inner.push_back(Rect{row.spans[0].x1, iy + i, row.spans[0].x2 - row.spans[0].x1, j - i});
        i = j;
    }
}

RoundedBox::Piece RoundedBox::within(const Rect& window) const
{
    Piece piece;
    if (window.w > 0 && window.h > 0)
        compute_into(&window, piece.parts, piece.inner);
    return piece;
}

RoundedBox::InnerShape RoundedBox::inner_shape() const
{
    const InnerLayout layout(x_, y_, w_, h_, widths_, radii_);
    if (layout.iw == 0 || layout.ih == 0)
        return InnerShape{Rect{0, 0, 0, 0}, 0};
    if (layout.corners_meet())
        return shape_of(inner_rects()); // a box no taller than its corners: its few rows are counted
    // Otherwise each row is cut by at most the two corners of its end, which keep the columns
    // of their centres apart: every row holds one span. A corner leaves its centre row whole on
    // its side, so the spans reach every edge of the inner rectangle; and a row that a corner
    // cuts differs from that centre row, so a cut makes two rectangles or more.
    bool cut = false;
    for (const InnerLayout::Corner& c : layout.corners)
        cut = cut || c.cuts();
    return InnerShape{Rect{layout.ix, layout.iy, layout.iw, layout.ih}, cut ? 2 : 1};
}

RoundedBox::InnerShape RoundedBox::shape_of(const std::vector<Rect>& rects)
{
    if (rects.empty())
        return InnerShape{Rect{0, 0, 0, 0}, 0};
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const Rect& rect : rects) {
        x0 = std::min<int64_t>(x0, rect.x);
        y0 = std::min<int64_t>(y0, rect.y);
        x1 = std::max<int64_t>(x1, int64_t(rect.x) + rect.w);
        y1 = std::max<int64_t>(y1, int64_t(rect.y) + rect.h);
    }
    const auto size = [](int64_t v) { return int(std::min<int64_t>(v, INT32_MAX)); };
    return InnerShape{Rect{int(x0), int(y0), size(x1 - x0), size(y1 - y0)}, rects.size() > 1 ? 2 : 1};
}

} // namespace qorhtml
