// Backgrounds drawn on an X display (label x11): gradients probed pixel by pixel in every
// direction and with every form of stop, and pictures sized, positioned and tiled over the clip.
#include "image_pages.h"
#include "page_screen.h"

#include "common/css/css_color.h"
#include "support/gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qortest::expect_pixel;
using qortest::Picture;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x008000, kLime = 0x00FF00, kBlue = 0x0000FF;

// The packed RGBA of the engine as the screen shows it.
uint32_t rgb(uint32_t rgba)
{
    return rgba >> 8;
}

// A window holding one dialog on white without margins.
using Screen = qortest::PageScreen;

// A box at the window's corner with that background and size.
struct Probe {
    int x, y;
    uint32_t rgb;
};

std::string box(const std::string& background, int w, int h, const std::string& more = std::string())
{
    return "<div style=\"width:" + std::to_string(w) + "px; height:" + std::to_string(h) +
           "px; background-image:" + background + ";" + more + "\"></div>";
}

TEST(HtmlWidgetBackgroundsX11, GradientProbes)
{
    const uint32_t mix = rgb(qorhtml::blend_color(0xFF0000FF, 0x0000FFFF, 50));
    struct Case {
        std::string background;
        int w, h;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // no direction runs upwards: the bottom row red, the top row blue
        {"linear-gradient(red, blue)",
         50,
         40,
         {{0, 39, kRed}, {49, 39, kRed}, {0, 0, kBlue}, {25, 0, kBlue}}},
        // to the right on 101 pixels: columns 0, 50, 100
        {"linear-gradient(to right, red 0%, blue 100%)",
         101,
         20,
         {{0, 5, kRed}, {50, 5, mix}, {100, 5, kBlue}}},
        {"linear-gradient(44deg, red, blue)", 30, 30, {{10, 29, kRed}, {10, 0, kBlue}}},
        {"linear-gradient(45deg, red, blue)", 30, 30, {{0, 10, kRed}, {29, 10, kBlue}}},
        {"linear-gradient(-90deg, red, blue)", 30, 30, {{29, 10, kRed}, {0, 10, kBlue}}},
        {"linear-gradient(720deg, red, blue)", 30, 30, {{10, 29, kRed}, {10, 0, kBlue}}},
        {"linear-gradient(to top right, red, blue)", 30, 30, {{10, 29, kRed}, {10, 0, kBlue}}},
        {"linear-gradient(to bottom, red, blue)", 30, 30, {{10, 0, kRed}, {10, 29, kBlue}}},
        // 10 px, none, 30 px: the middle stop at 20
        {"linear-gradient(to bottom, red 10px, green, blue 30px)",
         20,
         40,
         {{5, 0, kRed}, {5, 10, kRed}, {5, 20, kGreen}, {5, 30, kBlue}, {5, 39, kBlue}}},
        // out of order: a hard edge at 50 %
        {"linear-gradient(to bottom, red 50%, blue 10%)", 20, 101, {{5, 49, kRed}, {5, 50, kBlue}}},
        // a short first piece is a colour stop
        {"linear-gradient(to bottom, red, tan, blue)", 20, 101, {{5, 50, rgb(qorhtml::parse_color("tan"))}}},
        // one stop or none: no object, the page's white shows
        {"linear-gradient(red)", 20, 20, {{5, 5, kWhite}}},
        {"linear-gradient()", 20, 20, {{5, 5, kWhite}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Screen screen;
        const Picture p = screen.show(box(cases[i].background, cases[i].w, cases[i].h));
        for (const Probe& probe : cases[i].probes)
            EXPECT_TRUE(expect_pixel(p, probe.x, probe.y, probe.rgb))
                << "case " << i << " at " << probe.x << "," << probe.y;
        // nothing beyond the box
        EXPECT_TRUE(expect_pixel(p, cases[i].w + 1, 1, kWhite)) << "case " << i;
    }
}

// A 30 x 10 picture of three vertical stripes, red, green and blue, 10 pixels each.
std::string stripes()
{
    std::string out = "P6\n30 10\n255\n";
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 30; ++x) {
            const uint32_t c = x < 10 ? 0xFF0000 : x < 20 ? 0x00FF00 : 0x0000FF;
            out += char(c >> 16);
            out += char(c >> 8);
            out += char(c);
        }
    return "url(" + qortest::dataURL("image/x-portable-pixmap", out) + ")";
}

TEST(HtmlWidgetBackgroundsX11, PicturesSizedPlacedAndTiled)
{
    struct Case {
        std::string more;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // repeated at 50 %: X = 35, tiles from -25 cover the box from its left edge
        {"background-position: 50% 0%; background-repeat: repeat-x",
         {{0, 2, kBlue},
          {4, 2, kBlue},
          {5, 2, kRed},
          {34, 2, kBlue},
          {35, 2, kRed},
          {80, 2, kLime},
          {35, 12, kWhite}}},
        // no repeat at the corner: only one picture
        {"background-repeat: no-repeat", {{0, 2, kRed}, {25, 2, kBlue}, {30, 2, kWhite}, {5, 12, kWhite}}},
        // repeated both ways
        {"", {{0, 12, kRed}, {45, 15, kLime}, {99, 39, kRed}}},
        // scaled to 60 x 20: stripes 20 wide
        {"background-size: 60px 20px; background-repeat: no-repeat",
         {{19, 19, kRed}, {20, 0, kLime}, {59, 10, kBlue}, {60, 10, kWhite}, {10, 20, kWhite}}},
        // auto width and 20 pixels: the natural width, 20 high
        {"background-size: auto 20px; background-repeat: no-repeat",
         {{9, 19, kRed}, {10, 19, kLime}, {29, 19, kBlue}, {30, 5, kWhite}, {5, 20, kWhite}}},
        // contain in 100 x 40: 100 x 33 (half away from zero)
        {"background-size: contain; background-repeat: no-repeat",
         {{32, 32, kRed}, {34, 0, kLime}, {99, 0, kBlue}, {50, 33, kWhite}}},
        // a huge size draws only its part in view
        {"background-size: 100000px 100000px", {{0, 0, kRed}, {99, 39, kRed}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Screen screen;
        const Picture p = screen.show(box(stripes(), 100, 40, cases[i].more));
        for (const Probe& probe : cases[i].probes)
            EXPECT_TRUE(expect_pixel(p, probe.x, probe.y, probe.rgb))
                << "case " << i << " at " << probe.x << "," << probe.y;
        EXPECT_TRUE(expect_pixel(p, 101, 5, kWhite)) << "case " << i;
    }
}

TEST(HtmlWidgetBackgroundsX11, TheDocumentBackgroundCoversTheDialog)
{
    // the body's picture is painted by the dialog over its whole area, tiled at the zoom
    Screen screen;
    screen.dialog->zoom = 2.0f;
    screen.dialog->load_html("<html><head><style>body { background-image: " + stripes() +
                                 " }</style></head><body></body></html>",
                             ".", false);
    ASSERT_TRUE(screen.dialog->root.objects().bg_image[0]);
    ASSERT_TRUE(qortest::show_and_wait(screen.window));
    const Picture p = qortest::read_window(screen.window);
    // tiles of 60 x 20: red, lime, blue stripes 20 wide
    const Probe probes[] = {{0, 0, kRed},  {19, 19, kRed},    {20, 0, kLime},    {59, 0, kBlue},
                            {60, 0, kRed}, {239, 319, kBlue}, {230, 310, kBlue}, {219, 300, kLime}};
    for (const Probe& probe : probes)
        EXPECT_TRUE(expect_pixel(p, probe.x, probe.y, probe.rgb)) << probe.x << "," << probe.y;
}

} // namespace
