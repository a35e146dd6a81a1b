// Picture values of CSS: url() references, linear-gradient() directions and stops, the stop
// positions along a gradient and the colour at each pixel; the border-image word lists.
#include "common/css/image_values.h"

#include "common/css/css_color.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qorhtml::GradientStop;
using qorhtml::LinearGradient;

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x008000FF, kBlue = 0x0000FFFF;

TEST(UrlReference, QuotesAndBlanks)
{
    struct Case {
        const char* value;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"url(a.png)", "a.png"},
        {"url(  'a.png'  )", "a.png"},
        {"url(\"a b.png\")", "a b.png"},
        {"url('a.png\")", std::nullopt}, // closed by the other quote
        {"url(')", std::nullopt},        // a lone quote
        {"url(  )", std::nullopt},       // empty
        {"url('')", std::nullopt},
        {"url()", std::nullopt}, // not longer than 5
        {"url(a.png", std::nullopt},
        {"URL(a.png)", std::nullopt}, // case-sensitive
        {"url(data:image/png;base64,AAAA)", "data:image/png;base64,AAAA"},
        {nullptr, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorhtml::url_reference(cases[i].value), cases[i].want) << "case " << i;
}

TEST(LinearGradient, DirectionsAndStops)
{
    struct Case {
        const char* value;
        int angle;   // -1: no gradient
        int stops;   // how many
        int quarter; // the side it runs to
    };
    const Case cases[] = {
        {"linear-gradient(red, blue)", 0, 2, 0},
        {"linear-gradient(to right, red, blue)", 90, 2, 1},
        {"linear-gradient(to bottom, red, blue)", 180, 2, 2},
        {"linear-gradient(to left, red, blue)", 270, 2, 3},
        {"linear-gradient(to top right, red, blue)", 0, 2, 0},
        {"linear-gradient(44deg, red, blue)", 44, 2, 0},
        {"linear-gradient(45deg, red, blue)", 45, 2, 1},
        {"linear-gradient(-90deg, red, blue)", 270, 2, 3},
        {"linear-gradient(720deg, red, blue)", 0, 2, 0},
        {"linear-gradient(-2147483648deg, red, blue)", 232, 2, 3},
        {"linear-gradient(ab, red, blue)", 0, 3, 0}, // a short first piece is a stop
        {"linear-gradient(rgb(1, 2, 3), red)", 0, 2, 0},
        {"linear-gradient(to right, red)", -1, 0, 0},
        {"linear-gradient(red)", -1, 0, 0},
        {"linear-gradient()", -1, 0, 0},
        {"linear-gradient(red, blue", -1, 0, 0},
        {"radial-gradient(red, blue)", -1, 0, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<LinearGradient> g = qorhtml::parse_linear_gradient(cases[i].value);
        ASSERT_EQ(g.has_value(), cases[i].angle >= 0) << "case " << i;
        if (!g)
            continue;
        EXPECT_EQ(g->angle, cases[i].angle) << "case " << i;
        EXPECT_EQ(g->stops.size(), std::size_t(cases[i].stops)) << "case " << i;
        EXPECT_EQ(qorhtml::gradient_direction(g->angle), cases[i].quarter) << "case " << i;
    }
    // commas inside parentheses do not split; the stop's first word is its colour
    std::optional<LinearGradient> g =
        qorhtml::parse_linear_gradient("linear-gradient(rgb(1,2,3) 10%, red 5)");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->stops[0].color, qorhtml::parse_color("rgb(1,2,3)"));
    EXPECT_EQ(g->stops[0].position.unit, 2);
    EXPECT_EQ(g->stops[1].position.unit, 1); // a bare number is pixels
    EXPECT_EQ(g->stops[1].position.pixels, 5);
    // so a colour written with blanks is cut at the first one
    g = qorhtml::parse_linear_gradient("linear-gradient(rgb(1, 2, 3), red)");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->stops[0].color, qorhtml::parse_color("rgb(1,"));
}

std::vector<GradientStop> stopsOf(const char* value)
{
    return qorhtml::parse_linear_gradient(value).value().stops;
}

TEST(LinearGradient, PositionsAndColours)
{
    // 10 px, none, 30 px: the middle stop at 20
    EXPECT_EQ(qorhtml::gradient_positions(stopsOf("linear-gradient(red 10px, green, blue 30px)"), 100),
              (std::vector<int64_t>{10, 20, 30}));
    // unset ends at 0 and the length; unset interior stops spread evenly
    EXPECT_EQ(qorhtml::gradient_positions(stopsOf("linear-gradient(red, green, green, blue)"), 99),
              (std::vector<int64_t>{0, 33, 66, 99}));
    // an interior stop below the one before it is raised; the last is never moved
    EXPECT_EQ(qorhtml::gradient_positions(stopsOf("linear-gradient(red 50%, green 10%, blue 20%)"), 100),
              (std::vector<int64_t>{50, 50, 20}));

    // red to blue over 101 pixels: 0 red, 50 the even mix, 100 blue
    const std::vector<GradientStop> rb = stopsOf("linear-gradient(to right, red 0%, blue 100%)");
    const std::vector<int64_t> p = qorhtml::gradient_positions(rb, 100);
    EXPECT_EQ(qorhtml::gradient_color(rb, p, 0), kRed);
    EXPECT_EQ(qorhtml::gradient_color(rb, p, 50), qorhtml::blend_color(kRed, kBlue, 50));
    EXPECT_EQ(qorhtml::gradient_color(rb, p, 100), kBlue);

    // out of order: red up to the 50 % mark, then blue, no blend
    const std::vector<GradientStop> hard = stopsOf("linear-gradient(red 50%, blue 10%)");
    const std::vector<int64_t> q = qorhtml::gradient_positions(hard, 100);
    EXPECT_EQ(qorhtml::gradient_color(hard, q, 49), kRed);
    EXPECT_EQ(qorhtml::gradient_color(hard, q, 50), kBlue);
    EXPECT_EQ(qorhtml::gradient_color(hard, q, 100), kBlue);

    // before the first stop its colour; equal positions are skipped
    const std::vector<GradientStop> three = stopsOf("linear-gradient(red 10px, green 10px, blue 20px)");
    const std::vector<int64_t> r = qorhtml::gradient_positions(three, 30);
    EXPECT_EQ(qorhtml::gradient_color(three, r, 5), kRed);
    EXPECT_EQ(qorhtml::gradient_color(three, r, 10), kGreen);
    EXPECT_EQ(qorhtml::gradient_color(three, r, 15), qorhtml::blend_color(kGreen, kBlue, 50));
}

TEST(BorderValues, SidesAndRepeat)
{
    qorhtml::CSSValue sides[4];
    qorhtml::parse_border_sides("1 2 3", 3, sides);
    const int want[4] = {1, 2, 3, 2};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(sides[s].number, want[s]) << "side " << s;
        EXPECT_EQ(sides[s].unit, 3) << "side " << s;
    }
    int h = 7, v = 7;
    qorhtml::parse_border_repeat("stretch round", h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 2);
    qorhtml::parse_border_repeat("space", h, v);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 3);
}

} // namespace
