// Span rows and regions: set operations, the four-span limit and the scan-converted shapes.
#include "common/geometry/span_region.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using qorhtml::SpanRegion;
using qorhtml::SpanRow;

std::string spans(const SpanRow& row)
{
    std::string out;
    for (int i = 0; i < row.count; ++i)
        out += (i ? " " : "") + std::to_string(row.spans[i].x1) + "-" + std::to_string(row.spans[i].x2);
    return out;
}

SpanRow rowOf(std::initializer_list<SpanRow::Span> list)
{
    SpanRow row;
    for (auto s : list)
        row.add_span(s.x1, s.x2);
    return row;
}

// The region as rows of '#' from x = 0 to width - 1.
std::string picture(const SpanRegion& region, int width)
{
    std::string out;
    for (int y = region.first_y(); y < region.first_y() + region.row_count(); ++y) {
        std::string line(width, '.');
        const SpanRow& row = region.row(y);
        for (int i = 0; i < row.count; ++i)
            for (int x = row.spans[i].x1; x < row.spans[i].x2; ++x)
                if (x >= 0 && x < width)
                    line[x] = '#';
        out += line + "\n";
    }
    return out;
}

TEST(SpanRow, Operations)
{
    struct Case {
        SpanRow row;
        char op; // + - & ^
        SpanRow::Span span;
        const char* want;
    } cases[] = {
        {rowOf({{0, 5}}), '+', {5, 8}, "0-8"}, // touching spans merge
        {rowOf({{0, 5}}), '+', {7, 7}, "0-5"}, // an empty span is dropped
        {rowOf({{0, 2}, {4, 6}, {8, 10}, {12, 14}}), '+', {2, 4}, "0-2 4-6 8-10 12-14"}, // no fifth span
        {rowOf({{0, 10}}), '-', {3, 6}, "0-3 6-10"},         // a cut inside splits
        {rowOf({{0, 10}}), '-', {0, 4}, "4-10"},             // a cut over the start
        {rowOf({{0, 10}}), '-', {6, 20}, "0-6"},             // a cut over the end
        {rowOf({{0, 10}}), '-', {0, 10}, ""},                // the whole span
        {rowOf({{0, 10}, {20, 30}}), '-', {0, 25}, "20-30"}, // only the first overlapping span
        {rowOf({{0, 2}, {4, 6}, {8, 10}, {12, 20}}), '-', {14, 16}, "0-2 4-6 8-10 12-20"}, // no fifth
        {rowOf({{0, 10}, {20, 30}}), '&', {5, 25}, "5-10 20-25"},
        {rowOf({{0, 10}}), '&', {20, 30}, ""},
        {rowOf({{0, 10}}), '^', {5, 15}, "0-5 10-15"},
        {rowOf({{0, 10}}), '^', {0, 10}, ""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SpanRow row = cases[i].row;
        const auto s = cases[i].span;
        switch (cases[i].op) {
        case '+':
            row.add_span(s.x1, s.x2);
            break;
        case '-':
            row.subtract_span(s.x1, s.x2);
            break;
        case '&':
            row.intersect_span(s.x1, s.x2);
            break;
        default:
            row.xor_span(s.x1, s.x2);
            break;
        }
        EXPECT_EQ(cases[i].want, spans(row)) << "case " << i;
        EXPECT_TRUE(row.count >= 0 && row.count <= SpanRow::kMaxSpans) << "case " << i;
    }
}

TEST(SpanRow, RowOperations)
{
    const SpanRow a = rowOf({{0, 10}, {20, 30}});
    const SpanRow b = rowOf({{5, 25}});
    SpanRow r = a;
    r.add_row(b);
    EXPECT_EQ("0-30", spans(r));
    r = a;
    r.subtract_row(b);
    EXPECT_EQ("0-5 20-30", spans(r)); // the cut changes the first span it overlaps only
    r = a;
    r.intersect_row(b);
    EXPECT_EQ("5-10 20-25", spans(r));
    r = b;
    r.xor_row(a);
    EXPECT_EQ("0-5 10-30", spans(r));
    r = a;
    r.add_row(r);
    EXPECT_EQ("0-10 20-30", spans(r));
}

TEST(SpanRegion, Quadrants)
{
    struct Case {
        int rx, ry, code, width;
        const char* want;
    } cases[] = {
        {1, 1, 0, 3, ".#.\n"}, // a radius of 1 is the centre pixel
        {3, 3, 0, 7, "..###..\n.#####.\n.#####.\n.#####.\n..###..\n"},
        {3, 3, 6, 7, "..##...\n.###...\n.###...\n.......\n.......\n"},
        {3, 3, 9, 7, ".......\n.......\n...###.\n...###.\n...##..\n"},
        {3, 2, 0, 7, "..###..\n.#####.\n..###..\n"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SpanRegion region(-(c.ry - 1), 2 * c.ry - 1);
        region.fill_quadrant(SpanRegion::kAdd, c.width / 2, 0, c.rx, c.ry, c.code);
        EXPECT_EQ(c.want, picture(region, c.width)) << "case " << i;
    }
}

TEST(SpanRegion, TrianglesAndQuads)
{
    SpanRegion t(0, 4);
    t.fill_triangle(SpanRegion::kAdd, {0, 0}, {6, 3}, {0, 3});
    EXPECT_EQ("#.......\n###.....\n#####...\n#######.\n", picture(t, 8));

    SpanRegion flat(0, 1);
    flat.fill_triangle(SpanRegion::kAdd, {5, 0}, {1, 0}, {3, 0});
    EXPECT_EQ(".#####..\n", picture(flat, 8)) << "a triangle on one row";

    // P2 on the line P1-P3: only the triangle (P1, P3, P4)
    SpanRegion straight(0, 5), tri(0, 5);
    straight.fill_quad(SpanRegion::kAdd, {0, 0}, {2, 2}, {4, 4}, {0, 4});
    tri.fill_triangle(SpanRegion::kAdd, {0, 0}, {4, 4}, {0, 4});
    EXPECT_EQ(picture(tri, 6), picture(straight, 6));

    // a concave quadrilateral (an arrow head) is split at its reflex vertex: nothing outside it
    SpanRegion arrow(0, 7);
    arrow.fill_quad(SpanRegion::kAdd, {0, 0}, {6, 3}, {0, 6}, {2, 3});
    EXPECT_EQ("#.......\n###.....\n.####...\n..#####.\n..###...\n.##.....\n#.......\n", picture(arrow, 8));
    SpanRegion reversed(0, 7);
    reversed.fill_quad(SpanRegion::kAdd, {2, 3}, {0, 6}, {6, 3}, {0, 0});
    EXPECT_EQ(picture(arrow, 8), picture(reversed, 8)) << "either winding";
}

TEST(SpanRegion, RectsCombineAndClip)
{
    SpanRegion a(2, 3);
    a.fill_rect(SpanRegion::kAdd, 1, 0, 4, 4); // starts above the region
    a.fill_rect(SpanRegion::kAdd, 0, 9, 4, 4); // below it
    a.fill_rect(SpanRegion::kAdd, 0, 2, 4, 0); // no rows
    EXPECT_EQ(".####.\n.####.\n......\n", picture(a, 6));
    SpanRegion b(3, 3);
    b.fill_rect(SpanRegion::kAdd, 2, 3, 2, 3);
    a.combine(SpanRegion::kXor, b);
    EXPECT_EQ(".####.\n.#..#.\n..##..\n", picture(a, 6));
    a.combine(SpanRegion::kIntersect, b); // rows the other region does not cover stay
    EXPECT_EQ(".####.\n......\n..##..\n", picture(a, 6));

    SpanRegion none(0, -5);
    EXPECT_EQ(0, none.row_count());
    none.fill_rect(SpanRegion::kAdd, 0, 0, 5, 5);
    none.fill_quadrant(SpanRegion::kAdd, 0, 0, INT_MAX, INT_MAX, 0);
    none.combine(SpanRegion::kAdd, a);
    EXPECT_EQ(0, none.row(0).count);

    // extreme coordinates saturate instead of overflowing
    SpanRegion wide(0, 1);
    wide.fill_rect(SpanRegion::kAdd, INT_MAX - 1, 0, INT_MAX, 1);
    wide.fill_quadrant(SpanRegion::kAdd, INT_MIN, 0, INT_MAX, INT_MAX, 0);
    wide.fill_triangle(SpanRegion::kAdd, {INT_MIN, INT_MIN}, {INT_MAX, 0}, {INT_MIN, INT_MAX});
    EXPECT_LE(wide.row(0).count, SpanRow::kMaxSpans);
}

TEST(SpanRegion, IntegerSquareRoot)
{
    EXPECT_EQ(0u, qorhtml::span_isqrt(0));
    EXPECT_EQ(3u, qorhtml::span_isqrt(15));
    EXPECT_EQ(4u, qorhtml::span_isqrt(16));
    EXPECT_EQ(65533u, qorhtml::span_isqrt(uint64_t(65533) * 65533));
    EXPECT_EQ(65535u, qorhtml::span_isqrt(UINT64_MAX)); // 16 steps from 2^15 down
}

} // namespace
