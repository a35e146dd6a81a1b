// Paint masks and deep clips on a real X display (ctest label x11): what is painted inside a
// mask survives only inside its rounded area, and every outer clip comes back.
#include "support/gui/gui_test_support.h"

#include "common/geometry/rounded_box.h"
#include "gui/widgets/clip_stack.h"
#include "gui/widgets/paint_mask.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <memory>
#include <vector>

namespace {

using qorgui::ClipRect;
using qorgui::ClipStack;
using qorgui::PaintMask;
using qortest::DrawWindow;
using qortest::Picture;
typedef qorhtml::RoundedBox::Rect Rect;

// The window size is also the row length of Area's grid and the picture size the checks expect, so
// all of these change together.
constexpr int kW = 320, kH = 240;
constexpr uint32_t kBackground = 0x2040a0, kFill = 0xe0c020;

// Colours are 0xRRGGBB: the casts to uchar drop the higher bits, so 0xe0c020 becomes 224, 192, 32.
// The colour stays current after the call.
void fill(uint32_t rgb, int x, int y, int w, int h)
{
    fl_color(uchar(rgb >> 16), uchar(rgb >> 8), uchar(rgb));
    fl_rectf(x, y, w, h);
}

// Which pixels a drawing may change: a grid of flags over the window.
struct Area {
    // Row by row, index y * kW + x. All flags start set, so an area that was never narrowed stands
    // for the whole window.
    std::vector<char> on = std::vector<char>(kW * kH, 1);

    // Narrows the area to the union of the rectangles. Repeated calls intersect, as nested clips
    // do, and an empty list clears every flag.
    void keep(const std::vector<Rect>& rects)
    {
        // The union needs a grid of its own: narrowing `on` by one rectangle after another would
        // leave only their common part.
        std::vector<char> inside(kW * kH, 0);
        // The loops are cut to the window, so a shape starting at x = -60 never gives an index
        // outside the grid.
        for (const Rect& r : rects)
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, kH); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, kW); ++x)
                    inside[y * kW + x] = 1;
        for (int i = 0; i < kW * kH; ++i)
            on[i] = on[i] && inside[i];
    }
    void keep(const Rect& r) { keep(std::vector<Rect>{r}); }
};

// Every pixel is the fill inside the area and the background outside it.
::testing::AssertionResult painted_exactly(const Picture& picture, const Area& area)
{
    // Checked before any pixel is looked at, so a failed read gives one clear message and not a
    // wrong colour for every pixel.
    if (picture.width() != unsigned(kW) || picture.height() != unsigned(kH))
        return ::testing::AssertionFailure() << "no picture";
    int wrong = 0;
    ::testing::AssertionResult first = ::testing::AssertionSuccess();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            ::testing::AssertionResult r =
                qortest::expect_pixel(picture, x, y, area.on[y * kW + x] ? kFill : kBackground);
            // The count rises only on a mismatch, and only the first message is kept; a broken
            // mask could otherwise report thousands of pixels.
            if (!r && wrong++ == 0)
                first = r;
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong, the first: " << first.message();
}

// One width for all four borders and one value for all eight radii; boxes with unequal corners are
// set up by hand in the tests.
qorhtml::RoundedBox rounded(int x, int y, int w, int h, int r, int border = 0)
{
    qorhtml::RoundedBox box(x, y, w, h);
    box.set_border_widths(border, border, border, border);
    box.set_radii(r, r, r, r, r, r, r, r);
    return box;
}

// Copies of what a mask reports, taken while it lives: the paint callback has destroyed the mask
// by the time the checks run.
struct MaskRecord {
    Rect bounds{0, 0, 0, 0};
    std::vector<Rect> gaps;
    std::size_t saved = 0;
};

TEST(PaintMaskTest, FillOverTheBoundingBoxLeavesTheCorners)
{
    struct Case {
        const char* what;
        std::vector<Rect> rects;
        bool clip; // a clip in force while the mask starts
        Rect clip_rect;
        bool want_gaps;
    };
    const qorhtml::RoundedBox round = rounded(40, 30, 200, 150, 30, 3);
    const qorhtml::RoundedBox uneven = [] {
        qorhtml::RoundedBox b(60, 20, 180, 190);
        b.set_border_widths(2, 8, 4, 6);
        b.set_radii(50, 20, 5, 5, 40, 60, 0, 0);
        return b;
    }();
    // The first box spans x 40 to 240, so a clip starting at x = 250 leaves nothing of it, while
    // the clip 140 by 100 from the origin keeps just its top left corner. The boxes beyond the
    // window likewise have one corner on it: the top left one at (230, 140), and the bottom right
    // one for the box starting at (-60, -50).
    const Case cases[] = {
        {"rounded", round.inner_rects(), false, {}, true},
        {"uneven radii", uneven.inner_rects(), false, {}, true},
        {"one rectangle", rounded(40, 30, 200, 150, 0).inner_rects(), false, {}, false},
        {"clipped away", round.inner_rects(), true, {250, 0, 70, 240}, false},
        {"partly clipped", round.inner_rects(), true, {0, 0, 140, 100}, true},
        {"empty list", {}, false, {}, false},
        // reaching beyond the window: only what lies on it is read back
        {"beyond the window", rounded(230, 140, 200, 150, 30).inner_rects(), false, {}, true},
        {"beyond the origin", rounded(-60, -50, 150, 120, 40).inner_rects(), false, {}, true},
    };
    DrawWindow window(kW, kH);
    ASSERT_TRUE(qortest::show_and_wait(window));
    for (const Case& c : cases) {
        // Guards the table itself: a shape made of a single rectangle has no corners to leave out,
        // so gaps can be expected only from two rectangles up.
        ASSERT_GE(c.rects.size(), c.want_gaps ? 2u : 0u) << c.what;
        MaskRecord record;
        // The callback refers to this pass's case and record, so it is set anew before each
        // redraw.
        window.paint = [&](DrawWindow&) {
            fill(kBackground, 0, 0, kW, kH);
            if (c.clip)
                ClipStack::push(c.clip_rect.x, c.clip_rect.y, c.clip_rect.w, c.clip_rect.h);
            {
                // The inner block ends the mask before the outer clip is popped; clips and masks
                // have to be undone in the reverse of the order they began.
                PaintMask mask(c.rects);
                record.bounds = mask.bounds();
                record.gaps = mask.gaps();
                record.saved = mask.saved_bytes();
                // Covers the whole window on purpose, so that only the mask and the clip can keep
                // a pixel at the background colour.
                fill(kFill, 0, 0, kW, kH);
            }
            if (c.clip)
                ClipStack::pop();
        };
        ASSERT_TRUE(qortest::redraw_and_wait(window)) << c.what;
        Area area;
        area.keep(c.rects);
        if (c.clip)
            area.keep(c.clip_rect);
        EXPECT_TRUE(painted_exactly(qortest::read_window(window), area)) << c.what;

        // only the corner gaps were read, all inside the clipped bounding box
        EXPECT_EQ(!record.gaps.empty(), c.want_gaps) << c.what;
        // Three bytes are expected for each pixel read back: a gap of 10 by 4 adds 40 pixels, or
        // 120 bytes.
        std::size_t area_px = 0;
        for (const Rect& g : record.gaps) {
            area_px += std::size_t(g.w) * g.h;
            // An intersection equal to the gap itself means the gap lies wholly inside the other
            // rectangle. The bounds are tested first, then the window.
            const ClipRect inside = qorgui::intersect(
                {g.x, g.y, g.w, g.h}, {record.bounds.x, record.bounds.y, record.bounds.w, record.bounds.h});
            EXPECT_EQ(inside, (ClipRect{g.x, g.y, g.w, g.h})) << c.what;
            EXPECT_EQ(qorgui::intersect(inside, {0, 0, kW, kH}), inside) << c.what;
        }
        EXPECT_EQ(record.saved, area_px * 3) << c.what;
        if (c.clip) {
            // Cutting the bounds by the clip once more must not shrink them, which shows that the
            // mask had already applied the clip.
            const ClipRect box =
                qorgui::intersect({record.bounds.x, record.bounds.y, record.bounds.w, record.bounds.h},
                                  {c.clip_rect.x, c.clip_rect.y, c.clip_rect.w, c.clip_rect.h});
            EXPECT_EQ(box.w, record.bounds.w) << c.what;
            EXPECT_EQ(box.h, record.bounds.h) << c.what;
        }
    }
}

// Drawing into an off-screen picture starts without any clip: a mask reaching beyond the picture
// must still read and restore the part of its corners that lies on it.
TEST(PaintMaskTest, OffscreenWithoutAClip)
{
    constexpr int kOffW = 160, kOffH = 120;
    // The box runs past all four edges of the picture, yet its top left corner still shows: the
    // arc's centre is (60, 65), and the origin is outside the radius of 80, since 60² + 65² = 7825
    // is more than 6400.
    const std::vector<Rect> rects = rounded(-20, -15, 230, 200, 80).inner_rects();
    MaskRecord record;
    DrawWindow window(kW, kH, [&](DrawWindow&) {
        fill(kBackground, 0, 0, kW, kH);
        Fl_Offscreen picture = fl_create_offscreen(kOffW, kOffH);
        {
            fl_begin_offscreen(picture);
            fill(kBackground, 0, 0, kOffW, kOffH);
            {
                // The mask must end before fl_end_offscreen, while drawing still goes to the
                // picture; its corners have to be restored there and not in the window.
                PaintMask mask(rects);
                record.bounds = mask.bounds();
                record.gaps = mask.gaps();
                fill(kFill, -100, -100, kOffW + 200, kOffH + 200);
            }
            fl_end_offscreen();
        }
        fl_copy_offscreen(0, 0, kOffW, kOffH, picture, 0, 0);
        fl_delete_offscreen(picture);
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    Area area;
    area.keep(rects);
    area.keep(Rect{0, 0, kOffW, kOffH});
    EXPECT_TRUE(painted_exactly(qortest::read_window(window), area));
    // The box spans x -20 to 210, so these two values show it cut to the picture's 160 pixels and
    // not to the wider window.
    EXPECT_EQ(record.bounds.x, 0);
    EXPECT_EQ(record.bounds.w, kOffW);
    EXPECT_FALSE(record.gaps.empty())
        << record.bounds.x << "," << record.bounds.y << "," << record.bounds.w << "," << record.bounds.h;
}

// 40 levels, clips and rounded masks in turn, each a little inside the one before: the innermost
// fill of the whole window shows only inside all of them, and each pop gives back the clip of the
// level around it (the toolkit alone keeps ten).
TEST(PaintMaskTest, FortyNestedClipsAndMasks)
{
    constexpr int kLevels = 40;
    std::vector<ClipRect> clip_after_pop(kLevels);
    std::vector<ClipRect> clip_at_level(kLevels);
    Area area;
    std::vector<std::vector<Rect>> level_rects(kLevels);
    for (int i = 0; i < kLevels; ++i) {
        // Each level moves the left and top edges in by 2, the right edge by 1 or 4 and the bottom
        // by 1, so it stays inside the one before. The last, i = 39, is still 156 by 117 at (82,
        // 81).
        const int x = 4 + 2 * i, y = 3 + 2 * i, w = kW - 8 - 4 * i + (i % 3), h = kH - 6 - 3 * i;
        level_rects[i] = i % 2 ? rounded(x, y, w, h, 14).inner_rects() : std::vector<Rect>{{x, y, w, h}};
        area.keep(level_rects[i]);
    }
    // The bounding box of the clip in force. The query reaches 10 pixels past every window edge,
    // so it does not itself trim a clip that ends at the edge.
    auto current_clip = [] {
        int X, Y, W, H;
        fl_clip_box(-10, -10, kW + 20, kH + 20, X, Y, W, H);
        return ClipRect{X, Y, W, H};
    };
    DrawWindow window(kW, kH, [&](DrawWindow&) {
        fill(kBackground, 0, 0, kW, kH);
        // Held outside the loop so that every mask stays in force until its turn to be undone; the
        // even slots stay null, as those levels are plain clips.
        std::vector<std::unique_ptr<PaintMask>> masks(kLevels);
        for (int i = 0; i < kLevels; ++i) {
            if (i % 2)
                masks[i] = std::make_unique<PaintMask>(level_rects[i]);
            else
                ClipStack::push(level_rects[i][0].x, level_rects[i][0].y, level_rects[i][0].w,
                                level_rects[i][0].h);
            clip_at_level[i] = current_clip();
        }
        fill(kFill, 0, 0, kW, kH);
        // Runs from 39 down to 0, innermost first, because a pop removes the latest clip,
        // whichever level asked for it.
        for (int i = kLevels; i-- > 0;) {
            if (i % 2)
                masks[i].reset();
            else
                ClipStack::pop();
            clip_after_pop[i] = current_clip();
        }
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    EXPECT_TRUE(painted_exactly(qortest::read_window(window), area));
    // Starts at 1 because level 0 has no recorded level around it. The check for an empty clip
    // keeps two empty boxes from passing as a match.
    for (int i = 1; i < kLevels; ++i) {
        EXPECT_EQ(clip_after_pop[i], clip_at_level[i - 1]) << "level " << i;
        EXPECT_FALSE(clip_at_level[i].empty()) << "level " << i;
    }
    EXPECT_EQ(ClipStack::depth(), 0u);
}

// Rounded boxes as a dialog paints them: border parts segment by segment, the inside masked.
TEST(PaintMaskTest, RoundedBoxesGolden)
{
    struct Box {
        qorhtml::RoundedBox box;
        uint32_t sides[4]; // top, right, bottom, left
        uint32_t inside;
    };
    std::vector<Box> boxes = {
        {rounded(10, 10, 140, 100, 24, 4), {0xd04040, 0x40d040, 0x4040d0, 0xd0d040}, 0xf0f0f0},
        {rounded(170, 10, 140, 100, 60, 10), {0x202020, 0x202020, 0x202020, 0x202020}, 0x80c0ff},
        {rounded(10, 130, 300, 50, 25, 1), {0xff8000, 0xff8000, 0xff8000, 0xff8000}, 0xffffff},
    };
    {
        qorhtml::RoundedBox odd(40, 190, 240, 44);
        odd.set_border_widths(1, 6, 3, 12);
        odd.set_radii(30, 20, 4, 4, 22, 22, 0, 10);
        boxes.push_back({odd, {0x008080, 0x800080, 0x808000, 0x000000}, 0xffe0e0});
    }
    DrawWindow window(kW, kH, [&](DrawWindow&) {
        fill(0x606060, 0, 0, kW, kH);
        for (const Box& b : boxes) {
            // Left, right, top, bottom: where parts share pixels the later colour stays, so the
            // golden picture depends on this order.
            for (int part : {3, 1, 0, 2}) {
                const uint32_t c = b.sides[part];
                fl_color(uchar(c >> 16), uchar(c >> 8), uchar(c));
                b.box.for_each_rect(part, qorgui::draw_span_line, nullptr);
            }
            // Made after the border is drawn, because the fill below covers the whole box, border
            // included; what lies outside the inner rectangles comes back when the mask ends with
            // this pass of the loop.
            PaintMask mask(b.box.inner_rects());
            fill(b.inside, b.box.x(), b.box.y(), b.box.w(), b.box.h());
            // a stripe across the box shows the corners are cut
            fill(0x303030, b.box.x(), b.box.y() + b.box.h() / 2 - 2, b.box.w(), 4);
        }
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    EXPECT_TRUE(
        qortest::matches_golden(qortest::read_window(window), "tests/data/widgets/rounded_boxes.screen.png"));
}

} // namespace
