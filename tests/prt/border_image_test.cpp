#include "prt/border_image.h"

#include "common/geometry/image_tiles.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_backend.h"
#include "prt/band_canvas.h"
#include "prt/band_test_support.h"
#include "prt/printed_images.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::CSSValue;
using qorhtml::MonoBitmap;
using qorhtml::RGBA;
using test::art;
using test::blackRects;

constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kWhite{255, 255, 255, 255};

// A picture from rows of '#' (black), '.' (white) and ' ' (transparent).
Picture picture(const std::vector<std::string>& rows)
{
    Picture p(unsigned(rows[0].size()), unsigned(rows.size()));
    for (unsigned y = 0; y < p.height(); ++y)
        for (unsigned x = 0; x < p.width(); ++x) {
            const char c = rows[y][x];
            p.at(x, y) = c == '#' ? kBlack : c == '.' ? kWhite : RGBA{};
        }
    return p;
}

// The picture as a PAM data URL with alpha, which is how a receipt would carry it.
std::string pamUrl(const Picture& p)
{
    std::string bytes = "P7\nWIDTH " + std::to_string(p.width()) + "\nHEIGHT " + std::to_string(p.height()) +
                        "\nDEPTH 4\nMAXVAL 255\nENDHDR\n";
    bytes.append(reinterpret_cast<const char*>(p.data()), std::size_t(p.width()) * p.height() * 4);
    return test::dataUrl("x-portable-arbitrarymap", bytes);
}

TEST(BorderImageSource, UrlForms)
{
    struct Case {
        const char* source;
        const char* want; // null: no border image
    };
    const Case cases[] = {
        {"url(frame.png)", "frame.png"},
        {"url( 'frame.png' )", "frame.png"}, // a blank, single quotes, a blank before ")"
        {"url(\"a b.png\")", "a b.png"},
        {"url(\t\nframe.png\r )", "frame.png"},
        {"url(data:image/gif;base64,R0lG)", "data:image/gif;base64,R0lG"},
        {"url('frame.png)", nullptr}, // the opening quote has no closing one
        {"url(frame.png')", "frame.png'"},
        {"url(\"frame.png')", nullptr},
        {"url(')", nullptr},
        {"url('')", nullptr},
        {"url()", nullptr},
        {"url( )", nullptr},
        {"URL(frame.png)", nullptr},
        {" url(frame.png)", nullptr},
        {"url(frame.png", nullptr},
        {"url(frame.png) ", nullptr},
        {"frame.png", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::optional<std::string> url = border_image_url(cases[i].source);
        if (!cases[i].want)
            EXPECT_FALSE(url) << "case " << i;
        else
            EXPECT_EQ(url.value_or("(none)"), cases[i].want) << "case " << i;
    }
}

std::string sides(const CSSValue v[4])
{
    std::string out;
    for (int s = 0; s < 4; ++s)
        out += (s ? " " : "") + std::to_string(v[s].unit) + ":" + std::to_string(v[s].number);
    return out;
}

TEST(BorderImageValues, SidesAndRepeat)
{
    struct Case {
        const char* text;
        int unit;
        const char* want; // unit:number of top, right, bottom, left
    };
    const Case cases[] = {
        {"30", 1, "1:30 1:30 1:30 1:30"},    {"20 10", 1, "1:20 1:10 1:20 1:10"},
        {"5 6 7", 1, "1:5 1:6 1:7 1:6"},     {"5 6 7 8", 1, "1:5 1:6 1:7 1:8"},
        {"5 6 7 8 9", 1, "1:5 1:6 1:7 1:8"}, {" 10%\t2px 3 ", 3, "2:10 1:2 3:3 1:2"},
        {"fill 4", 1, "1:0 1:4 1:0 1:4"},    {"", 3, "0:0 0:0 0:0 0:0"}, // no words: unset
        {"  ", 3, "0:0 0:0 0:0 0:0"},                                    // no words: unset
        {nullptr, 3, "0:0 0:0 0:0 0:0"},                                 // absent: unset
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CSSValue v[4];
        parse_border_sides(cases[i].text, cases[i].unit, v);
        EXPECT_EQ(sides(v), cases[i].want) << "case " << i;
    }

    struct Repeat {
        const char* text;
        int h, v;
    };
    const Repeat repeats[] = {
        {"round stretch", 2, 0}, {"repeat", 1, 1}, {"space round", 3, 2}, {"stretch", 0, 0}, {"Round", 0, 0},
        {"x repeat y", 0, 1},    {"", 7, 7},       {nullptr, 7, 7}};
    for (std::size_t i = 0; i < std::size(repeats); ++i) {
        int h = 7, v = 7;
        parse_border_repeat(repeats[i].text, h, v);
        EXPECT_EQ(h, repeats[i].h) << "repeat " << i;
        EXPECT_EQ(v, repeats[i].v) << "repeat " << i;
    }
}

// Pieces: "x,y wxh" of the picture part each came from, "-" for a piece not cut.
std::string pieces(const std::array<PicturePtr, 9>& p)
{
    std::string out;
    for (const PicturePtr& piece : p) {
        if (!out.empty())
            out += " | ";
        if (!piece) {
            out += "-";
            continue;
        }
        out += std::to_string(piece->width()) + "x" + std::to_string(piece->height());
        if (!piece->empty())
            out += "@" + std::to_string(piece->at(0, 0).r) + "," + std::to_string(piece->at(0, 0).g);
    }
    return out;
}

TEST(BorderImagePieces, SlicesOfA100x60Picture)
{
    Picture source(100, 60);
    for (unsigned y = 0; y < 60; ++y)
        for (unsigned x = 0; x < 100; ++x)
            source.at(x, y) = RGBA{uint8_t(x), uint8_t(y), 0, 255};
    struct Case {
        const char* slice;
        const char* want; // top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right
    };
    const Case cases[] = {
        // corners of 30 x 30; no middle row, as 30 + 30 is not less than 60
        {"30", "30x30@0,0 | 40x30@30,0 | 30x30@70,0 | - | - | - | 30x30@0,30 | 40x30@30,30 | 30x30@70,30"},
        {"10%",
         "10x6@0,0 | 80x6@10,0 | 10x6@90,0 | 10x48@0,6 | 80x48@10,6 | 10x48@90,6 | 10x6@0,54 | 80x6@10,54 | "
         "10x6@90,54"},
        {"5 6 7 8",
         "8x5@0,0 | 86x5@8,0 | 6x5@94,0 | 8x48@0,5 | 86x48@8,5 | 6x48@94,5 | 8x7@0,53 | 86x7@8,53 | "
         "6x7@94,53"},
        {"200",
         "100x60@0,0 | - | 100x60@0,0 | - | - | - | 100x60@0,0 | - | 100x60@0,0"}, // cut to the picture
        {"50% 0", "0x30 | 100x30@0,0 | 0x30 | - | - | - | 0x30 | 100x30@0,30 | 0x30"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        CSSValue slices[4];
        parse_border_sides(cases[i].slice, 1, slices);
        EXPECT_EQ(pieces(cut_border_pieces(source, slices)), cases[i].want) << "case " << i;
    }
}

class BorderImageDraw : public ::testing::Test {
protected:
    // A border image of the picture cut with `slice`, drawing into a w x h band.
    HtmlBorderImage& make(const Picture& p, const char* slice, const char* widths,
                          const char* outsets = nullptr, const char* repeat = nullptr)
    {
        image_.reset(new HtmlBorderImage(canvas, nullptr));
        CSSValue slices[4];
        parse_border_sides(slice, 1, slices);
        image_->pieces = cut_border_pieces(p, slices);
        parse_border_sides(widths, 3, image_->widths);
        parse_border_sides(outsets, 3, image_->outsets);
        parse_border_repeat(repeat, image_->repeat_h, image_->repeat_v);
        return *image_;
    }
    void SetUp() override
    {
        canvas.set_band(&band);
        canvas.push_clip(0, 0, band.width, band.height);
    }

    MonoBitmap band{64, 64};
    BandCanvas canvas;

private:
    std::unique_ptr<HtmlBorderImage> image_;
};

// A black picture stretched into a ring as wide as the widths; the centre piece is never drawn,
// so what lies inside stays as it was.
TEST_F(BorderImageDraw, StretchedRingAroundTheBox)
{
    const Picture black = picture({"###", "###", "###"});
    struct Case {
        const char* widths;
        const char* outsets;
        std::vector<Rect> ring;
    };
    const Case cases[] = {
        {"4px", nullptr, {{10, 10, 40, 4}, {10, 26, 40, 4}, {10, 14, 4, 12}, {46, 14, 4, 12}}},
        // outsets widen the outer box: 2px on each side
        {"4px", "2px", {{8, 8, 44, 4}, {8, 28, 44, 4}, {8, 12, 4, 16}, {48, 12, 4, 16}}},
        // a number of outset is that many side widths; a percentage of outset counts 0
        {"4px 2px", "1 50%", {{10, 6, 40, 4}, {10, 30, 40, 4}, {10, 10, 2, 20}, {48, 10, 2, 20}}},
        // percentages of width: of h (20) for top and bottom, of w (40) for the sides
        {"10%", nullptr, {{10, 10, 40, 2}, {10, 28, 40, 2}, {10, 12, 4, 16}, {46, 12, 4, 16}}},
        // without a block the unset widths (its border widths) are 0: nothing at all
        {nullptr, nullptr, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        MonoBitmap before(64, 64);
        band = before;
        make(black, "1", cases[i].widths, cases[i].outsets).draw(10, 10, 40, 20);
        EXPECT_EQ(art(band), art(blackRects(64, 64, cases[i].ring))) << "case " << i;
    }
    // the centre stays as it was
    std::mt19937 random(1);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            band.setPixel(x, y, int(random() & 1));
    const MonoBitmap before = band;
    make(black, "1", "4px").draw(10, 10, 40, 20);
    for (int y = 14; y < 26; ++y)
        for (int x = 14; x < 46; ++x)
            ASSERT_EQ(band.getPixel(x, y), before.getPixel(x, y)) << x << "," << y;
}

// "repeat", "round" and "space" fill an edge with a whole number of stretched tiles; each tile
// of this picture starts with black, so the black runs show where the tiles begin.
TEST_F(BorderImageDraw, TilesForRepeatRoundAndSpace)
{
    // slice 1: every edge piece is three dots, the first black, the corners and centre transparent
    const Picture marks = picture({" #   ", "#   #", "     ", "     ", " #   "});
    struct Case {
        const char* repeat;
        std::vector<Rect> black;
    };
    // box (10, 10, 40, 40), widths 4: edges 32 long. Tiles: t = 4 x 3 / 1 = 12, n = 3, step
    // 10.67, each 11 long from 14, 24 and 35; a stretched piece is black for 11 of its 32.
    const std::vector<Rect> tiledTop = {{14, 10, 4, 4}, {24, 10, 4, 4}, {35, 10, 4, 4},
                                        {14, 46, 4, 4}, {24, 46, 4, 4}, {35, 46, 4, 4}};
    const std::vector<Rect> stretchedTop = {{14, 10, 11, 4}, {14, 46, 11, 4}};
    const std::vector<Rect> tiledSides = {{10, 14, 4, 4}, {10, 24, 4, 4}, {10, 35, 4, 4},
                                          {46, 14, 4, 4}, {46, 24, 4, 4}, {46, 35, 4, 4}};
    const std::vector<Rect> stretchedSides = {{10, 14, 4, 11}, {46, 14, 4, 11}};
    auto join = [](std::vector<Rect> a, const std::vector<Rect>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {nullptr, join(stretchedTop, stretchedSides)},
        {"stretch", join(stretchedTop, stretchedSides)},
        {"repeat", join(tiledTop, tiledSides)},
        {"round", join(tiledTop, tiledSides)},
        {"space", join(tiledTop, tiledSides)},
        {"round stretch", join(tiledTop, stretchedSides)},
        {"stretch space", join(stretchedTop, tiledSides)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        band = MonoBitmap(64, 64);
        make(marks, "1", "4px", nullptr, cases[i].repeat).draw(10, 10, 40, 40);
        EXPECT_EQ(art(band), art(blackRects(64, 64, cases[i].black))) << "case " << i;
    }
}

// Corners go into their cells scaled, edges are skipped where nothing is left between them.
TEST_F(BorderImageDraw, CornersScaledIntoTheirCells)
{
    const Picture corners = picture({"#.#", "...", "#.#"});
    band = MonoBitmap(64, 64);
    band.fill(1);
    // corners 3 x 5 (left, right) by 2 x 6 (top, bottom); the white edges clear their dots
    make(corners, "1", "2px 5px 6px 3px").draw(10, 10, 40, 20);
    std::vector<Rect> white = {{13, 10, 32, 2}, {13, 24, 32, 6}, {10, 12, 3, 12}, {45, 12, 5, 12}};
    MonoBitmap want(64, 64);
    want.fill(1);
    for (const Rect& r : white)
        want.fillRect(r.x, r.y, r.w, r.h, 0);
    EXPECT_EQ(art(band), art(want));

    // side widths that leave no middle column: only the left and right edges and the corners
    band = MonoBitmap(64, 64);
    make(picture({"###", "###", "###"}), "1", "4px 20px").draw(10, 10, 40, 20);
    EXPECT_EQ(art(band), art(blackRects(64, 64, {{10, 10, 40, 20}}))); // everything but the centre
    band = MonoBitmap(64, 64);
    make(picture({"###", "###", "###"}), "1", "4px 30px").draw(10, 10, 40, 20); // 30 + 30 > 40
    EXPECT_EQ(band.getPixel(30, 15), 1); // the sides overlap the middle
    EXPECT_EQ(band.getPixel(30, 11), 1); // corners
    EXPECT_EQ(band.getPixel(49, 29), 1);
    EXPECT_EQ(band.getPixel(50, 15), 0);
}

// Huge widths and outsets cost what the view shows: of an edge two billion dots long only the tiles
// that can meet the view are drawn, where the whole edge would put them; a piece stretched over two
// billion dots is scaled only where the clip shows it; nothing lands outside the clip.
TEST_F(BorderImageDraw, HugeValuesStayBounded)
{
    // slice 1: the top and bottom edges are "#  ", the left and right ones "#" over two clear dots,
    // the corners clear
    const Picture marks = picture({" #   ", "#   #", "     ", "     ", " #   "});
    canvas.pop_clip();
    canvas.push_clip(16, 16, 32, 32);

    // The box (10, 20, 40, 20) with 1,999,999,999 dots of outset on the left: the top and bottom
    // edges run from x = -1,999,999,988 to 48 in 666,666,679 tiles of 3 dots, a dozen of them in
    // view; the left edge and every corner lie outside the clip.
    const qorhtml::EdgeTiles tiles = qorhtml::edge_tiles(2000000037, 1, 3, 1);
    EXPECT_EQ(tiles.count, 666666679);
    int64_t first = 0, last = -1;
    qorhtml::visible_tiles(-1999999988, tiles, 16, 48, first, last);
    EXPECT_LE(last - first + 1, 13);
    make(marks, "1", "1px", "0 0 0 1999999999px", "repeat").draw(10, 20, 40, 20);
    std::vector<Rect> dots;
    for (int x = 16; x < 48; x += 3) // the tiles start at x = 1 modulo 3
        dots.insert(dots.end(), {{x, 20, 1, 1}, {x, 39, 1, 1}});
    EXPECT_EQ(art(band), art(blackRects(64, 64, dots)));

    struct Case {
        const char* widths;
        const char* outsets;
        const char* repeat;
        Rect box;
        std::vector<Rect> want;
    };
    const int64_t huge = 2000000000;
    const Case cases[] = {
        // the top and bottom widths take half the box each: the top edge's one stretched tile
        // covers the view with the first third of "#  "
        {"2000000000px 1px", nullptr, "round", {-1000, -1000, int(huge), int(huge)}, {{16, 16, 32, 32}}},
        // bare numbers are multiples of the block's border widths, none here: nothing is drawn
        {"1000000000 1000000000", "1000000000", "repeat", {0, 0, 1000, 1000}, {}},
        // percentages of two billion, cut to half the box each: the view lies in the clear corner
        {"100000%", nullptr, "space", {0, 0, int(huge), int(huge)}, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        band = MonoBitmap(64, 64);
        make(marks, "1", c.widths, c.outsets, c.repeat).draw(c.box.x, c.box.y, c.box.w, c.box.h);
        EXPECT_EQ(art(band), art(blackRects(64, 64, c.want))) << "case " << i;
    }
}

// Through the engine: unset widths are the block's border widths, a bare number a multiple of
// them; equal values share one object (with the first block's widths); each document forgets
// the border images of the one before.
TEST(BorderImageDocument, BlockWidthsSharingAndDocuments)
{
    const std::string url = pamUrl(picture({"#.#", "...", "#.#"}));
    const std::string style = "border-image-source:url('" + url + "');border-image-slice:1;";
    test::BandBackend backend;
    const std::string html =
        "<div style=\"border:3px solid black;width:10px;height:4px;" + style + "\"></div>";
    MonoBitmap band = backend.render(html, 40, 20);
    EXPECT_EQ(backend.images.border_images.size(), 1u);
    // black 3 x 3 corners of the 16 x 10 border box, white edges
    std::vector<Rect> corners = {{0, 0, 3, 3}, {13, 0, 3, 3}, {0, 7, 3, 3}, {13, 7, 3, 3}};
    EXPECT_EQ(art(band), art(blackRects(40, 20, corners)));

    const std::string twice = "<div style=\"border:2px solid black;width:10px;height:4px;" + style +
                              "border-image-width:2\"></div><div style=\"border:1px solid black;width:10px;"
                              "height:4px;" +
                              style + "border-image-width:2\"></div>";
    band = backend.render(twice, 40, 30);
    EXPECT_EQ(backend.images.border_images.size(), 1u); // the first document's went with it
    // both boxes with the first block's widths (2) times 2: corners of 4 x 4
    corners = {{0, 0, 4, 4}, {10, 0, 4, 4}, {0, 4, 4, 4},  {10, 4, 4, 4},
               {0, 8, 4, 4}, {8, 8, 4, 4},  {0, 10, 4, 4}, {8, 10, 4, 4}};
    EXPECT_EQ(art(band), art(blackRects(40, 30, corners)));

    // equal values in a second document: a fresh object for a live block (clean under ASan)
    for (int i = 0; i < 3; ++i) {
        band = backend.render(twice, 40, 30);
        EXPECT_EQ(art(band), art(blackRects(40, 30, corners)));
    }
}

} // namespace
} // namespace qorprt
