// Rounded boxes drawn into ASCII grids: T R B L are the border parts, o the inner area, . nothing;
// a pixel claimed twice shows as *.
#include "common/geometry/css_box.h"
#include "common/geometry/rounded_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>

#include <string>
#include <vector>

namespace {

using qorhtml::RoundedBox;

// A canvas laid over the box: mark takes the box's own coordinates and subtracts the origin, so a
// box at (10, 20) still draws from the first row and column.
struct Grid {
    int x0, y0, w, h;
    std::vector<std::string> rows;
    Grid(int x0, int y0, int w, int h) : x0(x0), y0(y0), w(w), h(h), rows(h, std::string(w, '.')) {}
    void mark(int x, int y, char c)
    {
        // A failed ASSERT returns from mark only, before a write outside the rows, and the drawing
        // goes on. It needs a function returning void, which is why mark gives no result.
        ASSERT_TRUE(x >= x0 && x < x0 + w && y >= y0 && y < y0 + h)
            << "pixel " << x << "," << y << " outside";
        char& cell = rows[y - y0][x - x0];
        // Once a cell is claimed, each further claim makes or keeps it "*", so three claims look
        // like two.
        cell = cell == '.' ? c : '*';
    }
    std::string text() const
    {
        std::string out;
        for (const auto& r : rows)
            out += r + "\n";
        return out;
    }
};

std::string draw(const RoundedBox& box)
{
    Grid grid(box.x(), box.y(), box.w(), box.h());
    static const char kParts[] = "TRBL";
    for (int part = 0; part < 4; ++part)
        for (const RoundedBox::Segment& s : box.segments(part)) {
            // The walk below stops only on the exact end point, which a straight segment is sure
            // to reach.
            EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2) << "part " << part << " segment not straight";
            // The sign of each difference gives the step, so a segment may run in either
            // direction. For a single pixel both steps are 0 and the walk ends after its first
            // mark.
            const int dx = s.x2 > s.x1   ? 1
                           : s.x2 < s.x1 ? -1
                                         : 0,
                      dy = s.y2 > s.y1   ? 1
                           : s.y2 < s.y1 ? -1
                                         : 0;
            // Marks before it tests, because the end point belongs to the segment: from 2 to 5 is
            // four pixels.
            for (int x = s.x1, y = s.y1;; x += dx, y += dy) {
                grid.mark(x, y, kParts[part]);
                if (x == s.x2 && y == s.y2)
                    break;
            }
        }
    // Rectangles, unlike segments, are given by size, so their right and bottom edges are
    // exclusive.
    for (const RoundedBox::Rect& r : box.inner_rects())
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                grid.mark(x, y, 'o');
    return grid.text();
}

// Widths are listed top, right, bottom, left, and radii as horizontal and vertical pairs clockwise
// from the top left corner. In "uneven radii" the pair 6, 3 curves the top left corner, while the
// pair 0, 0 leaves the bottom right one square, with a "*" where the two borders meet.
TEST(RoundedBox, DrawsItsCases)
{
    struct Case {
        const char* what;
        int x, y, w, h;
        int widths[4];
        int radii[8];
        const char* want;
    } cases[] = {
        {"square box, even borders",
         0,
         0,
         6,
         5,
         {1, 1, 1, 1},
         {0, 0, 0, 0, 0, 0, 0, 0},
         "*TTTT*\n"
         "LooooR\n"
         "LooooR\n"
         "LooooR\n"
         "*BBBB*\n"},
        {"uneven borders",
         0,
         0,
         8,
         6,
         {1, 3, 2, 0},
         {0, 0, 0, 0, 0, 0, 0, 0},
         "TTTTT***\n"
         "oooooRRR\n"
         "oooooRRR\n"
         "oooooRRR\n"
         "BBBBB**R\n"
         "BBBBBB**\n"},
        {"round corners",
         10,
         20,
         12,
         8,
         {1, 1, 1, 1},
         {4, 4, 4, 4, 4, 4, 4, 4},
         "..TTTTTTTT..\n"
         ".*oooooooo*.\n"
         "LooooooooooR\n"
         "LooooooooooR\n"
         "LooooooooooR\n"
         "LooooooooooR\n"
         ".*oooooooo*.\n"
         "..BBBBBBBB..\n"},
        {"uneven radii",
         0,
         0,
         14,
         9,
         {1, 1, 1, 1},
         {6, 3, 2, 2, 0, 0, 5, 5},
         "..TTTTTTTTTTT*\n"
         "L*oooooooooo*R\n"
         "LooooooooooooR\n"
         "LooooooooooooR\n"
         "LooooooooooooR\n"
         "LooooooooooooR\n"
         "LLoooooooooooR\n"
         ".*BooooooooooR\n"
         "..BBBBBBBBBBB*\n"},
        {"rounded with uneven borders",
         0,
         0,
         14,
         10,
         {3, 1, 2, 2},
         {5, 5, 5, 5, 5, 5, 5, 5},
         "..TTTTTTTTTT..\n"
         ".***TTTTTTTTT.\n"
         "L****TTTTTTTT*\n"
         "LLTooooooooo*R\n"
         "LLoooooooooooR\n"
         "LLoooooooooooR\n"
         "LLoooooooooooR\n"
         "LL*ooooooooo*R\n"
         ".*BBBBBBBBBB*.\n"
         "..BBBBBBBBBB..\n"},
        {"large radii are shared out",
         0,
         0,
         10,
         6,
         {1, 1, 1, 1},
         {100, 100, 100, 100, 100, 100, 100, 100},
         "..TTTTTT..\n"
         "L*oooooo*R\n"
         "LooooooooR\n"
         "LooooooooR\n"
         "L*oooooo*R\n"
         "..BBBBBB..\n"},
        {"no borders, round inner area",
         0,
         0,
         8,
         6,
         {0, 0, 0, 0},
         {3, 3, 3, 3, 3, 3, 3, 3},
         ".oooooo.\n"
         "oooooooo\n"
         "oooooooo\n"
         "oooooooo\n"
         "oooooooo\n"
         ".oooooo.\n"},
        {"tiny box", 0, 0, 2, 1, {1, 1, 1, 1}, {5, 5, 5, 5, 5, 5, 5, 5}, "**\n"},
        {"empty box", 0, 0, 0, 0, {4, 4, 4, 4}, {9, 9, 9, 9, 9, 9, 9, 9}, ""},
        {"radius below the width",
         0,
         0,
         8,
         6,
         {3, 3, 3, 3},
         {2, 2, 2, 2, 2, 2, 2, 2},
         "**TTTTT*\n"
         "L**TTT*R\n"
         "LL*TT*RR\n"
         "LL*BB*RR\n"
         "L*BBB**R\n"
         "*BBBBB**\n"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        RoundedBox box(c.x, c.y, c.w, c.h);
        box.set_border_widths(c.widths[0], c.widths[1], c.widths[2], c.widths[3]);
        const int* r = c.radii;
        box.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        std::string got = draw(box);
        EXPECT_EQ(std::string(c.want), got) << "case " << i << ": " << c.what;
    }
}

TEST(RoundedBox, ZoomedMetricsOfACssBox)
{
    // 2px solid borders and 4px radii at zoom 1.5: 3-pixel borders, 6-pixel radii
    qorhtml::CSSBox css;
    for (int side = 0; side < 4; ++side) {
        css.border_widths[side].parse("2px", 1);
        // The style of the normal state is needed: without it the metrics would give a border
        // width of 0 in spite of the declared 2 pixels.
        css.border_styles[0][side] = qorhtml::CSSBox::kSolid;
        css.radius_h[side].parse("4px", 1);
        css.radius_v[side].parse("4px", 1);
    }
    const qorhtml::BorderMetrics metrics(css, 1.5f);
    RoundedBox box(0, 0, 14, 10);
    box.set_metrics(metrics);
    EXPECT_EQ(3, box.border_width(0));
    EXPECT_EQ(6, box.radius(0));
    EXPECT_EQ("...TTTTTTTT...\n"
              ".***TTTTTTTT*.\n"
              ".L****TTTTT*R.\n"
              "LLLTooooooTRRR\n"
              "LLLooooooooRRR\n"
              "LLLooooooooRRR\n"
              "LLLBooooooBRRR\n"
              ".L*BBBBB****R.\n"
              ".*BBBBBBBB***.\n"
              "...BBBBBBBB...\n",
              draw(box));
}

// Radii that do not fit are scaled in proportion: 30 and 10 on a length of 20 become 15 and 5.
// Negative radii and lengths count as 0. With INT_MAX and 1 on INT_MAX the second share, just
// under 1, drops to 0 and the first takes the rest, so the two still fill the length exactly.
TEST(RoundedBox, ClampRadii)
{
    struct Case {
        int p, q, length, wantP, wantQ;
    } cases[] = {
        {30, 10, 20, 15, 5},
        {-3, 5, 10, 0, 5},
        {4, 4, 10, 4, 4},
        {0, 0, 0, 0, 0},
        {5, 5, -7, 0, 0},
        {INT_MAX, INT_MAX, 100, 50, 50},
        {INT_MAX, 1, INT_MAX, INT_MAX, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // clamp_radii changes its arguments in place, so it gets copies.
        int p = cases[i].p, q = cases[i].q;
        qorhtml::clamp_radii(p, q, cases[i].length);
        EXPECT_EQ(cases[i].wantP, p) << "case " << i;
        EXPECT_EQ(cases[i].wantQ, q) << "case " << i;
    }
}

// Extreme sizes, widths and radii stay inside the box, without overflow and with bounded work.
TEST(RoundedBox, ExtremeValuesStayInsideTheBox)
{
    struct Case {
        int x, y, w, h, width, radius;
    } cases[] = {
        {0, 0, 3, 3, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, 50, 50, 2, 10}, {INT_MIN, INT_MIN, 50, 50, 2, 10},
        {0, 0, -5, -5, 2, 3},           {0, 0, 1, 1, 1, INT_MAX},          {0, 0, 40, 4000, 1, INT_MAX},
        {0, 0, 200000, 30, 3, 100000},  {-10, -10, 7, 70, -4, -9},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        RoundedBox box(c.x, c.y, c.w, c.h);
        box.set_border_widths(c.width, c.width, c.width, c.width);
        box.set_radii(c.radius, c.radius, c.radius, c.radius, c.radius, c.radius, c.radius, c.radius);
        // The limits are read back from the box, since a size of -5 has to come out as 0 or more.
        // They are kept in 64 bits because an origin near INT_MAX plus a width would overflow an
        // int.
        const int64_t x0 = box.x(), y0 = box.y(), x1 = x0 + box.w(), y1 = y0 + box.h();
        EXPECT_GE(box.w(), 0) << "case " << i;
        EXPECT_GE(box.h(), 0) << "case " << i;
        for (int part = 0; part < 4; ++part)
            for (const RoundedBox::Segment& s : box.segments(part)) {
                // Both ends are tested because a segment can run in either direction. They are
                // inclusive, hence strictly below x1 and y1, whereas the exclusive edges of the
                // rectangles further down may reach them.
                const bool inside = s.x1 >= x0 && s.x2 >= x0 && s.x1 < x1 && s.x2 < x1 && s.y1 >= y0 &&
                                    s.y2 >= y0 && s.y1 < y1 && s.y2 < y1;
                ASSERT_TRUE(inside) << "case " << i << " part " << part;
            }
        for (const RoundedBox::Rect& r : box.inner_rects()) {
            // An area of no size must be left out of the list, not listed as an empty rectangle.
            EXPECT_GT(r.w, 0) << "case " << i;
            EXPECT_GT(r.h, 0) << "case " << i;
            EXPECT_TRUE(r.x >= x0 && r.x + int64_t(r.w) <= x1 && r.y >= y0 && r.y + int64_t(r.h) <= y1)
                << "case " << i;
        }
    }
}

// set_box and set_metrics store widths without clamping them; the geometry still keeps to the box.
TEST(RoundedBox, ShrunkBoxKeepsItsGeometryInside)
{
    // The box shrinks after its widths and radii are set: two borders of 8 no longer fit in 4 by
    // 3. The stored width still reads 8 and only the drawing is cut to the box.
    RoundedBox box(0, 0, 20, 20);
    box.set_border_widths(8, 8, 8, 8);
    box.set_radii(9, 9, 9, 9, 9, 9, 9, 9);
    box.set_box(0, 0, 4, 3);
    EXPECT_EQ(8, box.border_width(0));
    EXPECT_EQ("**T*\n***R\n****\n", draw(box));

    // The default box has a raw border width of 3 but no style, so the metrics are 0 and the inner
    // area fills the whole 2 by 2 box.
    qorhtml::CSSBox css;
    const qorhtml::BorderMetrics metrics(css, 1.0f);
    RoundedBox other(0, 0, 2, 2);
    other.set_metrics(metrics); // unset widths with no style draw nothing
    EXPECT_EQ("oo\noo\n", draw(other));
}

// The geometry is computed on the first read and kept until a setter brings a different value, so
// computed() is false after a change and true after a read.
TEST(RoundedBox, ComputesOnlyAfterAChange)
{
    RoundedBox box(0, 0, 10, 10);
    box.set_border_widths(1, 1, 1, 1);
    EXPECT_FALSE(box.computed());
    const auto rects = box.inner_rects();
    ASSERT_EQ(1u, rects.size());
    EXPECT_EQ(8, rects[0].w);
    EXPECT_TRUE(box.computed());
    box.set_border_widths(1, 1, 1, 1);
    box.set_radii(0, 0, 0, 0, 0, 0, 0, 0);
    box.set_box(0, 0, 10, 10);
    EXPECT_TRUE(box.computed()) << "same values keep the lists";
    box.set_radii(3, 3, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(box.computed());
    int segments = 0;
    // The callback captures nothing and gets the counter through the pointer passed last. This is
    // also the first read since the radii changed, so the call must compute the lists itself.
    box.for_each_rect(
        0, [](void* n, int, int, int, int) { ++*static_cast<int*>(n); }, &segments);
    EXPECT_GT(segments, 0);
    EXPECT_TRUE(box.computed());
}

// Random boxes (a fixed seed): every border pixel and inner rectangle lies inside the box, and the inner
// rectangles never overlap. (A border pixel may lie in the inner area: an outer curve one pixel deeper
// than its border leaves an inner radius of 1, which is a square corner.)
TEST(RoundedBox, RandomBoxesKeepTheirPartsApart)
{
    // The generator's numbers are fixed by the standard, but the distribution's results and the
    // order in which arguments are evaluated are not, so a box number in a message names the same
    // box only for one compiler and library.
    std::mt19937 random(11);
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 2000; ++i) {
        const int w = pick(0, 40), h = pick(0, 40);
        RoundedBox box(pick(-5, 5), pick(-5, 5), w, h);
        box.set_border_widths(pick(-2, 12), pick(-2, 12), pick(-2, 12), pick(-2, 12));
        int r[8];
        for (int& v : r)
            v = pick(-2, 30);
        box.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        std::vector<std::string> grid(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
        for (int part = 0; part < 4; ++part)
            for (const RoundedBox::Segment& s : box.segments(part)) {
                // Puts the ends in ascending order, as a segment can run backwards, and makes them
                // relative to the box, whose origin can be negative.
                const int x1 = std::min(s.x1, s.x2) - box.x(), x2 = std::max(s.x1, s.x2) - box.x();
                const int y1 = std::min(s.y1, s.y2) - box.y(), y2 = std::max(s.y1, s.y2) - box.y();
                ASSERT_TRUE(x1 >= 0 && x2 < w && y1 >= 0 && y2 < h) << "box " << i << " part " << part;
                for (int y = y1; y <= y2; ++y)
                    for (int x = x1; x <= x2; ++x)
                        grid[y][x] = 'B';
            }
        // The inner area is painted after the borders: a later "B" would wipe out an "o" and hide
        // an overlap. Only an earlier "o" is an error here; painting over a "B" is allowed.
        for (const RoundedBox::Rect& rect : box.inner_rects()) {
            const int x1 = rect.x - box.x(), y1 = rect.y - box.y();
            ASSERT_TRUE(x1 >= 0 && y1 >= 0 && x1 + rect.w <= w && y1 + rect.h <= h) << "box " << i;
            for (int y = y1; y < y1 + rect.h; ++y)
                for (int x = x1; x < x1 + rect.w; ++x) {
                    ASSERT_NE('o', grid[y][x]) << "box " << i << " pixel " << x << "," << y;
                    grid[y][x] = 'o';
                }
        }
    }
}

// The rows beside the corners are the only ones that differ: a taller box gives the same inner
// rectangles with the middle stretched, and a box of a million rows no more of them.
TEST(RoundedBox, TallerBoxesStretchOnlyTheMiddle)
{
    // the inner rectangles as the spans of each row, from the box's top
    auto rows = [](const RoundedBox& box) {
        // The spans of a row stay in the order the rectangles are listed, so the comparison below
        // also requires both boxes to list them alike.
        std::vector<std::vector<std::pair<int, int>>> out(static_cast<size_t>(box.h()));
        for (const RoundedBox::Rect& r : box.inner_rects())
            for (int y = r.y; y < r.y + r.h; ++y)
                out[static_cast<size_t>(y - box.y())].emplace_back(r.x, r.w);
        return out;
    };
    std::mt19937 random(5);
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 500; ++i) {
        // A height of at least 90 leaves 45 rows or more on either side of the middle, so the
        // middle row is clear of radii up to 30 and borders up to 12.
        const int x = pick(-5, 5), y = pick(-5, 5), w = pick(0, 60), h = pick(90, 200);
        int widths[4], r[8];
        for (int& v : widths)
            v = pick(0, 12);
        for (int& v : r)
            v = pick(0, 30);
        auto make = [&](int height) {
            RoundedBox box(x, y, w, height);
            box.set_border_widths(widths[0], widths[1], widths[2], widths[3]);
            box.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
            return box;
        };
        const auto a = rows(make(h));
        const auto b = rows(make(h + 50));
        const int half = h / 2;
        for (int row = 0; row < h + 50; ++row) {
            // Maps a row of the taller box to its counterpart. For h = 100, rows 0 to 49 stand for
            // themselves, rows 50 to 99 all match row 50, and row 120 matches row 70.
            const int from = row < half ? row : row < half + 50 ? half : row - 50;
            ASSERT_EQ(b[size_t(row)], a[size_t(from)]) << "box " << i << " row " << row;
        }
    }
    RoundedBox tall(0, 0, 384, RoundedBox::kMaxExtent);
    tall.set_border_widths(2, 2, 2, 2);
    tall.set_radii(20, 20, 20, 20, 20, 20, 20, 20);
    // Inside the 2-pixel border a corner curve has 20 - 2 = 18 rows left. One rectangle for each
    // of these at top and bottom and one for the middle make 37 at most.
    EXPECT_LT(tall.inner_rects().size(), 40u);
    int covered = 0;
    for (const RoundedBox::Rect& r : tall.inner_rects())
        covered += r.h;
    // The 4 rows not covered are the top and bottom borders; with one rectangle to a row, the
    // heights add up to all the others.
    EXPECT_EQ(covered, RoundedBox::kMaxExtent - 4);
}

// A box of random size, widths and radii (a fixed seed): radii up to three times the box, so that
// corners meet across rows and columns.
RoundedBox randomBox(std::mt19937& random)
{
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int w = pick(0, 60), h = pick(0, 60);
    RoundedBox box(pick(-8, 8), pick(-8, 8), w, h);
    box.set_border_widths(pick(-2, 25), pick(-2, 25), pick(-2, 25), pick(-2, 25));
    int r[8];
    // About one radius in four is 0, so square corners turn up beside round ones. The others reach
    // 182 for a side of 60, far past what fits.
    for (int& v : r)
        v = pick(0, 3) == 0 ? 0 : pick(-2, 3 * std::max(w, h) + 2);
    box.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
    return box;
}

// A window gives the segments of the rows (top, bottom) and columns (right, left) inside it, whole
// and in order, and the inner rectangles cut to its rows: the whole geometry less what a clip to
// the window would draw nothing of.
TEST(RoundedBox, AWindowGivesTheWholeGeometryCutToIt)
{
    std::mt19937 random(23);
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int i = 0; i < 3000; ++i) {
        const RoundedBox box = randomBox(random);
        const RoundedBox::Rect window{pick(-20, 60), pick(-20, 60), pick(0, 50), pick(0, 50)};
        const int64_t wx1 = int64_t(window.x) + window.w, wy1 = int64_t(window.y) + window.h;
        // Asked for before segments and inner_rects are called on this box, so the piece cannot
        // lean on lists they have filled.
        const RoundedBox::Piece piece = box.within(window);
        for (int part = 0; part < 4; ++part) {
            std::vector<RoundedBox::Segment> want;
            for (const RoundedBox::Segment& s : box.segments(part)) {
                // a part's segment lies on one row (top, bottom) or one column (right, left)
                const bool across = part == 0 || part == 2;
                const int at = across ? s.y1 : s.x1;
                const bool inside = across ? at >= window.y && at < wy1 : at >= window.x && at < wx1;
                // The size test covers the direction the position test ignores: a window of no
                // width still contains rows, yet must give no top or bottom segments. A segment
                // inside by row is kept at full length even where its columns lie beside the
                // window.
                if (inside && window.w > 0 && window.h > 0)
                    want.push_back(s);
            }
            ASSERT_EQ(piece.parts[part].size(), want.size()) << "box " << i << " part " << part;
            for (size_t k = 0; k < want.size(); ++k) {
                const RoundedBox::Segment& a = piece.parts[part][k];
                ASSERT_TRUE(a.x1 == want[k].x1 && a.y1 == want[k].y1 && a.x2 == want[k].x2 &&
                            a.y2 == want[k].y2)
                    << "box " << i << " part " << part << " segment " << k;
            }
        }
        std::vector<RoundedBox::Rect> want;
        for (const RoundedBox::Rect& r : box.inner_rects()) {
            // Cuts the rectangle in height alone; x and width stay as they are. Rows 4 to 13 and a
            // window of rows 6 to 8 give top 6 and bottom 9, a height of 3. With no row in common,
            // bottom is not greater than top and nothing is added.
            const int64_t top = std::max<int64_t>(r.y, window.y),
                          bottom = std::min<int64_t>(int64_t(r.y) + r.h, wy1);
            if (bottom > top && window.w > 0 && window.h > 0)
                want.push_back(RoundedBox::Rect{r.x, int(top), r.w, int(bottom - top)});
        }
        ASSERT_EQ(piece.inner.size(), want.size()) << "box " << i;
        for (size_t k = 0; k < want.size(); ++k) {
            const RoundedBox::Rect& a = piece.inner[k];
            ASSERT_TRUE(a.x == want[k].x && a.y == want[k].y && a.w == want[k].w && a.h == want[k].h)
                << "box " << i << " rectangle " << k;
        }
    }
}

// The window's share is all that is computed: a band of a box a million rows high with borders
// half a million thick holds a band's worth of segments (the band lies in the top and left
// borders: one row or column of a part gives at most four segments).
TEST(RoundedBox, AWindowOfAHugeBoxHoldsAWindowsWorth)
{
    // The left border runs from x = -300000 to 199999 and the top one from y = -400000 to 99999,
    // so a window at 0, 0 lies in both, far from the curves of the corners.
    RoundedBox box(-300000, -400000, RoundedBox::kMaxExtent, RoundedBox::kMaxExtent);
    box.set_border_widths(500000, 500000, 500000, 500000);
    box.set_radii(30000, 30000, 30000, 30000, 30000, 30000, 30000, 30000);
    const RoundedBox::Piece piece = box.within(RoundedBox::Rect{0, 0, 384, 512});
    EXPECT_GT(piece.parts[0].size(), 0u);
    // The limits follow the window, not the box: 512 rows at four segments each are 2048 for the
    // top part, and 384 columns are 1536 for the left part.
    EXPECT_LE(piece.parts[0].size(), 4u * 512);
    EXPECT_EQ(piece.parts[1].size(), 0u);
    EXPECT_EQ(piece.parts[2].size(), 0u);
    EXPECT_GT(piece.parts[3].size(), 0u);
    EXPECT_LE(piece.parts[3].size(), 4u * 384);
    EXPECT_TRUE(piece.inner.empty());
}

// inner_shape is the bounding box and the number (two standing for more) of inner_rects, whether
// or not the corners share rows.
TEST(RoundedBox, TheInnerShapeIsTheBriefOfTheInnerRectangles)
{
    std::mt19937 random(29);
    for (int i = 0; i < 20000; ++i) {
        const RoundedBox box = randomBox(random);
        const std::vector<RoundedBox::Rect> rects = box.inner_rects();
        const RoundedBox::InnerShape shape = box.inner_shape();
        // The count stops at 2, so it tells none, one and several apart: seven rectangles read the
        // same as two.
        ASSERT_EQ(shape.count, std::min<int>(int(rects.size()), 2)) << "box " << i;
        if (rects.empty()) {
            EXPECT_TRUE(shape.bounds.x == 0 && shape.bounds.y == 0 && shape.bounds.w == 0 &&
                        shape.bounds.h == 0);
            // Going on would subtract the untouched starting limits from each other, which
            // overflows 64 bits.
            continue;
        }
        // The limits start reversed, so that the first rectangle replaces all four.
        int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
        for (const RoundedBox::Rect& r : rects) {
            x0 = std::min<int64_t>(x0, r.x);
            y0 = std::min<int64_t>(y0, r.y);
            x1 = std::max<int64_t>(x1, int64_t(r.x) + r.w);
            y1 = std::max<int64_t>(y1, int64_t(r.y) + r.h);
        }
        ASSERT_EQ(shape.bounds.x, x0) << "box " << i;
        ASSERT_EQ(shape.bounds.y, y0) << "box " << i;
        ASSERT_EQ(shape.bounds.w, x1 - x0) << "box " << i;
        ASSERT_EQ(shape.bounds.h, y1 - y0) << "box " << i;
    }
}

} // namespace
