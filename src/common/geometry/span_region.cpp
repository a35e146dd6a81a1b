/*
 * Holds pixel shapes as rows of half-open spans and changes them with set operations. The fills
 * turn a shape into spans row by row and hand these to apply, which finds the row, limits the ends
 * and calls the matching SpanRow method; combine instead works on two regions, row against row.
 * The row methods expect sorted, disjoint spans, which normalise restores after edits that may
 * break this. Rows that a shape does not reach stay as they are, even for kIntersect.
 */
#include "common/geometry/span_region.h"

#include <algorithm>

namespace qorhtml {

namespace {

// Span ends are kept well inside int, so that x2 - x1 and x + 1 never overflow.
constexpr int64_t kCoordLimit = int64_t(1) << 30;

int clampCoord(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, -kCoordLimit, kCoordLimit));
}

// Returned by row() for a y outside the region, so that the reference is valid there too.
const SpanRow kEmptyRow;

// Integer division truncating toward zero, with a zero divisor treated by the caller.
int64_t lerp(int64_t x0, int64_t dy, int64_t dx, int64_t span)
{
    return x0 + dy * dx / span;
}

int64_t cross(SpanRegion::Point a, SpanRegion::Point b, SpanRegion::Point c)
{
    // turn at b: edge a->b against edge b->c
    int64_t ux = int64_t(b.x) - a.x, uy = int64_t(b.y) - a.y;
    int64_t vx = int64_t(c.x) - b.x, vy = int64_t(c.y) - b.y;
    return ux * vy - uy * vx;
}

} // namespace

void SpanRow::normalise()
{
    // Sorting by start lets the loop compare each span with the last kept one only; writing in
    // place works because n never passes i. For example [3, 5), [0, 3), [7, 7) ends as [0, 5): the
    // touching pair merges, the empty span goes.
    std::sort(spans, spans + count, [](const Span& a, const Span& b) { return a.x1 < b.x1; });
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Span s = spans[i];
        if (s.x1 >= s.x2)
            continue;
        if (n > 0 && s.x1 <= spans[n - 1].x2)
            spans[n - 1].x2 = std::max(spans[n - 1].x2, s.x2);
        else
            spans[n++] = s;
    }
    count = n;
}

void SpanRow::add_span(int x1, int x2)
{
    if (count >= kMaxSpans)
        return;
    spans[count++] = Span{x1, x2};
    normalise();
}

void SpanRow::subtract_span(int b, int e)
{
    for (int i = 0; i < count; ++i) {
        const int d = spans[i].x1, c = spans[i].x2;
        if (!(b < c && d < e))
            continue;
        // A cut strictly inside leaves two pieces: [0, 10) minus [3, 5) gives [0, 3) and [5, 10).
        // The right piece is stored last, so the row is sorted again. With all four places taken
        // the span stays whole.
        if (d < b && e < c) {
            if (count < kMaxSpans) {
                spans[i].x2 = b;
                spans[count++] = Span{e, c};
                normalise();
            }
        } else if (b <= d) {
            if (e >= c) {
                std::copy(spans + i + 1, spans + count, spans + i);
                --count;
            } else {
                spans[i].x1 = e;
            }
        } else {
            spans[i].x2 = b;
        }
        return;
    }
}

// Spans that miss [b, e) are made empty and then dropped by normalise: [0, 4), [6, 10) cut to [2,
// 8) gives [2, 4), [6, 8).
void SpanRow::intersect_span(int b, int e)
{
    for (int i = 0; i < count; ++i) {
        Span& s = spans[i];
        if (b < s.x2 && s.x1 < e)
            s = Span{std::max(s.x1, b), std::min(s.x2, e)};
        else
            s = Span{0, 0};
    }
    normalise();
}

void SpanRow::xor_span(int x1, int x2)
{
    SpanRow other;
    other.add_span(x1, x2);
    xor_row(other);
}

void SpanRow::add_row(const SpanRow& other)
{
    const SpanRow copy = other; // other may be this row
    for (int i = 0; i < copy.count; ++i)
        add_span(copy.spans[i].x1, copy.spans[i].x2);
}

void SpanRow::subtract_row(const SpanRow& other)
{
    const SpanRow copy = other;
    for (int i = 0; i < copy.count; ++i)
        subtract_span(copy.spans[i].x1, copy.spans[i].x2);
}

// Gathers the overlap with each span of the other row. Each part starts from the untouched row, so
// this row is replaced only at the end.
void SpanRow::intersect_row(const SpanRow& other)
{
    const SpanRow copy = other;
    SpanRow result;
    for (int i = 0; i < copy.count; ++i) {
        SpanRow part = *this;
        part.intersect_span(copy.spans[i].x1, copy.spans[i].x2);
        result.add_row(part);
    }
    *this = result;
}

// Joins what only this row has with what only the other has: [0, 5) and [3, 8) give [0, 3) and [5,
// 8). The second difference needs the old contents, hence the work on copies.
void SpanRow::xor_row(const SpanRow& other)
{
    SpanRow mine = *this;
    mine.subtract_row(other);
    SpanRow theirs = other;
    theirs.subtract_row(*this);
    mine.add_row(theirs);
    *this = mine;
}

// A bit stays set if the square still fits. For n = 10, 4 fails (16), 2 passes (4) and 3 passes
// (9), so the root is 3.
uint32_t span_isqrt(uint64_t n)
{
    uint32_t root = 0;
    for (uint32_t bit = 1u << 15; bit != 0; bit >>= 1) {
        const uint64_t candidate = root | bit;
        if (candidate * candidate <= n)
            root = static_cast<uint32_t>(candidate);
    }
    return root;
}

void SpanRegion::reset(int first_y, int rows)
{
    first_y_ = first_y;
    rows_.assign(static_cast<size_t>(std::max(rows, 0)), SpanRow());
}

const SpanRow& SpanRegion::row(int y) const
{
    const int64_t i = int64_t(y) - first_y_;
    if (i < 0 || i >= static_cast<int64_t>(rows_.size()))
        return kEmptyRow;
    return rows_[static_cast<size_t>(i)];
}

SpanRow* SpanRegion::row_at(int64_t y)
{
    const int64_t i = y - first_y_;
    if (i < 0 || i >= static_cast<int64_t>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<size_t>(i)];
}

void SpanRegion::apply(int op, int64_t y, int64_t x1, int64_t x2)
{
    SpanRow* r = row_at(y);
    if (!r)
        return;
    // The ends arrive as 64-bit values because sums such as x + w can exceed int.
    const int a = clampCoord(x1), b = clampCoord(x2);
    switch (op) {
    case kAdd:
        r->add_span(a, b);
        break;
    case kSubtract:
        r->subtract_span(a, b);
        break;
    case kIntersect:
        r->intersect_span(a, b);
        break;
    case kXor:
        r->xor_span(a, b);
        break;
    default:
        break;
    }
}

void SpanRegion::fill_rect(int op, int x, int y, int w, int h)
{
    if (h < 1)
        return;
    // Clipping the rows first bounds the loop by the region's height, however large h is.
    const int64_t top = std::max<int64_t>(y, first_y_);
    const int64_t end = std::min<int64_t>(int64_t(y) + h, int64_t(first_y_) + row_count());
    for (int64_t row = top; row < end; ++row)
        apply(op, row, x, int64_t(x) + w);
}

void SpanRegion::fill_quadrant(int op, int cx, int cy, int rx, int ry, int quadrant)
{
    if (rx <= 0 || ry <= 0)
        return;
    rx = std::min(rx, kMaxRadius);
    ry = std::min(ry, kMaxRadius);
    // The ellipse is measured in doubled units, with diameters 2r - 1, so radius r reaches r - 1
    // pixels from the centre pixel. For rx = ry = 3, X = Y = 25 and the rows i = 0, 1, 2 give
    // roots 5, 4, 3, halves 2, 2, 1 and widths 5, 5, 3.
    const uint64_t X = uint64_t(2 * rx - 1) * uint64_t(2 * rx - 1);
    const uint64_t Y = uint64_t(2 * ry - 1) * uint64_t(2 * ry - 1);
    int64_t from = (quadrant & kLowerHalf) ? cy : int64_t(cy) - ry + 1;
    int64_t to = (quadrant & kUpperHalf) ? cy : int64_t(cy) + ry - 1;
    from = std::max<int64_t>(from, first_y_);
    to = std::min<int64_t>(to, int64_t(first_y_) + row_count() - 1);
    for (int64_t y = from; y <= to; ++y) {
        const uint64_t i = static_cast<uint64_t>(y > cy ? y - cy : cy - y);
        // |i| <= ry - 1, so 4 i^2 < Y and 4 i^2 X < 2^64
        const uint64_t s = span_isqrt(X - 4 * i * i * X / Y);
        const int64_t half = static_cast<int64_t>(s / 2);
        // The centre column belongs to both halves, as the centre row does to the upper and lower
        // ones. Without a side bit the span runs both ways.
        if (quadrant & kRightHalf)
            apply(op, y, cx, int64_t(cx) + half + 1);
        else if (quadrant & kLeftHalf)
            apply(op, y, int64_t(cx) - half, int64_t(cx) + 1);
        else
            apply(op, y, int64_t(cx) - half, int64_t(cx) + half + 1);
    }
}

void SpanRegion::fill_triangle(int op, Point a, Point b, Point c)
{
    Point p[3] = {a, b, c};
    std::stable_sort(p, p + 3, [](const Point& l, const Point& r) { return l.y < r.y; });
    const int64_t x1 = p[0].x, y1 = p[0].y, x2 = p[1].x, y2 = p[1].y, x3 = p[2].x, y3 = p[2].y;
    // All three points share one row; handled apart because y3 - y1 is a divisor below.
    if (y1 == y3) {
        const int64_t lo = std::min({x1, x2, x3}), hi = std::max({x1, x2, x3});
        apply(op, y1, lo, hi + 1);
        return;
    }
    const int64_t from = std::max<int64_t>(y1, first_y_);
    const int64_t to = std::min<int64_t>(y3, int64_t(first_y_) + row_count() - 1);
    for (int64_t y = from; y <= to; ++y) {
        // A flat bottom edge would make y3 - y2 zero in the division below. A flat top needs no
        // such case, since y < y2 is then false at once.
        if (y == y3 && y2 == y3) {
            apply(op, y, std::min(x2, x3), std::max(x2, x3) + 1);
            continue;
        }
        // xb follows the long edge from top to bottom point, xa the two shorter ones through the
        // middle point. For (0, 0), (4, 2), (0, 4), row 1 has xb = 0, xa = 2 and fills [0, 3); the
        // + 1 includes the end pixel.
        const int64_t xb = lerp(x1, y - y1, x3 - x1, y3 - y1);
        const int64_t xa = y < y2 ? lerp(x1, y - y1, x2 - x1, y2 - y1) : lerp(x2, y - y2, x3 - x2, y3 - y2);
        apply(op, y, std::min(xa, xb), std::max(xa, xb) + 1);
    }
}

void SpanRegion::fill_quad(int op, Point p1, Point p2, Point p3, Point p4)
{
    const Point p[4] = {p1, p2, p3, p4};
    int sign[4];
    int negatives = 0;
    for (int i = 0; i < 4; ++i) {
        const int64_t turn = cross(p[(i + 3) % 4], p[i], p[(i + 1) % 4]);
        if (turn == 0) {
            // a straight vertex adds nothing: the other three make the shape
            fill_triangle(op, p[(i + 1) % 4], p[(i + 2) % 4], p[(i + 3) % 4]);
            return;
        }
        sign[i] = turn > 0 ? 1 : -1;
        negatives += sign[i] < 0;
    }
    // Three or four negative turns mean the points run the other way round, so the signs are
    // flipped to leave a negative one only at an inward corner.
    if (negatives > 2)
        for (int& s : sign)
            s = -s;
    // The diagonal must start at an inward corner to stay inside the shape. For (0, 0), (4, 0),
    // (1, 1), (0, 4) that is index 2, and both triangles share the edge (1, 1)-(0, 0). Without
    // one, index 3 serves.
    int split = 3;
    for (int i = 0; i < 3; ++i)
        if (sign[i] < 0) {
            split = i;
            break;
        }
    const Point q1 = p[split], q2 = p[(split + 1) % 4], q3 = p[(split + 2) % 4], q4 = p[(split + 3) % 4];
    fill_triangle(op, q1, q2, q3);
    fill_triangle(op, q1, q3, q4);
}

void SpanRegion::combine(int op, const SpanRegion& other)
{
    // Only rows present in both regions are visited, so row_at cannot return null here.
    const int64_t from = std::max(first_y_, other.first_y_);
    const int64_t to = std::min(int64_t(first_y_) + row_count(), int64_t(other.first_y_) + other.row_count());
    for (int64_t y = from; y < to; ++y) {
        SpanRow* r = row_at(y);
        const SpanRow& o = other.row(static_cast<int>(y));
        switch (op) {
        case kAdd:
            r->add_row(o);
            break;
        case kSubtract:
            r->subtract_row(o);
            break;
        case kIntersect:
            r->intersect_row(o);
            break;
        case kXor:
            r->xor_row(o);
            break;
        default:
            break;
        }
    }
}

} // namespace qorhtml
