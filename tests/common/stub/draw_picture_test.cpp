// The picture of recorded drawing calls, read back with libpng and with Pillow as an outside reader.
#include "common/engine/engine_test_support.h"
#include "common/geometry/css_box.h"
#include "common/image/png_io.h"
#include "common/stub/draw_picture.h"
#include "common/stub/stub_backend.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <climits>
#include <string>

namespace {

using qorhtml::StubBackend;
using Block = qorhtml::HtmlCore::Block;

using qortest::addPlaced;

// A rounded red box with a blue border, two glyphs of green text and an image, in 100 x 60 pixels.
void drawScene(StubBackend& engine)
{
    // Covers x 10 to 69 and y 10 to 49. Colors are written as RRGGBBAA, so 0xFF0000FF is opaque
    // red.
    Block* box = addPlaced(engine, &engine.root, Block::DIV, 10, 10, 60, 40);
    box->background_color[0] = 0xFF0000FF;
    // With 2px borders, x = 10 and 11 are blue at mid height and x = 12 is already red. The 10px
    // radius puts the corner's arc centre at (20, 20); pixel (10, 10) is over 13 pixels away from
    // it and stays paper.
    for (int side = 0; side < 4; ++side) {
        box->box->border_widths[side].parse("2px", 1);
        box->box->border_styles[0][side] = qorhtml::CSSBox::kSolid;
        box->box->border_colors[0][side] = 0x0000FFFF;
        box->box->radius_h[side].parse("10px", 1);
        box->box->radius_v[side].parse("10px", 1);
    }
    Block* p = addPlaced(engine, &engine.root, Block::P, 0, 0, 100, 60);
    // The fragment spans x 5 to 14, and the tests sample one glyph at x = 6, the gap at x = 9 and
    // the other glyph at x = 11.
    Block* text = addPlaced(engine, p, Block::FRAGMENT, 5, 50, 10, 10, "ab");
    text->baseline = 8;
    text->font = boost::make_shared<qorhtml::HtmlCore::FontStyle>("sans", 10, 0, 0x00AA00FF);
    Block* img = addPlaced(engine, &engine.root, Block::IMG, 80, 5, 10, 10);
    img->edit_objects().image = engine.create_image(img, "icon-10x10.png");
    // draw_block() is called directly here, so the scene sets up its single z level by hand.
    engine.z_levels.insert(0);
    engine.current_z = 0;
    engine.draw_block(&engine.root);
}

TEST(DrawPicture, PillowReadsWhatWasDrawn)
{
    StubBackend engine(100, 60);
    drawScene(engine);
    std::string png;
    ASSERT_TRUE(qorhtml::drawLogPNG(png, engine.draw_log(), 100, 60));
    qortest::TempDir dir;
    const std::string path = dir.write("scene.png", png);
    // Prints the size and mode, then one line per point: "40,30" yields "40,30 255 0 0 255". The
    // format needs four channels, so a picture without alpha ends the script with an error.
    const char* script = "import sys\n"
                         "from PIL import Image\n"
                         "im = Image.open(sys.argv[1])\n"
                         "print(im.size[0], im.size[1], im.mode)\n"
                         "for arg in sys.argv[2:]:\n"
                         "    x, y = map(int, arg.split(','))\n"
                         "    print('%d,%d %d %d %d %d' % ((x, y) + im.getpixel((x, y))))\n";
    // Points are chosen on both sides of the edges, so a shift of a pixel or two shows up.
    // 0x00AA00FF reads back as 0 170 0 255.
    struct Case {
        int x, y;
        const char* want;
    } cases[] = {
        {0, 0, "255 255 255 255"},   // paper
        {40, 30, "255 0 0 255"},     // background
        {40, 10, "0 0 255 255"},     // top border
        {10, 30, "0 0 255 255"},     // left border
        {12, 30, "255 0 0 255"},     // background beside it
        {10, 10, "255 255 255 255"}, // outside the rounded corner
        {6, 55, "0 170 0 255"},      // first glyph
        {9, 55, "255 255 255 255"},  // the gap after it
        {11, 52, "0 170 0 255"},     // second glyph
        {85, 10, "200 200 200 255"}, // image
        {80, 5, "96 96 96 255"},     // image edge
    };
    std::string args = path;
    for (const Case& c : cases)
        args += " " + std::to_string(c.x) + "," + std::to_string(c.y);
    const qortest::ProcessResult r = qortest::runPython(script, "", args);
    ASSERT_EQ(0, r.status) << r.out;
    const std::vector<std::string> lines = qortest::splitLines(r.out);
    // Asserted before lines is indexed below: one header and eleven points make twelve lines.
    ASSERT_EQ(1 + sizeof(cases) / sizeof(cases[0]), lines.size()) << r.out;
    EXPECT_EQ("100 60 RGBA", lines[0]);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const std::string at = std::to_string(cases[i].x) + "," + std::to_string(cases[i].y) + " ";
        EXPECT_EQ(at + cases[i].want, lines[i + 1]) << "case " << i;
    }
}

// Compares the painted pixels with their PNG round trip, so it tests the writer and reader
// together, not whether the scene is right.
TEST(DrawPicture, LibpngReadsBackTheSamePixels)
{
    StubBackend engine(100, 60);
    drawScene(engine);
    qorhtml::matrix<qorhtml::RGBA> picture, back;
    ASSERT_TRUE(qorhtml::paintDrawLog(picture, engine.draw_log(), 100, 60));
    std::string png;
    ASSERT_TRUE(qorhtml::writePNG(png, picture));
    ASSERT_TRUE(qorhtml::readPNG(back, png.data(), static_cast<uint32_t>(png.size())));
    // Equal sizes are required first, because the loops index back with the bounds of picture.
    ASSERT_EQ(picture.width(), back.width());
    ASSERT_EQ(picture.height(), back.height());
    for (unsigned y = 0; y < picture.height(); ++y)
        for (unsigned x = 0; x < picture.width(); ++x)
            ASSERT_TRUE(picture.at(x, y) == back.at(x, y)) << x << "," << y;
}

TEST(DrawPicture, RefusesImpossibleSizes)
{
    qorhtml::DrawLog log;
    qorhtml::matrix<qorhtml::RGBA> picture;
    // 16385 by 1 has a tiny area, so its refusal rests on the side length; 8192 by 8192 would be
    // 67108864 pixels.
    struct Case {
        int w, h;
    } cases[] = {{0, 10}, {10, 0}, {-1, 5}, {16385, 1}, {8192, 8192}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_FALSE(qorhtml::paintDrawLog(picture, log, cases[i].w, cases[i].h)) << "case " << i;
        // The same picture is passed each time, and a refusal must leave it empty.
        EXPECT_TRUE(picture.empty()) << "case " << i;
    }
    // The smallest size works with an empty log, even after the refusals.
    EXPECT_TRUE(qorhtml::paintDrawLog(picture, log, 1, 1));
}

// Calls far outside the picture, unbalanced pops and clips of any size paint nothing wrong.
TEST(DrawPicture, OutOfRangeCallsAreClipped)
{
    qorhtml::DrawLog log;
    auto call = [&log](qorhtml::DrawCall::Kind kind, int a, int b, int c, int d) {
        qorhtml::DrawCall x;
        x.kind = kind;
        x.a = a;
        x.b = b;
        x.c = c;
        x.d = d;
        // Opaque black, so a painted pixel has red 0 and untouched paper has 255.
        x.color = 0x000000FF;
        log.calls.push_back(x);
    };
    // Nothing has been pushed yet, so this pop has no clip to remove.
    call(qorhtml::DrawCall::kPopClip, 0, 0, 0, 0);
    call(qorhtml::DrawCall::kFillRect, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    call(qorhtml::DrawCall::kLine, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    // Starts left of the picture and ends far to its right, so only x 0 to 3 can be visible in row
    // 2.
    call(qorhtml::DrawCall::kLine, -5, 2, 500000, 2);
    // A negative width makes an empty clip. The next fill would cover the whole 4 x 4 picture
    // without it.
    call(qorhtml::DrawCall::kPushClip, 1, 1, -4, 3);
    call(qorhtml::DrawCall::kFillRect, 0, 0, 10, 10);
    call(qorhtml::DrawCall::kPopPaintMask, 0, 0, 0, 0);
    qorhtml::matrix<qorhtml::RGBA> picture;
    ASSERT_TRUE(qorhtml::paintDrawLog(picture, log, 4, 4));
    // the huge fill covers the picture up to INT_MIN + INT_MAX = -1: nothing; the line at y = 2 does
    EXPECT_EQ(0, picture.at(0, 2).r);
    // White here shows that neither the huge rectangle nor the fill under the empty clip reached
    // this corner.
    EXPECT_EQ(255, picture.at(0, 0).r);
}

// Runs the htmldump program itself on a dialog file, covering the way from HTML to a PNG that
// Pillow opens.
TEST(DrawPicture, HtmldumpWritesAPng)
{
    qortest::TempDir dir;
    const std::string out = dir.path() + "/menu.png";
    const qortest::ProcessResult r =
        qortest::runCommand(qortest::programCommand(QOR_HTMLDUMP) + " --png " + out + " " +
                            qortest::sourcePath("tests/data/dialogs/menu.html"));
    ASSERT_EQ(0, r.status);
    const qortest::ProcessResult py = qortest::runPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.size, im.mode)\n", "",
        out);
    // Pillow prints the size as a (width, height) tuple, so the picture is 240 wide and 320 high.
    EXPECT_EQ("(240, 320) RGBA\n", py.out);
}

} // namespace
