// The clip stack over the toolkit's clip regions. Regions are computed by Xlib on the client
// side, so this runs without a display; the pixels of deep clips are checked by the X suite.
#include "gui/widgets/clip_stack.h"

// before the X11 headers, whose macros (None, Bool) clash with its names
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <climits>
#include <vector>

namespace {

using qorgui::ClipRect;
using qorgui::ClipStack;

ClipRect toolkit_clip(int x = -1000, int y = -1000, int w = 4000, int h = 4000)
{
    int X = 0, Y = 0, W = 0, H = 0;
    fl_clip_box(x, y, w, h, X, Y, W, H);
    return ClipRect{X, Y, W, H};
}

::testing::AssertionResult same(const ClipRect& got, const ClipRect& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "clip {" << got.x << ", " << got.y << ", " << got.w << ", " << got.h << "}, expected {"
           << want.x << ", " << want.y << ", " << want.w << ", " << want.h << "}";
}

TEST(ClipRectTest, IntersectAndClamp)
{
    struct Case {
        ClipRect a, b, want;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 0, 5, 5}, {20, 0, 0, 5}},
        {{0, 0, -5, 10}, {0, 0, 10, 10}, {0, 0, 0, 10}},
        {{INT_MAX - 5, 0, 100, 10}, {0, 0, INT64_C(1) << 40, 10}, {INT_MAX - 5, 0, 100, 10}},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_TRUE(same(qorgui::intersect(cases[i].a, cases[i].b), cases[i].want)) << "case " << i;
    EXPECT_TRUE(same(qorgui::clamp_to_toolkit({-100000, 5, 200000, 10}), {-32768, 5, 65535, 10}));
    EXPECT_TRUE(qorgui::clamp_to_toolkit({INT_MAX - 5, 0, 100, 10}).empty());
}

TEST(ClipStackTest, FortyNestedClipsAndEveryOuterClipRestored)
{
    ASSERT_EQ(fl_clip_region(), nullptr);
    std::vector<ClipRect> expected;
    for (int i = 0; i < 40; ++i) {
        // each clip overlaps the previous one only partly
        ClipStack::push(i * 3, i * 2, 400 - i * 5, 300 - i * 3);
        ClipRect want{i * 3, i * 2, 400 - i * 5, 300 - i * 3};
        if (!expected.empty())
            want = qorgui::intersect(want, expected.back());
        expected.push_back(want);
        EXPECT_TRUE(same(toolkit_clip(), want)) << "push " << i;
        EXPECT_TRUE(same(ClipStack::top(), want)) << "push " << i;
    }
    EXPECT_EQ(ClipStack::depth(), 40u);
    // the toolkit's own nesting still has room: eight more of its clips come and go
    EXPECT_TRUE(same(expected.back(), {117, 78, 205, 183}));
    for (int i = 0; i < 8; ++i)
        fl_push_clip(150 + i, 100, 10, 10);
    EXPECT_TRUE(same(toolkit_clip(), {157, 100, 3, 10}));
    for (int i = 0; i < 8; ++i)
        fl_pop_clip();
    EXPECT_TRUE(same(toolkit_clip(), expected.back()));
    EXPECT_EQ(fl_not_clipped(0, 0, 5, 5), 0);
    EXPECT_NE(fl_not_clipped(expected.back().x, expected.back().y, 1, 1), 0);
    for (int i = 39; i > 0; --i) {
        ClipStack::pop();
        EXPECT_TRUE(same(toolkit_clip(), expected[i - 1])) << "pop to " << i;
    }
    ClipStack::pop();
    EXPECT_EQ(ClipStack::depth(), 0u);
    EXPECT_EQ(fl_clip_region(), nullptr);
    // nothing left to pop: no effect on the toolkit
    fl_push_clip(1, 2, 3, 4);
    ClipStack::pop();
    EXPECT_TRUE(same(toolkit_clip(), {1, 2, 3, 4}));
    fl_pop_clip();
}

TEST(ClipStackTest, WithinTheToolkitsClipAndAroundItsOwnPushes)
{
    fl_push_clip(10, 10, 100, 100); // the clip a window's drawing starts with
    ClipStack::push(0, 0, 50, 50);
    EXPECT_TRUE(same(toolkit_clip(), {10, 10, 40, 40}));
    EXPECT_TRUE(same(ClipStack::top(), {10, 10, 40, 40}));
    // a child widget clips by itself, and inside that the layer clips again
    fl_push_clip(30, 30, 100, 100);
    ClipStack::push(0, 0, 45, 45);
    EXPECT_TRUE(same(toolkit_clip(), {30, 30, 15, 15}));
    ClipStack::push(35, 0, 100, 100);
    EXPECT_TRUE(same(toolkit_clip(), {35, 30, 10, 15}));
    ClipStack::pop();
    EXPECT_TRUE(same(toolkit_clip(), {30, 30, 15, 15}));
    ClipStack::pop();
    EXPECT_TRUE(same(toolkit_clip(), {30, 30, 20, 20}));
    fl_pop_clip();
    EXPECT_TRUE(same(toolkit_clip(), {10, 10, 40, 40}));
    ClipStack::pop();
    EXPECT_TRUE(same(toolkit_clip(), {10, 10, 100, 100}));
    fl_pop_clip();
    EXPECT_EQ(fl_clip_region(), nullptr);
}

TEST(ClipStackTest, EmptyAndFarAwayClips)
{
    ClipStack::push(0, 0, 0, 0);
    EXPECT_EQ(fl_not_clipped(0, 0, 1000, 1000), 0);
    ClipStack::push(0, 0, 100, 100); // within an empty clip stays empty
    EXPECT_EQ(fl_not_clipped(0, 0, 1000, 1000), 0);
    EXPECT_TRUE(ClipStack::top().empty());
    ClipStack::pop();
    ClipStack::pop();

    // coordinates beyond the toolkit's 16-bit range neither overflow nor wrap around
    ClipStack::push(INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX);
    EXPECT_EQ(fl_not_clipped(0, 0, 30000, 30000), 0);
    EXPECT_EQ(ClipStack::top().x, INT_MAX - 10);
    ClipStack::pop();
    ClipStack::push(-100000, -100000, 200000, 200000);
    EXPECT_TRUE(same(toolkit_clip(0, 0, 500, 500), {0, 0, 500, 500}));
    ClipStack::push(INT_MIN, 0, INT_MAX, 10);
    EXPECT_EQ(fl_not_clipped(0, 0, 30000, 30000), 0);
    ClipStack::pop();
    ClipStack::pop();
    EXPECT_EQ(fl_clip_region(), nullptr);
}

} // namespace
