// Scroll areas without a display, on the manual clock: drags, flings, page snapping, motion handed
// to the enclosing scrollable, indicators, tickers and marquees, the area's commands, the images
// and widgets it holds.
#include "image_pages.h"
#include "test_dialog.h"

#include "gui/htmlwidget_scroll_area.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using qorgui::HtmlWidget;
using Area = qorgui::HtmlWidget::HtmlScrollArea;
using qortest::page;
using qortest::pointer;
using qortest::Region;
using qortest::TestDialog;

// A box of `height` pixels with an overflow value around content `content` pixels tall.
std::string list(const std::string& name, const std::string& overflow, int height, int content,
                 const std::string& inside = std::string())
{
    return "<div name='" + name + "' style='overflow:" + overflow + ";height:" + std::to_string(height) +
           "px'>" + inside + "<div style='height:" + std::to_string(content) + "px'>x</div></div>";
}

Area& area_named(TestDialog& d, const std::string& name)
{
    auto it = d.scroll_areas.find(name);
    if (it == d.scroll_areas.end() || !it->second)
        throw std::runtime_error("no scroll area " + name);
    return *it->second;
}

TEST(ScrollAreaMath, PointerMotionIsClampedAndTheRestHandedOn)
{
    struct Case {
        int offset, delta, largest;
        bool scrolls;
        int want_offset, want_rest;
    };
    const Case cases[] = {
        {100, -30, 900, true, 130, 0},  // the content follows the pointer up
        {890, -30, 900, true, 900, 20}, // 20 beyond the end go on
        {10, 30, 900, true, 0, -20},    // 20 beyond the start go on
        {0, -30, -50, true, 0, 30},     // content smaller than the view: all of it goes on
        {40, -30, 900, false, 40, 30},  // a direction that does not scroll hands on all
        {0, INT32_MIN, 900, false, 0, INT32_MAX},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const qorgui::AxisMove m = qorgui::move_axis(c.offset, c.delta, c.largest, c.scrolls);
        EXPECT_EQ(m.offset, c.want_offset) << "case " << i;
        EXPECT_EQ(m.remainder, c.want_rest) << "case " << i;
    }
}

TEST(ScrollAreaMath, TickerAndMarqueePositionsPerMode)
{
    const int none = -99999;
    struct Case {
        int mode;
        int64_t ms;
        int parameter, visible, content;
        int want; // none: the movement ends
    };
    const Case cases[] = {
        // back and forth over diff 100 at 50 px/s: period 2 x 100 - 2
        {4, 0, 0, 100, 200, 0},
        {4, 1000, 0, 100, 200, 50},
        {4, 2000, 0, 100, 200, 98}, // h 100 is past the turn: 2 x 100 - 100 - 2
        {4, 3000, 0, 100, 200, 48},
        {4, 1000, 0, 100, 101, none}, // diff 1: the period would be 0
        {4, 1000, 0, 100, 100, none}, // content that fits does not move
        // "ticker-rl 100": e = 100 pixels beyond each end, i.e. 1 s of pause at 100 px/s
        {5, 0, 100, 100, 300, 0},
        {5, 500, 100, 100, 300, 0},    // still pausing at the start
        {5, 1500, 100, 100, 300, 50},  // 150 - 100
        {5, 3000, 100, 100, 300, 200}, // at the end
        {5, 3900, 100, 100, 300, 200}, // pausing there
        {5, 4000, 100, 100, 300, 0},   // and over again
        {5, 1000, 100, 100, 80, none},
        {6, 0, 100, 100, 300, 200}, // runs the other way
        {6, 2500, 100, 100, 300, 49},
        {6, 1000, 0, 100, 100, none},
        // marquees: from minus the visible width to the content width, in any case
        {7, 0, 0, 100, 50, -100},
        {7, 1000, 0, 100, 50, -50}, // no speed number: 50 px/s
        {8, 2999, 0, 100, 50, 49},
        {8, 3000, 0, 100, 50, -100},
        {9, 1000, 0, 100, 50, 0},
        {9, 1000, -5, 100, 50, 0}, // a negative number counts as none
        {7, 0, 0, 0, 0, none},
        // 24 h at 50 px/s is 4,320,000 pixels: the product needs 64 bits
        {7, 86400000, 0, 100, 50, 4320000 % 150 - 100},
        {4, 86400000, 1000, 100, 1100, 86400000 % 1998 < 1000 ? 86400000 % 1998 : 1998 - 86400000 % 1998},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::optional<int> got = qorgui::ticker_offset(c.mode, c.ms, c.parameter, c.visible, c.content);
        EXPECT_EQ(got.value_or(none), c.want) << "case " << i;
    }
    EXPECT_EQ(qorgui::ticker_start(4, 100, 300), 0);
    EXPECT_EQ(qorgui::ticker_start(6, 100, 300), 200);
    EXPECT_EQ(qorgui::ticker_start(7, 100, 300), -100);
    EXPECT_EQ(qorgui::ticker_start(9, 100, 300), 300);
}

TEST(ScrollArea, AFlingOf1000PixelsASecondMovesOn281Pixels)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page(list("l", "auto", 100, 1000)), ".", false);
    Area& a = area_named(d, "l");
    ASSERT_EQ(a.scrollbars, 1);
    ASSERT_EQ(a.largest_y(), 900);
    EXPECT_EQ(pointer(a, FL_PUSH, 50, 300), 1);
    clock.advance(50);
    EXPECT_EQ(pointer(a, FL_DRAG, 50, 250), 1);
    EXPECT_EQ(a.scroll_y, 50.0f);
    EXPECT_EQ(pointer(a, FL_RELEASE, 50, 250), 1);
    EXPECT_EQ(a.kinetic_y.p[0], 50);
    EXPECT_EQ(a.kinetic_y.p[1], 300);
    EXPECT_EQ(a.kinetic_y.p[3], 331); // 50 + 281.25, truncated
    ASSERT_TRUE(qorgui::has_timeout(Area::kinetic_timer, &a));
    float last = a.scroll_y;
    for (int step = 0; step < 15; ++step) {
        clock.advance(50);
        EXPECT_GE(a.scroll_y, last) << "step " << step;
        last = a.scroll_y;
    }
    EXPECT_EQ(a.scroll_y, 331.0f);
    EXPECT_FALSE(qorgui::has_timeout(Area::kinetic_timer, &a)) << "the movement ends at 750 ms";
    EXPECT_EQ(d.scroll_y, 0) << "the dialog did not move";
    // a press stops a running movement
    pointer(a, FL_PUSH, 50, 300);
    clock.advance(50);
    pointer(a, FL_DRAG, 50, 350);
    pointer(a, FL_RELEASE, 50, 350);
    ASSERT_TRUE(qorgui::has_timeout(Area::kinetic_timer, &a));
    pointer(a, FL_PUSH, 50, 300);
    EXPECT_FALSE(qorgui::has_timeout(Area::kinetic_timer, &a));
}

TEST(ScrollArea, AutogridEndsOnAPageWithoutVelocity)
{
    struct Case {
        std::string overflow;
        int drag;
        bool moves;
        float want;
    };
    const Case cases[] = {
        {"auto", 60, false, 60.0f},     // no velocity: nothing starts
        {"autogrid", 60, true, 100.0f}, // nearer the next page
        {"autogrid", 30, true, 0.0f},   // nearer this one
        {"autogrid", 149, true, 100.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        d.load_html(page(list("l", cases[i].overflow, 100, 1000)), ".", false);
        Area& a = area_named(d, "l");
        pointer(a, FL_PUSH, 50, 300);
        pointer(a, FL_DRAG, 50, 300 - cases[i].drag);
        pointer(a, FL_RELEASE, 50, 300 - cases[i].drag);
        EXPECT_EQ(qorgui::has_timeout(Area::kinetic_timer, &a), cases[i].moves) << "case " << i;
        clock.advance(800);
        EXPECT_EQ(a.scroll_y, cases[i].want) << "case " << i;
    }
}

TEST(ScrollArea, MotionPastANestedAreasEndMovesTheOuterAreaThenTheDialog)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page(list("outer", "auto", 200, 300, list("inner", "auto", 100, 300)) +
                     "<div style='height:1000px'>x</div>"),
                ".", false);
    Area& outer = area_named(d, "outer");
    Area& inner = area_named(d, "inner");
    ASSERT_EQ(inner.parent(), &outer);
    ASSERT_EQ(outer.parent(), &d);
    ASSERT_EQ(inner.largest_y(), 200);
    ASSERT_EQ(outer.largest_y(), 200); // 100 + 300 in a 200 view
    ASSERT_NE(d.scroll_flags & 1, 0);
    pointer(inner, FL_PUSH, 50, 300);
    pointer(inner, FL_DRAG, 50, 120); // 180 up: all used by the inner area
    EXPECT_EQ(inner.scroll_y, 180.0f);
    EXPECT_EQ(outer.scroll_y, 0.0f);
    pointer(inner, FL_DRAG, 50, 70); // 50 more: 20 left, 30 to the outer area
    EXPECT_EQ(inner.scroll_y, 200.0f);
    EXPECT_EQ(outer.scroll_y, 30.0f);
    pointer(inner, FL_DRAG, 50, -130); // 200 more: 170 to the outer area's end, 30 to the dialog
    EXPECT_EQ(outer.scroll_y, 200.0f);
    EXPECT_EQ(d.scroll_y, 30);
    // the other way, back to the start and beyond: the dialog gets what remains
    pointer(inner, FL_DRAG, 50, 470);
    EXPECT_EQ(inner.scroll_y, 0.0f);
    EXPECT_EQ(outer.scroll_y, 0.0f);
    EXPECT_EQ(d.scroll_y, 0);
    // sideways: neither area scrolls that way, so the motion goes on (the dialog is not wider)
    pointer(inner, FL_DRAG, 10, 470);
    EXPECT_EQ(inner.scroll_x, 0.0f);
}

// The offsets are pixels of the zoomed content: a drag of 30 screen pixels moves what the area
// holds by 30 screen pixels, wherever the dialog places it, at any zoom.
TEST(ScrollArea, ContentFollowsThePointerAtEveryZoom)
{
    qorgui::ManualClock clock;
    const float zooms[] = {1.0f, 1.5f, 2.0f};
    for (size_t i = 0; i < sizeof zooms / sizeof zooms[0]; ++i) {
        Region region;
        TestDialog& d = *region.dialog;
        d.zoom = zooms[i];
        d.load_html(page(list("l", "auto", 100, 1000, "<input type='text' name='f'>")), ".", false);
        Area& a = area_named(d, "l");
        ASSERT_EQ(a.children(), 1) << "zoom " << zooms[i];
        Fl_Widget* field = a.child(0);
        d.place_block(&d.root, d.x(), d.y());
        const int top = field->y();
        pointer(a, FL_PUSH, 50, 300);
        pointer(a, FL_DRAG, 50, 270);
        ASSERT_EQ(a.scroll_y, 30.0f) << "zoom " << zooms[i];
        // placed again as a layout or a move of the dialog does, outside the area's own drawing
        d.place_block(&d.root, d.x(), d.y());
        EXPECT_EQ(field->y(), top - 30) << "zoom " << zooms[i];
        pointer(a, FL_RELEASE, 50, 270);
    }
}

TEST(ScrollArea, IndicatorTimes)
{
    struct Case {
        std::optional<int> time; // none: property 11 absent
        bool at_creation, after_time, after_drag;
    };
    const Case cases[] = {
        {std::nullopt, true, true, true}, // absent is -1: always
        {-1, true, true, true},
        {0, false, false, false}, // never
        {500, true, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        d.int_properties.erase(11);
        if (cases[i].time)
            d.set_property(11, *cases[i].time);
        d.load_html(page(list("l", "auto", 100, 1000)), ".", false);
        Area& a = area_named(d, "l");
        EXPECT_EQ(a.indicators_visible, cases[i].at_creation) << "case " << i;
        clock.advance(600);
        EXPECT_EQ(a.indicators_visible, cases[i].after_time) << "case " << i;
        pointer(a, FL_PUSH, 50, 300);
        pointer(a, FL_DRAG, 50, 280);
        EXPECT_EQ(a.indicators_visible, cases[i].after_drag) << "case " << i;
    }
}

TEST(ScrollArea, APressWhereNothingScrollsReturns0)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page(list("hidden", "hidden", 100, 1000) + list("fits", "auto", 100, 50)), ".", false);
    for (const char* name : {"hidden", "fits"}) {
        Area& a = area_named(d, name);
        EXPECT_EQ(a.scrollbars, 0) << name;
        EXPECT_EQ(pointer(a, FL_PUSH, 50, 10), 0) << name;
    }
    EXPECT_FALSE(area_named(d, "hidden").indicators_visible) << "hidden shows none at creation";
}

TEST(ScrollArea, TickerRunsOnTheTimerFromItsFirstDrawing)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<div name='t' style='overflow:ticker-rl 100;width:100px;white-space:nowrap'>"
                     "<div style='width:300px'>x</div></div>"
                     "<div name='m' style='overflow:marquee;width:100px'>x</div>"
                     "<div name='f' style='overflow:ticker;width:100px'>x</div>"),
                ".", false);
    Area& t = area_named(d, "t");
    Area& m = area_named(d, "m");
    Area& f = area_named(d, "f");
    EXPECT_EQ(t.speed, 100);
    EXPECT_EQ(m.speed, 0);
    clock.advance(200);
    EXPECT_EQ(t.scroll_x, Area::kNotStarted) << "not drawn yet: it waits";
    EXPECT_TRUE(qorgui::has_timeout(Area::ticker_timer, &t));
    // what the first drawing records (the drawing itself needs a display)
    for (Area* a : {&t, &m, &f}) {
        a->ticker_visible = a->visible_width;
        a->ticker_content = a->content_width;
        a->scroll_x = float(qorgui::ticker_start(a->mode, a->visible_width, a->content_width));
        a->ticker_started = qorgui::now_ms();
    }
    ASSERT_EQ(t.ticker_visible, 100);
    ASSERT_EQ(t.ticker_content, 300);
    ASSERT_EQ(m.ticker_content, 6); // one letter
    clock.advance(1500);
    EXPECT_EQ(t.scroll_x, 50.0f);
    EXPECT_EQ(m.scroll_x, -25.0f); // 75 pixels in 1.5 s from -100 (75 mod 106 - 100)
    EXPECT_FALSE(qorgui::has_timeout(Area::ticker_timer, &f)) << "content that fits ends the ticker";
    EXPECT_EQ(f.scroll_x, 0.0f);
    EXPECT_TRUE(qorgui::has_timeout(Area::ticker_timer, &t));
}

TEST(ScrollArea, CommandsScrollTheNamedArea)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.set_property(11, 0);
    d.load_html(page(list("l", "auto", 100, 1000) +
                     "<button action='call l.down(50%)'>d</button>"
                     "<button action='call l.up(20)'>u</button><button action='call l.bogus()'>b</button>"),
                ".", false);
    Area& a = area_named(d, "l");
    ASSERT_EQ(d.inputs.size(), 3u);
    d.do_command(d.inputs[0]);
    EXPECT_EQ(a.scroll_y, 50.0f);
    d.do_command(d.inputs[1]);
    EXPECT_EQ(a.scroll_y, 30.0f);
    d.do_command(d.inputs[2]);
    EXPECT_EQ(a.scroll_y, 30.0f);
    EXPECT_FALSE(a.indicators_visible) << "indicator time 0";
}

TEST(ScrollArea, ImagesAndWidgetsJoinTheAreaAndScrollIntoView)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    const std::string picture = "<img src='" + qortest::ppm_url(3, 2, 0xFF0000) + "'>";
    d.load_html(page(list("l", "auto", 100, 400, picture) + "<div style='height:1000px'>x</div>" +
                     "<div name='o' style='overflow:auto;height:60px'><div style='height:500px'>x</div>"
                     "<input type='text' name='deep'></div>"),
                ".", false);
    Area& a = area_named(d, "l");
    ASSERT_EQ(a.children(), 1);
    EXPECT_EQ(a.child(0)->w(), 3) << "the picture's widget is the area's child";
    Area& o = area_named(d, "o");
    ASSERT_EQ(o.children(), 1);
    Fl_Widget* field = o.child(0);
    // the field stands below the area's end and the area below the dialog's
    ASSERT_GT(field->y(), o.y() + o.h());
    d.scroll_into_view(field);
    EXPECT_GT(o.scroll_y, 0.0f);
    EXPECT_GT(d.scroll_y, 0);
    EXPECT_LE(o.scroll_y, float(o.largest_y()));
}

TEST(ScrollArea, DeletionLeavesNoTimerAndNoName)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page(list("l", "auto", 100, 1000) + "<div name='t' style='overflow:ticker'>x</div>"), ".",
                false);
    Area& a = area_named(d, "l");
    pointer(a, FL_PUSH, 50, 300);
    clock.advance(50);
    pointer(a, FL_DRAG, 50, 250);
    pointer(a, FL_RELEASE, 50, 250);
    ASSERT_GT(clock.pending(), 0u);
    d.load_html(page("x"), ".", false);
    EXPECT_TRUE(d.scroll_areas.empty());
    clock.advance(2000); // under the sanitizer, a call-back on a deleted area would be caught
}

} // namespace

namespace {

TEST(ScrollArea, AButtonRepaintsOnlyWhatAnEnclosingAreaShows)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.real_inputs = true;
    d.load_html(page("<div name='l' style='overflow:auto;height:50px'><button name='seen'>a</button>"
                     "<div style='height:100px'>x</div><button name='below'>b</button></div>"),
                ".", false);
    struct Case {
        const char* name;
        bool marks;
    };
    const Case cases[] = {{"seen", true}, {"below", false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        HtmlWidget::Input* input = nullptr;
        for (HtmlWidget::Input* candidate : d.inputs)
            if (candidate->name() == cases[i].name)
                input = candidate;
        auto* button = dynamic_cast<qorgui::RoundedWidget*>(input);
        ASSERT_NE(button, nullptr) << "case " << i;
        d.clear_damage();
        button->refresh();
        EXPECT_EQ((d.damage() & FL_DAMAGE_ALL) != 0, cases[i].marks) << "case " << i;
    }
}

} // namespace
