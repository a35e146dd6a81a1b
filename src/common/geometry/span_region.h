#pragma once

#include <cstdint>
#include <vector>

namespace qorhtml {

// One pixel row of a region: up to four half-open spans [x1, x2), sorted, non-empty and not touching.
// A row never holds a fifth span: an add that would need one is dropped, a splitting subtract skipped.
class SpanRow {
public:
    struct Span {
        int x1, x2;
    };
    static constexpr int kMaxSpans = 4;

    void add_span(int x1, int x2);
    // Cuts [x1, x2) out of the first span it overlaps (only that one).
    void subtract_span(int x1, int x2);
    void intersect_span(int x1, int x2);
    void xor_span(int x1, int x2);
    void add_row(const SpanRow& other);
    void subtract_row(const SpanRow& other);
    void intersect_row(const SpanRow& other);
    void xor_row(const SpanRow& other);
    // Sorts, drops empty spans and merges overlapping or touching ones.
    void normalise();

    int count = 0;
    Span spans[kMaxSpans] = {};
};

// Rows of spans from a first y downwards, with set operations and scan-converted shapes. Rows outside
// the region are empty; every operation clips to it.
class SpanRegion {
public:
    // Row operation codes of the fills and of combine.
    enum Op : int { kAdd = 0, kSubtract = 1, kIntersect = 2, kXor = 3 };
    // Quadrant bits of fill_quadrant: right half, left half, upper rows (to the centre), lower rows.
    enum : int { kRightHalf = 1, kLeftHalf = 2, kUpperHalf = 4, kLowerHalf = 8 };
    // Larger radii are taken as this one, which keeps every ellipse product inside 64 bits.
    static constexpr int kMaxRadius = 32767;

    struct Point {
        int x, y;
    };

    SpanRegion() = default;
    SpanRegion(int first_y, int rows) { reset(first_y, rows); }
    // Empty rows first_y .. first_y + rows - 1 (a negative count gives none).
    void reset(int first_y, int rows);

    void fill_rect(int op, int x, int y, int w, int h);
    // A quarter (or half, or whole) ellipse centred on pixel (cx, cy) with radii rx, ry.
    void fill_quadrant(int op, int cx, int cy, int rx, int ry, int quadrant);
    void fill_triangle(int op, Point a, Point b, Point c);
    void fill_quad(int op, Point p1, Point p2, Point p3, Point p4);
    // Applies op row by row with the rows of `other` where both regions have rows.
    void combine(int op, const SpanRegion& other);

    int first_y() const { return first_y_; }
    int row_count() const { return static_cast<int>(rows_.size()); }
    // Row y; an empty row outside the region.
    const SpanRow& row(int y) const;

private:
    SpanRow* row_at(int64_t y);
    void apply(int op, int64_t y, int64_t x1, int64_t x2);

    int first_y_ = 0;
    std::vector<SpanRow> rows_;
};

// Largest value whose square does not exceed n, found bit by bit from 2^15 down (at most 65535).
uint32_t span_isqrt(uint64_t n);

} // namespace qorhtml
