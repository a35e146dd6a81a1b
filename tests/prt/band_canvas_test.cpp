#include "prt/band_canvas.h"

#include "common/geometry/rounded_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_test_support.h"
#include "prt/dither.h"
#include "prt/prt_paint_mask.h"
#include "prt/rendertext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;
using qorhtml::RGBA;
using Picture = qorhtml::matrix<RGBA>;
using test::art;
using test::countDots;

MonoBitmap randomBitmap(int w, int h, unsigned seed)
{
    MonoBitmap b(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, int(random() & 1));
    return b;
}

Picture uniform(int w, int h, RGBA pixel)
{
    return Picture(unsigned(w), unsigned(h), pixel);
}

constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kMidGrey{128, 128, 128, 255};

TEST(BandRect, IntersectIsEmptyAsZeros)
{
    struct Case {
        Rect a, b, want;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},  // touching edges
        {{3, 4, 0, 9}, {0, 0, 100, 100}, {0, 0, 0, 0}}, // a zero width
        {{-5, -5, 10, 10}, {0, 0, 3, 3}, {0, 0, 3, 3}},
        {{INT32_MAX - 1, 0, INT32_MAX, 5}, {0, 0, INT32_MAX, 5}, {INT32_MAX - 1, 0, 1, 5}}, // edges past int
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Rect::intersect(cases[i].a, cases[i].b), cases[i].want) << "case " << i;
}

TEST(BandClip, StackShrinksAndAnswersQueries)
{
    BandCanvas canvas;
    EXPECT_FALSE(canvas.is_clipped(-100, -100, 1, 1));
    int cx, cy, cw, ch;
    EXPECT_FALSE(canvas.clip_box(1, 2, 3, 4, cx, cy, cw, ch));
    EXPECT_EQ((Rect{cx, cy, cw, ch}), (Rect{1, 2, 3, 4}));

    canvas.push_clip(0, 0, 100, 50);
    canvas.push_clip(90, 40, 30, 30); // only shrinks
    EXPECT_EQ(canvas.clips().back(), (Rect{90, 40, 10, 10}));
    EXPECT_TRUE(canvas.is_clipped(0, 0, 90, 40));
    EXPECT_FALSE(canvas.is_clipped(99, 49, 5, 5));
    EXPECT_TRUE(canvas.clip_box(95, 45, 20, 2, cx, cy, cw, ch));
    EXPECT_EQ((Rect{cx, cy, cw, ch}), (Rect{95, 45, 5, 2}));
    EXPECT_FALSE(canvas.clip_box(91, 41, 2, 2, cx, cy, cw, ch)); // inside: nothing changed
    canvas.pop_clip();
    EXPECT_EQ(canvas.clips().back(), (Rect{0, 0, 100, 50}));
    canvas.pop_clip();
    canvas.pop_clip(); // on an empty stack: nothing
    EXPECT_TRUE(canvas.clips().empty());
}

// push_clip (10, 10, 0, 5) on an empty stack pushes {0, 0, 0, 0}: nothing is drawn until the pop.
TEST(BandClip, EmptyFirstClipDrawsNothing)
{
    MonoBitmap band(32, 32);
    BandCanvas canvas;
    canvas.set_band(&band);
    canvas.push_clip(10, 10, 0, 5);
    EXPECT_EQ(canvas.clips().back(), (Rect{0, 0, 0, 0}));
    canvas.push_clip(0, 0, 32, 32);
    EXPECT_EQ(canvas.clips().back(), (Rect{0, 0, 0, 0}));
    canvas.draw_line(0, 0, 31, 31);
    canvas.fill_rect(0, 0, 32, 32);
    canvas.fill_rect(0, 0, 32, 32, 0x808080FFu);
    canvas.draw_rgba(0, 0, uniform(32, 32, kBlack));
    canvas.draw_rgba_scaled(0, 0, 64, 64, uniform(2, 2, kBlack));
    TextRenderer renderer;
    canvas.draw_text(renderer, "Total", 0, 20);
    qorhtml::RoundedBox box(2, 2, 20, 20);
    box.set_border_widths(2, 2, 2, 2);
    canvas.push_paint_mask(box, 0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu, true);
    canvas.fill_rect(0, 0, 32, 32);
    canvas.pop_paint_mask();
    EXPECT_EQ(countDots(band), 0);
}

// Line clipping: ends beyond an edge move along the line onto it; the right and bottom edge
// lines lie one dot outside the clip.
TEST(BandLine, ClippedToTheTopClip)
{
    struct Case {
        Rect clip;
        int x1, y1, x2, y2;
        bool drawn;
        int ex1, ey1, ex2, ey2; // the segment the unclipped bitmap line must equal
    };
    const Case cases[] = {
        {{10, 0, 10, 20}, 0, 5, 8, 9, false, 0, 0, 0, 0},    // both ends left of the clip
        {{10, 0, 10, 20}, 20, 5, 25, 9, false, 0, 0, 0, 0},  // both at or right of x + w
        {{0, 10, 30, 10}, 0, 0, 29, 9, false, 0, 0, 0, 0},   // both above
        {{0, 10, 30, 10}, 0, 20, 29, 25, false, 0, 0, 0, 0}, // both at or below y + h
        {{10, 0, 10, 20}, 0, 5, 30, 5, true, 10, 5, 20, 5},  // crossing: cut at x and at x + w
        {{10, 0, 10, 20}, 30, 5, 0, 5, true, 20, 5, 10, 5},  // the same drawn backwards
        {{5, 5, 10, 10}, 0, 0, 20, 20, true, 5, 5, 15, 15},  // a diagonal through two corners
        {{0, 0, 30, 30}, 3, 4, 20, 25, true, 3, 4, 20, 25},  // inside: unchanged
        {{5, 0, 10, 30}, 0, 0, 10, 20, true, 5, 10, 10, 20}, // y = 20 + (0 - 20)(5 - 10) / (0 - 10)
        {{0, 5, 30, 10}, 0, 0, 7, 28, true, 2, 5, 4, 15},    // x = 7 + (-7)(-23) / (-28), truncated
        {{10, 10, 10, 10}, 0, 14, 14, 0, false, 0, 0, 0, 0}, // passes the corner: above after the left cut
        {{10, 10, 0, 10}, 0, 15, 30, 15, false, 0, 0, 0, 0}, // a clip of width 0
        {{0, 0, 32, 32}, -1000000, 16, 1000000, 16, true, 0, 16, 32, 16}, // long line onto the edges
        {{0, 0, 32, 32}, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true, 0, 0, 32, 32},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        MonoBitmap band(40, 40), want(40, 40);
        BandCanvas canvas;
        canvas.set_band(&band);
        canvas.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        canvas.draw_line(c.x1, c.y1, c.x2, c.y2);
        if (c.drawn)
            want.line(c.ex1, c.ey1, c.ex2, c.ey2, 1);
        EXPECT_EQ(art(band), art(want)) << "case " << i;
    }
}

// A crossing horizontal line keeps the dot on the clip's right edge line, one dot outside the clip.
TEST(BandLine, CrossingLineEndsOnTheRightEdgeLine)
{
    MonoBitmap band(24, 1);
    BandCanvas canvas;
    canvas.set_band(&band);
    canvas.push_clip(4, 0, 8, 1);
    canvas.draw_line(0, 0, 23, 0);
    EXPECT_EQ(art(band)[0], "....#########...........");
}

// Lines and text in one ink: luminance R + 2G + B below 516 sets dots, 516 or more clears them.
TEST(BandLine, InkRuleOfLinesAndText)
{
    EXPECT_EQ(luminance(0x808083FFu), 515);
    EXPECT_EQ(luminance(0x808084FFu), 516);
    struct Case {
        uint32_t color;
        bool black;
    };
    const Case cases[] = {
        {0x000000FFu, true}, {0x808083FFu, true}, {0x808084FFu, false}, {0xFFFFFFFFu, false}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (int background : {0, 1}) {
            MonoBitmap band(48, 16);
            band.fill(background);
            BandCanvas canvas;
            canvas.set_band(&band);
            canvas.set_color(cases[i].color);
            canvas.draw_line(0, 0, 47, 0);
            EXPECT_EQ(band.getPixel(10, 0), cases[i].black ? 1 : 0) << "case " << i;
            // the built-in font of a renderer without a face
            TextRenderer renderer;
            MonoBitmap reference(48, 16);
            reference.fill(background);
            renderer.draw_text(reference, "Ab", 2, 13, cases[i].black);
            canvas.draw_text(renderer, "Ab", 2, 13);
            EXPECT_EQ(art(band, 0, 1, 48, 15), art(reference, 0, 1, 48, 15)) << "case " << i;
            // the clipped form stays inside the clip
            MonoBitmap clipped(48, 16);
            clipped.fill(background);
            canvas.set_band(&clipped);
            canvas.push_clip(0, 0, 10, 16);
            canvas.draw_text(renderer, "Ab", 2, 13);
            EXPECT_EQ(art(clipped, 0, 0, 10, 16), art(reference, 0, 0, 10, 16)) << "case " << i;
            MonoBitmap untouched(48, 16);
            untouched.fill(background);
            EXPECT_EQ(art(clipped, 10, 0, 38, 16), art(untouched, 10, 0, 38, 16)) << "case " << i;
        }
    }
}

// The standard 8 x 8 Bayer matrix by its recursive rule: M(2n) = [[4M, 4M + 2], [4M + 3, 4M + 1]].
std::vector<std::vector<int>> bayer(int size)
{
    std::vector<std::vector<int>> m{{0}};
    for (int n = 1; n < size; n *= 2) {
        std::vector<std::vector<int>> next(std::size_t(2 * n), std::vector<int>(std::size_t(2 * n)));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int v = 4 * m[std::size_t(y)][std::size_t(x)];
                next[std::size_t(y)][std::size_t(x)] = v;
                next[std::size_t(y)][std::size_t(x + n)] = v + 2;
                next[std::size_t(y + n)][std::size_t(x)] = v + 3;
                next[std::size_t(y + n)][std::size_t(x + n)] = v + 1;
            }
        m = next;
    }
    return m;
}

TEST(BandFill, DitherMatrixIsTheBayerMatrixTimesFour)
{
    const auto m = bayer(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(kDitherMatrix[y][x], 4 * m[std::size_t(y)][std::size_t(x)]) << x << "," << y;
    // the orientation: the first row and the first column
    const int row[8] = {0, 128, 32, 160, 8, 136, 40, 168}, column[8] = {0, 192, 48, 240, 12, 204, 60, 252};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(kDitherMatrix[0][i], row[i]);
        EXPECT_EQ(kDitherMatrix[i][0], column[i]);
    }
}

// g = 128 over a cell at (0, 0): exactly the 32 dots whose threshold is 124 or less.
TEST(BandFill, MidGreyCell)
{
    MonoBitmap band(8, 8);
    BandCanvas canvas;
    canvas.set_band(&band);
    EXPECT_EQ(grey_level(0x808080FFu), 128);
    canvas.fill_rect(0, 0, 8, 8, 0x808080FFu);
    EXPECT_EQ(countDots(band), 32);
    EXPECT_EQ(band.getPixel(0, 0), 1);
    EXPECT_EQ(band.getPixel(1, 0), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(band.getPixel(x, y), kDitherMatrix[y][x] <= 124 ? 1 : 0) << x << "," << y;
}

// Fills: black sets and white clears every dot (through the bitmap's rectangle fill); any grey
// writes every dot of the rectangle by the threshold rule, in band coordinates, cut to the clip.
TEST(BandFill, BlackWhiteAndGreysDotByDot)
{
    struct Case {
        uint32_t color;
        Rect rect;
        Rect clip; // w 0: no clip
    };
    const Case cases[] = {
        {0x000000FFu, {3, 2, 30, 9}, {}},
        {0xFFFFFFFFu, {3, 2, 30, 9}, {}},
        {0x00000000u, {3, 2, 30, 9}, {}}, // alpha is not looked at: black
        {0x808080FFu, {3, 2, 30, 9}, {}},
        {0x404040FFu, {5, 1, 13, 17}, {}},
        {0xF0F0F0FFu, {0, 0, 40, 20}, {}}, // a light fill whitens what was under it
        {0x102030FFu, {-7, -3, 60, 30}, {}},
        {0x999999FFu, {0, 0, 40, 20}, {6, 3, 17, 11}},
        {0x000000FFu, {0, 0, 40, 20}, {6, 3, 17, 11}},
        {0xFFFFFFFFu, {0, 0, 40, 20}, {6, 3, 17, 11}},
        {0x7F7F7FFFu, {9, 0, 1, 20}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        MonoBitmap band = randomBitmap(40, 20, unsigned(i));
        MonoBitmap want = band;
        BandCanvas canvas;
        canvas.set_band(&band);
        Rect r = c.rect;
        if (c.clip.w) {
            canvas.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
            r = Rect::intersect(r, c.clip);
        }
        canvas.fill_rect(c.rect.x, c.rect.y, c.rect.w, c.rect.h, c.color);
        const int g = grey_level(c.color);
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, 20); ++y)
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, 40); ++x)
                want.setPixel(x, y, g + kDitherMatrix[y % 8][x % 8] <= 254 ? 1 : 0);
        EXPECT_EQ(art(band), art(want)) << "case " << i;
    }
    // the current colour form
    MonoBitmap band(16, 8);
    BandCanvas canvas;
    canvas.set_band(&band);
    canvas.set_color(0x000000FFu);
    canvas.fill_rect(0, 0, 16, 8);
    EXPECT_EQ(countDots(band), 128);
}

// A band of 512 rows continues the pattern of the band above it without a seam.
TEST(BandFill, PatternRunsOnAcrossBands)
{
    MonoBitmap whole(16, 24), first(16, 16), second(16, 8);
    BandCanvas canvas;
    canvas.set_band(&whole);
    canvas.fill_rect(0, 0, 16, 24, 0x606060FFu);
    canvas.set_band(&first);
    canvas.fill_rect(0, 0, 16, 24, 0x606060FFu);
    canvas.set_band(&second);
    canvas.fill_rect(0, -16, 16, 24, 0x606060FFu); // the document shifted up by the band's top
    EXPECT_EQ(art(whole, 0, 0, 16, 16), art(first));
    EXPECT_EQ(art(whole, 0, 16, 16, 8), art(second));
}

TEST(BandPicture, AlphaOf128OrLessLeavesTheDot)
{
    for (int under : {0, 1}) {
        MonoBitmap band(1, 1);
        band.setPixel(0, 0, under);
        BandCanvas canvas;
        canvas.set_band(&band);
        canvas.draw_rgba(0, 0, uniform(1, 1, RGBA{0, 0, 0, 128}));
        EXPECT_EQ(band.getPixel(0, 0), under);
        canvas.draw_rgba(0, 0, uniform(1, 1, RGBA{255, 255, 255, 128}));
        EXPECT_EQ(band.getPixel(0, 0), under);
        canvas.draw_rgba(0, 0, uniform(1, 1, RGBA{0, 0, 0, 129}));
        EXPECT_EQ(band.getPixel(0, 0), 1);
    }
}

// A mid grey of alpha 129 (v = 0x2000000) clears its dot; its error reaches no other dot.
TEST(BandPicture, LoneMidGreyDotIsClearedWithoutLeaking)
{
    MonoBitmap band(3, 3);
    band.fill(1);
    BandCanvas canvas;
    canvas.set_band(&band);
    canvas.draw_rgba(1, 1, uniform(1, 1, RGBA{128, 128, 128, 129}));
    EXPECT_EQ(art(band), (std::vector<std::string>{"###", "#.#", "###"}));
    // the error of a pixel before a transparent one is dropped with it: the third pixel, black
    // on its own, stays black
    Picture row = uniform(3, 1, RGBA{});
    row.at(0, 0) = kMidGrey;
    row.at(2, 0) = RGBA{100, 100, 100, 255};
    MonoBitmap line(3, 1);
    canvas.set_band(&line);
    canvas.draw_rgba(0, 0, row);
    EXPECT_EQ(art(line)[0], "..#");
}

TEST(BandPicture, UniformMidGreyIsAboutHalfBlackStartingWhite)
{
    MonoBitmap band(64, 64);
    BandCanvas canvas;
    canvas.set_band(&band);
    canvas.draw_rgba(0, 0, uniform(64, 64, kMidGrey));
    const double black = countDots(band) / 4096.0;
    EXPECT_GT(black, 0.47);
    EXPECT_LT(black, 0.53);
    EXPECT_EQ(band.getPixel(0, 0), 0);
    // worked by hand: v = 512 << 16 gives white, then 7/16 of its error makes the next black
    EXPECT_EQ(art(band, 0, 0, 4, 1)[0], ".#.#");
    // black and white pictures come out exactly, whatever the band held
    MonoBitmap mixed = randomBitmap(20, 5, 7);
    canvas.set_band(&mixed);
    canvas.draw_rgba(0, 0, uniform(10, 5, kBlack));
    canvas.draw_rgba(10, 0, uniform(10, 5, RGBA{255, 255, 255, 255}));
    for (const std::string& r : art(mixed))
        EXPECT_EQ(r, "##########..........");
}

// The visible part diffuses from its own corner: a picture cut by the clip, or by a band edge,
// gives the dots of its visible part drawn alone, so each band starts a fresh diffusion.
TEST(BandPicture, EachVisiblePartStartsAFreshDiffusion)
{
    Picture picture(23, 19);
    std::mt19937 random(3);
    for (unsigned y = 0; y < 19; ++y)
        for (unsigned x = 0; x < 23; ++x)
            picture.at(x, y) =
                RGBA{uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())};
    struct Case {
        int x, y;
        Rect clip;
    };
    const Case cases[] = {
        {0, 0, {5, 4, 10, 9}}, {-3, -6, {0, 0, 40, 8}}, {2, -8, {0, 0, 40, 40}}, {0, 0, {0, 0, 40, 40}}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        MonoBitmap band = randomBitmap(40, 40, 11), want = band;
        BandCanvas canvas;
        canvas.set_band(&band);
        canvas.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        canvas.draw_rgba(c.x, c.y, picture);
        const Rect v = Rect::intersect(Rect{c.x, c.y, 23, 19}, c.clip);
        const Picture part(unsigned(v.w), unsigned(v.h), picture, unsigned(v.x - c.x), unsigned(v.y - c.y));
        BandCanvas plain;
        plain.set_band(&want);
        plain.draw_rgba(v.x, v.y, part);
        EXPECT_EQ(art(band), art(want)) << "case " << i;
    }
}

// draw_rgba_scaled gives the dots of draw_rgba of the whole scaled picture.
TEST(BandPicture, ScaledWindowDrawsLikeTheWholeScaledPicture)
{
    Picture picture(7, 5);
    std::mt19937 random(5);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 7; ++x)
            picture.at(x, y) = RGBA{uint8_t(random()), uint8_t(random()), uint8_t(random()), 255};
    struct Case {
        int x, y, w, h;
        Rect clip;
    };
    const Case cases[] = {{3, 2, 30, 20, {0, 0, 40, 30}},
                          {-10, -4, 50, 41, {4, 6, 20, 10}},
                          {1, 1, 7, 5, {0, 0, 40, 30}},
                          {0, 0, 13, 3, {2, 0, 5, 30}}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        MonoBitmap band(40, 30), want(40, 30);
        BandCanvas canvas, plain;
        canvas.set_band(&band);
        plain.set_band(&want);
        canvas.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        plain.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        canvas.draw_rgba_scaled(c.x, c.y, c.w, c.h, picture);
        Picture scaled(unsigned(c.w), unsigned(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                scaled.at(unsigned(x), unsigned(y)) =
                    picture.at(unsigned(x * 7 / c.w), unsigned(y * 5 / c.h));
        plain.draw_rgba(c.x, c.y, scaled);
        EXPECT_EQ(art(band), art(want)) << "case " << i;
    }
}

// A rounded box drawn with its mask: the outline parts whose colour is not transparent, then what
// is drawn between push and pop stays only inside the inner shape; inside the box but outside the
// shape the band comes back as it was, outside the box drawing was clipped.
TEST(BandPaintMask, MaskedRoundedBoxRestoresAroundTheShape)
{
    struct Case {
        Rect box;
        int border;
        int radius;
        Rect clip;
        uint32_t colors[4];
    };
    const Case cases[] = {
        {{6, 5, 40, 30}, 3, 10, {0, 0, 64, 48}, {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
        {{6, 5, 40, 30}, 0, 12, {0, 0, 64, 48}, {0, 0, 0, 0}},
        {{-8, -4, 50, 40}, 2, 9, {0, 0, 64, 48}, {0xFFFFFFFFu, 0, 0x000000FFu, 0}}, // box past the band
        {{6, 5, 40, 30}, 4, 14, {10, 0, 30, 20}, {0x000000FFu, 0x000000FFu, 0x000000FFu, 0x000000FFu}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qorhtml::RoundedBox box(c.box.x, c.box.y, c.box.w, c.box.h);
        box.set_border_widths(c.border, c.border, c.border, c.border);
        box.set_radii(c.radius, c.radius, c.radius, c.radius, c.radius, c.radius, c.radius, c.radius);
        MonoBitmap band = randomBitmap(64, 48, unsigned(100 + i));

        // what the rule says: the outline parts through draw_line (tested above), then the inner
        // runs, cut to the clip, black; everything else as it was
        MonoBitmap want = band;
        BandCanvas outline;
        outline.set_band(&want);
        outline.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        for (int part : {3, 1, 0, 2}) {
            if ((c.colors[part] & 0xFF) == 0)
                continue;
            outline.set_color(c.colors[part]);
            for (const qorhtml::RoundedBox::Segment& s : box.segments(part))
                outline.draw_line(s.x1, s.y1, s.x2, s.y2);
        }
        const std::vector<qorhtml::RoundedBox::Rect> spans = box.inner_rects();
        for (const auto& s : spans) {
            const Rect inside = Rect::intersect(Rect{s.x, s.y, s.w, s.h}, c.clip);
            for (int y = inside.y; y < inside.y + inside.h; ++y)
                for (int x = inside.x; x < inside.x + inside.w; ++x)
                    want.setPixel(x, y, 1);
        }

        BandCanvas canvas;
        canvas.set_band(&band);
        canvas.push_clip(c.clip.x, c.clip.y, c.clip.w, c.clip.h);
        canvas.push_paint_mask(box, c.colors[0], c.colors[1], c.colors[2], c.colors[3], true);
        ASSERT_EQ(canvas.paint_mask_depth(), 1u);
        EXPECT_FALSE(canvas.paint_mask(0)->outside().empty()) << "case " << i;
        canvas.fill_rect(-100, -100, 300, 300, 0x000000FFu);
        canvas.draw_line(-100, 20, 300, 20);
        canvas.pop_paint_mask();
        EXPECT_EQ(canvas.clips().size(), 1u);
        EXPECT_EQ(art(band), art(want)) << "case " << i;
    }
}

// The three kinds of levels: no span clips everything, one span clips to it without saving,
// a level pushed without a mask is an empty level that the pop removes.
TEST(BandPaintMask, LevelsWithoutSavedDots)
{
    MonoBitmap band(32, 32);
    BandCanvas canvas;
    canvas.set_band(&band);
    qorhtml::RoundedBox square(4, 4, 10, 10);
    ASSERT_EQ(square.inner_rects().size(), 1u);
    canvas.push_paint_mask(square, 0, 0, 0, 0, true);
    EXPECT_EQ(canvas.clips().back(), (Rect{4, 4, 10, 10}));
    EXPECT_EQ(canvas.paint_mask(0)->box(), (Rect{}));
    EXPECT_EQ(canvas.paint_mask(0)->saved_bytes(), 0u);
    canvas.fill_rect(0, 0, 32, 32);
    canvas.pop_paint_mask();
    EXPECT_TRUE(canvas.clips().empty());
    EXPECT_EQ(countDots(band), 100);

    qorhtml::RoundedBox solid(20, 20, 6, 6);
    solid.set_border_widths(3, 3, 3, 3); // all border, no inner area
    ASSERT_TRUE(solid.inner_rects().empty());
    canvas.push_paint_mask(solid, 0, 0, 0, 0, true);
    EXPECT_EQ(canvas.clips().back(), (Rect{}));
    canvas.fill_rect(0, 0, 32, 32, 0xFFFFFFFFu);
    canvas.pop_paint_mask();
    EXPECT_EQ(countDots(band), 100);

    canvas.push_paint_mask(square, 0x000000FFu, 0, 0, 0, false);
    EXPECT_EQ(canvas.paint_mask_depth(), 1u);
    EXPECT_EQ(canvas.paint_mask(0), nullptr);
    EXPECT_TRUE(canvas.clips().empty());
    EXPECT_EQ(canvas.color(), 0x000000FFu); // the last colour used stays
    canvas.pop_paint_mask();
    canvas.pop_paint_mask(); // on an empty stack: nothing
    EXPECT_EQ(canvas.paint_mask_depth(), 0u);
}

// Random rounded boxes, thick borders and corners meeting, under random clips (or none), drawn
// over random bands: only the part of the box the view shows is computed, and the dots are those
// of the whole box's outline and mask (what the mask keeps, cut by its clip, and what it restores),
// with a fill, a picture (whose diffusion starts at the clip's corner) and a slanted line drawn
// between the push and the pop.
TEST(BandPaintMask, TheViewsPartOfABoxGivesTheDotsOfTheWholeBox)
{
    std::mt19937 random(41);
    auto pick = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const Picture picture = [] {
        Picture p(40, 30);
        for (unsigned y = 0; y < 30; ++y)
            for (unsigned x = 0; x < 40; ++x)
                p.at(x, y) = RGBA{uint8_t(x * 6), uint8_t(y * 8), uint8_t((x + y) * 3), 255};
        return p;
    }();
    for (int i = 0; i < 400; ++i) {
        const int w = pick(0, 90), h = pick(0, 90);
        qorhtml::RoundedBox box(pick(-30, 40), pick(-30, 40), w, h);
        box.set_border_widths(pick(0, 30), pick(0, 30), pick(0, 30), pick(0, 30));
        int r[8];
        for (int& v : r)
            v = pick(0, 2) == 0 ? 0 : pick(0, 2 * std::max(w, h));
        box.set_radii(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);
        const uint32_t colors[4] = {0x000000FFu, pick(0, 1) ? 0xFFFFFFFFu : 0u, 0x303030FFu, 0x000000FFu};
        const bool clipped = pick(0, 3) != 0;
        const Rect clip{pick(-10, 50), pick(-10, 40), pick(0, 60), pick(0, 50)};
        const MonoBitmap start = randomBitmap(64, 48, unsigned(500 + i));

        // the whole box: every segment through draw_line, the mask over all inner rectangles
        MonoBitmap want = start;
        std::vector<Rect> wantOutside;
        {
            BandCanvas canvas;
            canvas.set_band(&want);
            if (clipped)
                canvas.push_clip(clip.x, clip.y, clip.w, clip.h);
            for (int part : {3, 1, 0, 2}) {
                if ((colors[part] & 0xFF) == 0)
                    continue;
                canvas.set_color(colors[part]);
                for (const qorhtml::RoundedBox::Segment& s : box.segments(part))
                    canvas.draw_line(s.x1, s.y1, s.x2, s.y2);
            }
            const std::vector<qorhtml::RoundedBox::Rect> spans = box.inner_rects();
            PrtPaintMask mask(canvas, qorhtml::RoundedBox::shape_of(spans), spans);
            wantOutside = mask.outside();
            canvas.fill_rect(-100, -100, 300, 300, 0x000000FFu);
            canvas.draw_rgba(box.x() - 5, box.y() + 3, picture);
            canvas.set_color(0xFFFFFFFFu);
            canvas.draw_line(-20, -7, 90, 61);
        }

        MonoBitmap band = start;
        BandCanvas canvas;
        canvas.set_band(&band);
        if (clipped)
            canvas.push_clip(clip.x, clip.y, clip.w, clip.h);
        canvas.push_paint_mask(box, colors[0], colors[1], colors[2], colors[3], true);
        ASSERT_NE(canvas.paint_mask(0), nullptr);
        EXPECT_EQ(canvas.paint_mask(0)->outside(), wantOutside) << "box " << i;
        canvas.fill_rect(-100, -100, 300, 300, 0x000000FFu);
        canvas.draw_rgba(box.x() - 5, box.y() + 3, picture);
        canvas.set_color(0xFFFFFFFFu);
        canvas.draw_line(-20, -7, 90, 61);
        canvas.pop_paint_mask();
        ASSERT_EQ(art(band), art(want)) << "box " << i;
    }
}

qorhtml::RoundedBox roundBox()
{
    qorhtml::RoundedBox box(2, 2, 28, 28);
    box.set_border_widths(2, 2, 2, 2);
    box.set_radii(8, 8, 8, 8, 8, 8, 8, 8);
    return box;
}

// A mask restores only into the band it saved from: after the band is gone (or a new band has
// begun), it restores nothing; the end of a job pops what is left while the band lives.
TEST(BandPaintMask, RestoresOnlyIntoItsOwnBand)
{
    MonoBitmap first(32, 32), second(32, 32);
    BandCanvas canvas;
    canvas.set_band(&first);
    canvas.push_clip(0, 0, 32, 32);
    canvas.push_paint_mask(roundBox(), 0, 0, 0, 0, true);
    canvas.fill_rect(0, 0, 32, 32);
    EXPECT_EQ(countDots(first), 24 * 24); // the inner bounding box
    canvas.set_band(&second);             // the next band
    canvas.pop_paint_mask();
    EXPECT_EQ(countDots(first), 24 * 24); // not restored
    EXPECT_EQ(countDots(second), 0);      // and nothing written into the new band
    EXPECT_EQ(canvas.clips().size(), 1u);

    // drop_band: masks and clips still on the stacks go, each mask restoring while the band lives
    MonoBitmap band(32, 32);
    canvas.set_band(&band);
    canvas.push_paint_mask(roundBox(), 0, 0, 0, 0, true);
    canvas.push_clip(5, 5, 3, 3);
    canvas.push_paint_mask(roundBox(), 0, 0, 0, 0, false);
    canvas.fill_rect(0, 0, 32, 32);
    canvas.pop_clip();
    canvas.fill_rect(0, 0, 32, 32);
    canvas.drop_band();
    EXPECT_EQ(canvas.band(), nullptr);
    EXPECT_TRUE(canvas.clips().empty());
    EXPECT_EQ(canvas.paint_mask_depth(), 0u);
    int inner = 0;
    for (const auto& s : roundBox().inner_rects())
        inner += s.w * s.h;
    EXPECT_EQ(countDots(band), inner);

    // a canvas destroyed with masks on its stack restores nothing: its band may be gone
    auto* gone = new MonoBitmap(32, 32);
    {
        BandCanvas left;
        left.set_band(gone);
        left.push_paint_mask(roundBox(), 0, 0, 0, 0, true);
        left.fill_rect(0, 0, 32, 32);
        delete gone;
    }
}

} // namespace
} // namespace qorprt
