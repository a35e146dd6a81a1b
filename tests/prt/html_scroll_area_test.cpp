#include "prt/html_scroll_area.h"

#include "common/geometry/rounded_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_backend.h"
#include "prt/band_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;
using test::art;
using test::blackRects;

// A 3 x 3 PAM with black corners and white edges and centre.
std::string cornersUrl()
{
    std::string bytes = "P7\nWIDTH 3\nHEIGHT 3\nDEPTH 1\nMAXVAL 255\nENDHDR\n";
    bytes += std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\xFF\x00", 9);
    return test::dataUrl("x-portable-graymap", bytes);
}

// What overflows the area is cut off in each of its three ways of drawing: plainly clipped to
// the inner box, inside its (rounded) border, or inside its border image.
TEST(PrintedScrollArea, ContentIsCutToTheInnerBox)
{
    const std::string content = "<div style=\"width:100px;height:100px;background-color:black\"></div>";
    struct Case {
        const char* what;
        std::string style;
        std::vector<Rect> black;
    };
    const Case cases[] = {
        {"plain, placed after its margins", "margin-left:5px;margin-top:3px", {{5, 3, 40, 20}}},
        {"background colour only", "background-color:white", {{0, 0, 40, 20}}},
        {"border", "border:2px solid black", {{0, 0, 44, 24}}},
        {"border image",
         "border:3px solid black;border-image-source:url(" + cornersUrl() + ");border-image-slice:1",
         {{3, 3, 40, 20}, {0, 0, 3, 3}, {43, 0, 3, 3}, {0, 23, 3, 3}, {43, 23, 3, 3}}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        test::BandBackend backend;
        const MonoBitmap band = backend.render("<div style=\"overflow:hidden;width:40px;height:20px;" +
                                                   cases[i].style + "\">" + content + "</div>",
                                               60, 40);
        EXPECT_EQ(backend.scroll_areas, 1) << cases[i].what;
        EXPECT_EQ(art(band), art(blackRects(60, 40, cases[i].black))) << cases[i].what;
    }
}

// Inside a rounded border the content keeps to the rounded inner shape: the dots it covered in
// the box's corners come back as they were, those outside the box were never drawn.
TEST(PrintedScrollArea, RoundedBorderMasksTheCorners)
{
    test::BandBackend backend;
    const std::string content = "<div style=\"width:100px;height:100px;background-color:black\"></div>";
    // a white border clears its outline: what stays black is exactly the inner shape
    MonoBitmap band =
        backend.render("<div style=\"overflow:hidden;width:40px;height:20px;border:2px solid white;"
                       "border-radius:8px\">" +
                           content + "</div>",
                       60, 40);
    qorhtml::RoundedBox shape(0, 0, 44, 24);
    shape.set_border_widths(2, 2, 2, 2);
    shape.set_radii(8, 8, 8, 8, 8, 8, 8, 8);
    std::vector<Rect> inner;
    for (const qorhtml::RoundedBox::Rect& r : shape.inner_rects())
        inner.push_back(Rect{r.x, r.y, r.w, r.h});
    ASSERT_GT(inner.size(), 1u);
    EXPECT_EQ(art(band), art(blackRects(60, 40, inner)));
    EXPECT_EQ(band.getPixel(2, 2), 0); // inside the box, outside the inner shape

    // a black border: the outline, and the content inside it; the corners outside the outline white
    band = backend.render("<div style=\"overflow:hidden;width:40px;height:20px;border:2px solid black;"
                          "border-radius:8px\">" +
                              content + "</div>",
                          60, 40);
    EXPECT_EQ(band.getPixel(0, 0), 0);
    EXPECT_EQ(band.getPixel(43, 23), 0);
    EXPECT_EQ(band.getPixel(0, 12), 1);
    EXPECT_EQ(band.getPixel(22, 12), 1);
    EXPECT_EQ(band.getPixel(50, 12), 0); // beyond the box
    EXPECT_EQ(band.getPixel(22, 30), 0);
    // the engine owns the areas and hands them back
    backend.render("<p>x</p>", 60, 40);
    EXPECT_EQ(backend.scroll_areas, 0);
}

TEST(PrintedScrollArea, GeometryAndMode)
{
    test::BandBackend backend;
    HtmlScrollArea area(backend, 4);
    EXPECT_EQ(area.mode, 4);
    EXPECT_EQ(area.scroll_x, 0.0f);
    area.set_geometry(1, 2, 3, 4, 2.0f);
    EXPECT_EQ(area.x, 1);
    EXPECT_EQ(area.y, 2);
    EXPECT_EQ(area.w, 3);
    EXPECT_EQ(area.h, 4);
    area.end();
    area.set_mode(7); // the engine's body: nothing
    EXPECT_EQ(area.mode, 4);
}

} // namespace
} // namespace qorprt
