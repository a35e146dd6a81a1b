// Image elements of the dialog widget drawn on an X display (label x11), time on the manual
// clock: the laid-out size at a zoom, sizes that draw nothing (0, or too large for one scaled
// copy), and animations frame by frame: a last pass that stops on the last frame, a loop count
// shared by the elements showing one picture, a single frame without a timer; and the part in
// view of an element beyond the toolkit's coordinate range.
#include "image_pages.h"
#include "test_dialog.h"

#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"
#include "support/gui/gui_test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qortest::expect_pixel;
using qortest::image_widgets;
using qortest::Picture;
using Element = qorgui::HtmlWidget::AnimatedImage;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A window with a region group holding one dialog, time standing still until a test moves it.
struct Screen {
    Screen() : window(240, 320), region(0, 0, 240, 320)
    {
        dialog = new qortest::TestDialog(0, 0, 240, 320, false);
        region.add(dialog);
        region.end();
        window.add(region);
        window.end();
    }
    // Loads a body on white without margins and shows it; drawn when this returns.
    void show(const std::string& body, float zoom = 1.0f)
    {
        dialog->zoom = zoom;
        dialog->load_html("<html><head><style>body { margin: 0; background-color: #ffffff }</style></head>"
                          "<body>" +
                              body + "</body></html>",
                          ".", false);
        ASSERT_TRUE(qortest::show_and_wait(window));
    }
    // Moves the clock on and waits for the drawing the timers asked for.
    Picture step(int ms)
    {
        clock.advance(ms);
        EXPECT_TRUE(qortest::wait_until([&] { return !window.damage(); }));
        return qortest::read_window(window);
    }
    Picture redraw()
    {
        EXPECT_TRUE(qortest::redraw_and_wait(window));
        return qortest::read_window(window);
    }
    std::vector<Element*> elements() { return image_widgets(*dialog); }

    qorgui::ManualClock clock; // first: the dialog's timers are removed before it goes
    Fl_Double_Window window;
    Fl_Group region;
    qortest::TestDialog* dialog;
};

int count_pixels(const Picture& p, uint32_t rgb)
{
    int n = 0;
    for (unsigned y = 0; y < p.height(); ++y)
        for (unsigned x = 0; x < p.width(); ++x)
            n += qortest::rgb_at(p, int(x), int(y)) == rgb;
    return n;
}

std::string img(const std::string& src, const std::string& style = std::string())
{
    return "<img src=\"" + src + "\" style=\"" + style + "\">";
}

TEST(HtmlWidgetImagesX11, NaturalSizeAtTheZoom)
{
    struct Case {
        float zoom;
        int w, h;
    };
    const Case cases[] = {{1.0f, 101, 10}, {1.5f, 152, 15}, {0.5f, 51, 5}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Screen screen;
        screen.show(img(qortest::ppm_url(101, 10, kRed)), c.zoom);
        ASSERT_EQ(screen.elements().size(), 1u) << "case " << i;
        const Element* e = screen.elements()[0];
        ASSERT_EQ(e->w(), c.w) << "case " << i;
        ASSERT_EQ(e->h(), c.h) << "case " << i;
        const Picture p = qortest::read_window(screen.window);
        EXPECT_EQ(count_pixels(p, kRed), c.w * c.h) << "case " << i;
        EXPECT_TRUE(expect_pixel(p, e->x(), e->y(), kRed)) << "case " << i;
        EXPECT_TRUE(expect_pixel(p, e->x() + c.w - 1, e->y() + c.h - 1, kRed)) << "case " << i;
        EXPECT_TRUE(expect_pixel(p, e->x() + c.w, e->y() + c.h / 2, kWhite)) << "case " << i;
    }
}

TEST(HtmlWidgetImagesX11, WhatLaidOutSizesDraw)
{
    const std::string still = qortest::ppm_url(20, 20, kRed);
    const std::string animated = qortest::gif_url(qortest::frames_gif({kRed, kGreen}, 10, 0, 20, 20));
    struct Case {
        std::string body;
        int w, h;  // of the element
        int drawn; // red pixels
    };
    const Case cases[] = {
        {img(still), 20, 20, 400},
        {img(still, "width:0px"), 0, 0, 0},
        {img(still, "width:0px; height:20px"), 0, 20, 0},
        {img(still, "width:20px; height:0px"), 20, 0, 0},
        // more than twice the screen's area: no scaled copy, no overflow on the way
        {img(still, "width:100000px; height:100000px"), 100000, 100000, 0},
        {img(animated, "width:100000px; height:100000px"), 100000, 100000, 0},
        // a long strip fits: its part in view is drawn
        {img(still, "width:100000px; height:1px"), 100000, 1, 240},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Screen screen;
        screen.show(c.body);
        ASSERT_EQ(screen.elements().size(), 1u) << "case " << i;
        EXPECT_EQ(screen.elements()[0]->w(), c.w) << "case " << i;
        EXPECT_EQ(screen.elements()[0]->h(), c.h) << "case " << i;
        Picture p = qortest::read_window(screen.window);
        EXPECT_EQ(count_pixels(p, kRed), c.drawn) << "case " << i;
        // an animation damages its huge rectangle at each frame: still nothing drawn
        p = screen.step(100);
        EXPECT_EQ(count_pixels(p, kRed), c.drawn) << "case " << i;
        EXPECT_EQ(count_pixels(p, kGreen), 0) << "case " << i;
    }
}

// An element reaching beyond the toolkit's 16-bit coordinates, scrolled to its far end: the part
// in view is drawn where it is.
TEST(HtmlWidgetImagesX11, FarScrolledPartIsDrawnInPlace)
{
    Screen screen;
    screen.show(img(qortest::ppm_url(10, 2, kRed), "width:70000px; height:2px"));
    ASSERT_EQ(screen.elements().size(), 1u);
    screen.dialog->scroll_x = 69800;
    const Picture p = screen.redraw();
    const Element* e = screen.elements()[0];
    ASSERT_EQ(e->x(), -69800);
    for (int x : {0, 100, 199})
        EXPECT_TRUE(expect_pixel(p, x, e->y() + 1, kRed)) << x;
    EXPECT_TRUE(expect_pixel(p, 200, e->y() + 1, kWhite));
    EXPECT_EQ(count_pixels(p, kRed), 400);
}

TEST(HtmlWidgetImagesX11, AnimationsFrameByFrame)
{
    struct Shown {
        uint32_t colour; // of every element, after the step
        bool armed;      // every element's frame timer
    };
    struct Case {
        std::vector<uint32_t> frames;
        int loops; // -1: no loop extension (one pass)
        int elements;
        std::vector<Shown> steps; // before any time passes, then after each 100 ms
    };
    const std::vector<uint32_t> rgb = {kRed, kGreen, kBlue}, rg = {kRed, kGreen};
    const Shown R{kRed, true}, G{kGreen, true}, B{kBlue, true};
    const Case cases[] = {
        // one pass: frames 0, 1, 2, then it stays on frame 2 without a timer
        {rgb, -1, 1, {R, G, B, {kBlue, false}, {kBlue, false}}},
        // a single frame arms no timer
        {{kRed}, 0, 1, {{kRed, false}, {kRed, false}}},
        // three passes, counted down on the picture
        {rg, 3, 1, {R, G, R, G, R, G, {kGreen, false}, {kGreen, false}}},
        // two elements showing the one cached picture share the count: each wrap of either counts
        {rg, 3, 2, {R, G, R, G, {kGreen, false}, {kGreen, false}}},
        // 0 is endless
        {rg, 0, 2, {R, G, R, G, R, G, R, G, R, G, R}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string src = qortest::gif_url(qortest::frames_gif(c.frames, 10, c.loops));
        Screen screen;
        std::string body;
        for (int k = 0; k < c.elements; ++k)
            body += img(src) + " ";
        screen.show(body);
        const auto elements = screen.elements();
        ASSERT_EQ(elements.size(), size_t(c.elements)) << "case " << i;
        for (size_t s = 0; s < c.steps.size(); ++s) {
            const Picture p = s == 0 ? qortest::read_window(screen.window) : screen.step(100);
            for (const Element* e : elements) {
                EXPECT_TRUE(expect_pixel(p, e->x() + 4, e->y() + 4, c.steps[s].colour))
                    << "case " << i << " step " << s;
                EXPECT_EQ(qorgui::has_timeout(Element::frame_timer, const_cast<Element*>(e)),
                          c.steps[s].armed)
                    << "case " << i << " step " << s;
            }
        }
    }
}

} // namespace
