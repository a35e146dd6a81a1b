// Scroll areas drawn on an X display (label x11): the three ways a box is painted (over a border
// image, plainly clipped, inside a rounded border whose corners next to the indicators are square)
// probed and against goldens, before and after scrolling; twelve nested rounded areas, deeper than
// the toolkit's own clip stack; a ticker moving on the manual clock.
#include "image_pages.h"
#include "page_screen.h"

#include "gui/htmlwidget_scroll_area.h"
#include "gui/widgets/manual_clock.h"
#include "support/gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qortest::expect_pixel;
using qortest::Picture;
using Area = qorgui::HtmlWidget::HtmlScrollArea;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kGreen = 0x008000,
                   kYellow = 0xFFFF00;

// 30 x 30 for a slice of 10: blue corners, lime edges, a yellow centre.
std::string fixture()
{
    std::string out = "P6\n30 30\n255\n";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool column = x >= 10 && x < 20, row = y >= 10 && y < 20;
            const uint32_t c = column && row ? kYellow : (!column && !row ? kBlue : kLime);
            out += char(c >> 16);
            out += char(c >> 8);
            out += char(c);
        }
    return "url(" + qortest::dataURL("image/x-portable-pixmap", out) + ")";
}

// 40 red pixels, then 200 blue ones, then the rest of a 100 x 60 view is off the end.
const std::string kContent = "<div style='height:40px;background-color:#ff0000'></div>"
                             "<div style='height:200px;background-color:#0000ff'></div>";

struct Probe {
    int x, y;
    uint32_t rgb;
};

struct Case {
    const char* name;
    std::string style;
    std::vector<Probe> before, after; // after scrolling down by 50
};

TEST(HtmlWidgetScrollAreaX11, ThreePaintPaths)
{
    const Case cases[] = {
        // plainly clipped: nothing of the content below the box
        {"plain",
         "width:100px;height:60px",
         {{10, 10, kRed}, {10, 50, kBlue}, {10, 70, kLime}},
         {{10, 10, kBlue}, {10, 59, kBlue}, {10, 70, kLime}}},
        // over the border image: corners and edges from the picture, content inside the padding box
        {"border_image",
         "width:100px;height:60px;border:10px solid #000000;border-image-source:" + fixture() +
             ";border-image-slice:10",
         {{2, 2, kBlue}, {50, 2, kLime}, {15, 15, kRed}, {15, 60, kBlue}, {10, 90, kLime}},
         {{2, 2, kBlue}, {15, 15, kBlue}, {50, 78, kLime}, {10, 90, kLime}}},
        // rounded: the left corners round, the right ones square next to the vertical indicator
        {"rounded",
         "width:100px;height:60px;border:2px solid #008000;border-radius:12px;background-color:#ffff00",
         {{0, 0, kWhite},
          {0, 63, kWhite},
          {103, 0, kGreen},
          {103, 63, kGreen},
          {10, 10, kRed},
          {10, 70, kLime}},
         {{0, 0, kWhite}, {0, 63, kWhite}, {10, 10, kBlue}, {10, 70, kLime}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::PageScreen screen;
        screen.dialog->set_property(11, 0); // no indicators in the pictures
        const std::string body = "<div name='a' style='overflow:auto;" + cases[i].style + "'>" + kContent +
                                 "</div><div style='height:20px;background-color:#00ff00'></div>";
        Picture picture = screen.show(body);
        for (const Probe& p : cases[i].before)
            EXPECT_TRUE(expect_pixel(picture, p.x, p.y, p.rgb)) << "case " << i << " before";
        EXPECT_TRUE(qortest::matches_golden(
            picture, std::string("tests/data/scroll_areas/") + cases[i].name + ".screen.png", 1.0, 10))
            << "case " << i;
        Area* area = screen.dialog->scroll_areas.at("a");
        ASSERT_EQ(area->scrollbars, 1) << "case " << i;
        area->scroll_by(0, -50);
        ASSERT_EQ(area->scroll_y, 50.0f) << "case " << i;
        EXPECT_TRUE(qortest::redraw_and_wait(screen.window));
        picture = qortest::read_window(screen.window);
        for (const Probe& p : cases[i].after)
            EXPECT_TRUE(expect_pixel(picture, p.x, p.y, p.rgb)) << "case " << i << " after";
    }
}

TEST(HtmlWidgetScrollAreaX11, IndicatorsShowOverTheContentBox)
{
    qortest::PageScreen screen;
    screen.dialog->set_property(10, 0x000000FF);
    screen.dialog->set_property(11, -1);
    const Picture picture = screen.show("<div name='a' style='overflow:auto;width:100px;height:60px'>"
                                        "<div style='height:240px;background-color:#ffffff'></div></div>");
    // somewhere along the right edge of the content box the indicator darkens the white
    bool dark = false;
    for (int x = 90; x < 100; ++x)
        for (int y = 0; y < 20; ++y)
            dark = dark || qortest::rgb_at(picture, x, y) != kWhite;
    EXPECT_TRUE(dark);
    EXPECT_TRUE(expect_pixel(picture, 50, 30, kWhite));
}

TEST(HtmlWidgetScrollAreaX11, TwelveNestedRoundedAreasPaintNothingOutsideTheInnermost)
{
    constexpr int kDepth = 12;
    // each box 10 pixels less tall than its parent's content box: a strip at the bottom of every
    // level that only the clip of that level keeps free of the innermost content
    std::string open, close;
    int height = 300;
    for (int level = 0; level < kDepth; ++level) {
        open += "<div name='n" + std::to_string(level) +
                "' style='overflow:auto;border:1px solid #000000;border-radius:6px;padding:2px;height:" +
                std::to_string(height) + "px'>";
        close += "</div>";
        height -= 16;
    }
    qortest::PageScreen screen;
    screen.dialog->set_property(11, 0);
    const Picture picture =
        screen.show(open + "<div style='height:2000px;width:1000px;background-color:#ff0000'></div>" + close);
    Area* innermost = screen.dialog->scroll_areas.at("n" + std::to_string(kDepth - 1));
    ASSERT_NE(innermost->scrollbars, 0);
    const int bottom = innermost->y() + innermost->h();
    int red_outside = 0;
    for (int y = bottom; y < 306; ++y)
        for (int x = 0; x < 240; ++x)
            red_outside += qortest::rgb_at(picture, x, y) == kRed;
    for (int y = 0; y < 306; ++y)
        for (int x = innermost->x() + innermost->w(); x < 240; ++x)
            red_outside += qortest::rgb_at(picture, x, y) == kRed;
    EXPECT_EQ(red_outside, 0);
    EXPECT_TRUE(expect_pixel(picture, innermost->x() + 20, innermost->y() + 20, kRed));
}

TEST(HtmlWidgetScrollAreaX11, ATickerMovesOnTheClockFromItsFirstDrawing)
{
    qorgui::ManualClock clock;
    qortest::PageScreen screen;
    Picture picture =
        screen.show("<div name='t' style='overflow:ticker;width:100px;height:20px'>"
                    "<div style='width:300px;height:20px;background-color:#0000ff'>"
                    "<div style='width:100px;height:20px;background-color:#ff0000'></div></div></div>");
    Area* ticker = screen.dialog->scroll_areas.at("t");
    EXPECT_EQ(ticker->scroll_x, 0.0f);
    EXPECT_TRUE(expect_pixel(picture, 10, 10, kRed));
    clock.advance(2000); // 100 pixels at 50 a second
    EXPECT_EQ(ticker->scroll_x, 100.0f);
    EXPECT_TRUE(qortest::redraw_and_wait(screen.window));
    picture = qortest::read_window(screen.window);
    EXPECT_TRUE(expect_pixel(picture, 10, 10, kBlue));
    EXPECT_TRUE(expect_pixel(picture, 110, 10, kWhite)) << "nothing beyond the box";
}

} // namespace
