/*
 * Checks that merging one LineMetrics into another gives the expected extents for text set side by
 * side. Each row copies a, merges b into the copy and compares six fields with want, so the table
 * itself is never changed.
 */
#include "common/base/line_metrics.h"

#include <gtest/gtest.h>

#include <climits>

using namespace qorhtml;

namespace {

TEST(LineMetrics, Merge)
{
    struct Case {
        LineMetrics a;
        LineMetrics b;
        LineMetrics want;
    };
    // A left overhang counts only as far as it passes the width before it: in the third row b
    // reaches back 5, a covers 2, and 3 remain. The right side mirrors this: in the second row a's
    // 6 less b's width of 2 gives 4, which beats b's own 1.
    const Case cases[] = {
        {{0, 10, 0, 8, 2, 7}, {3, 5, 2, 9, 1, 6}, {0, 15, 2, 9, 2, 7}},
        {{0, 10, 6, 0, 0, 0}, {0, 2, 1, 0, 0, 0}, {0, 12, 4, 0, 0, 0}},
        {{0, 2, 0, 0, 0, 0}, {5, 3, 0, 0, 0, 0}, {3, 5, 0, 0, 0, 0}}, // ink reaching back past our start
        {{0, 0, 0, INT_MIN, INT_MIN, 0},
         {1, 4, 1, 9, 3, 8},
         {1, 4, 1, 9, 3, 8}}, // merging into the empty value
        // lengths that do not fit an int saturate instead of wrapping
        {{0, INT_MAX, 0, 0, 0, 0}, {0, INT_MAX, 0, 0, 0, 0}, {0, INT_MAX, 0, 0, 0, 0}}, // two huge images
        {{0, INT_MIN, 5, 0, 0, 0}, {INT_MAX, INT_MAX, 0, 0, 0, 0}, {INT_MAX, -1, 0, 0, 0, 0}},
        {{0, 10, INT_MIN, 0, 0, 0}, {0, INT_MAX, 0, 0, 0, 0}, {0, INT_MAX, 0, 0, 0, 0}},
        {{0, 1, INT_MAX, 0, 0, 0}, {0, INT_MIN, 0, 0, 0, 0}, {0, INT_MIN + 1, INT_MAX, 0, 0, 0}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        LineMetrics m = cases[i].a;
        m.merge(cases[i].b);
        const LineMetrics& w = cases[i].want;
        EXPECT_EQ(m.left, w.left) << "case " << i;
        EXPECT_EQ(m.width, w.width) << "case " << i;
        EXPECT_EQ(m.right, w.right) << "case " << i;
        EXPECT_EQ(m.ascent, w.ascent) << "case " << i;
        EXPECT_EQ(m.descent, w.descent) << "case " << i;
        EXPECT_EQ(m.font_ascent, w.font_ascent) << "case " << i;
    }
}

} // namespace
