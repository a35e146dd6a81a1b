// Border images drawn on an X display (label x11), from a striped fixture: corners in their
// cells, bands as wide as the border-image widths, edges stretched or filled with whole tiles
// (the three tiling words alike), outsets, the centre never painted, and a zero slice.
#include "image_pages.h"
#include "page_screen.h"

#include "support/gui/gui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qortest::expect_pixel;
using qortest::Picture;

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF;

// 50 x 30 for a slice of 10: blue corners, a yellow centre; the top piece (30 x 10) lime with its
// first column red, the left piece (10 x 10) lime with its first row red, the other edges lime.
std::string fixture()
{
    std::string out = "P6\n50 30\n255\n";
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool column = x >= 10 && x < 40, row = y >= 10 && y < 20;
            uint32_t c = kLime;
            if (!column && !row)
                c = kBlue;
            else if (column && row)
                c = 0xFFFF00;
            else if ((y < 10 && x == 10) || (x < 10 && y == 10))
                c = kRed;
            out += char(c >> 16);
            out += char(c >> 8);
            out += char(c);
        }
    return "url(" + qortest::dataURL("image/x-portable-pixmap", out) + ")";
}

using Screen = qortest::PageScreen;

// A box with a border of `border` pixels, its border box w x h, and the border-image values.
std::string box(int border, int w, int h, const std::string& values)
{
    return "<div style=\"border: " + std::to_string(border) +
           "px solid #000000; width:" + std::to_string(w - 2 * border) +
           "px; height:" + std::to_string(h - 2 * border) + "px; border-image-source: " + fixture() + "; " +
           values + "\"></div>";
}

struct Probe {
    int x, y;
    uint32_t rgb;
};

TEST(HtmlWidgetBorderImagesX11, PiecesTilesAndBands)
{
    struct Case {
        std::string body;
        std::vector<Probe> probes;
    };
    // 120 x 60 with a 10-pixel border: a middle 100 wide and 40 high
    const Case cases[] = {
        // round: 30-pixel tiles become 4 of 25 at 0, 25, 50, 75; 10-pixel rows 4 of 10
        {box(10, 120, 60, "border-image-slice: 10; border-image-repeat: round"),
         {{0, 0, kBlue},
          {119, 59, kBlue},
          {10, 5, kRed},
          {11, 5, kLime},
          {35, 5, kRed},
          {60, 5, kRed},
          {85, 5, kRed},
          {109, 5, kLime},
          {5, 10, kRed},
          {5, 11, kLime},
          {5, 20, kRed},
          {5, 30, kRed},
          {5, 40, kRed},
          {60, 30, kWhite},
          {115, 30, kLime}}},
        // stretch across, round down
        {box(10, 120, 60, "border-image-slice: 10; border-image-repeat: stretch round"),
         {{10, 5, kRed}, {13, 5, kRed}, {14, 5, kLime}, {35, 5, kLime}, {5, 20, kRed}, {5, 30, kRed}}},
        // a bare width of 2 on a 3-pixel border: 6-pixel bands
        {box(3, 120, 60, "border-image-slice: 10; border-image-width: 2"),
         {{5, 5, kBlue}, {6, 6, kWhite}, {60, 5, kLime}, {60, 6, kWhite}, {3, 30, kLime}, {114, 54, kBlue}}},
        // an unset width follows the border: 3-pixel bands
        {box(3, 120, 60, "border-image-slice: 10"), {{2, 2, kBlue}, {3, 3, kWhite}, {60, 2, kLime}}},
        // outsets: pixels widen the box, a percentage counts 0
        {"<div style=\"padding: 20px\">" +
             box(10, 80, 60, "border-image-slice: 10; border-image-outset: 5px") + "</div>",
         {{15, 15, kBlue}, {14, 14, kWhite}, {104, 84, kBlue}}},
        {"<div style=\"padding: 20px\">" +
             box(10, 80, 60, "border-image-slice: 10; border-image-outset: 50%") + "</div>",
         {{20, 20, kBlue}, {19, 19, kWhite}, {15, 15, kWhite}}},
        // a zero slice cuts only the centre, which is never painted: nothing, and no endless tiling
        {box(10, 120, 60, "border-image-slice: 0; border-image-repeat: round"),
         {{0, 0, kWhite}, {60, 5, kWhite}, {60, 30, kWhite}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Screen screen;
        const Picture p = screen.show(cases[i].body);
        for (const Probe& probe : cases[i].probes)
            EXPECT_TRUE(expect_pixel(p, probe.x, probe.y, probe.rgb))
                << "case " << i << " at " << probe.x << "," << probe.y;
    }
}

TEST(HtmlWidgetBorderImagesX11, TheTilingWordsDrawAlike)
{
    std::vector<Picture> pictures;
    for (const char* word : {"round", "repeat", "space"}) {
        Screen screen;
        pictures.push_back(screen.show(
            box(10, 120, 60, std::string("border-image-slice: 10; border-image-repeat: ") + word)));
    }
    for (std::size_t i = 1; i < pictures.size(); ++i)
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ(qortest::rgb_at(pictures[i], x, y), qortest::rgb_at(pictures[0], x, y))
                    << "word " << i << " at " << x << "," << y;
}

} // namespace
