/*
 * Tests drawing and measuring of text against two yardsticks: the built-in font's glyphs while no
 * face is loaded, and FreeType's own monochrome rendering, called directly, once one is. Where
 * caching or failure matters, the renderer is given a table of FreeType calls whose static
 * counters tell library starts, opened faces and glyph loads. These counters and failure switches
 * are shared, so the fixture resets them around each test, and a test sets the load count to zero
 * just before the stretch it measures. Expected dots are drawn into a second bitmap of the same
 * size, and the raw bits are compared.
 */
#include "prt/rendertext.h"

#include "common/image/mono_bitmap.h"
#include "prt/builtin_font.h"
#include "prt/font_fixtures.h"
#include "prt/freetype_calls.h"
#include "prt/freetype_seam.h"
#include "support/log_capture.h"

#include FT_BBOX_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;

using test::Seam;

// Every renderer of this suite finds its faces among the installed DejaVu files only.
class DejaVuOnly : public ::testing::Environment {
public:
    void SetUp() override { setenv("QOR_PRT_FONT_DIRS", test::dejavuDir().c_str(), 1); }
};
// GoogleTest takes ownership of the environment and deletes it, so it must come from new and must
// not be freed here. Its SetUp runs before the first test and holds for the whole test program.
const auto* const kDejaVuOnly = ::testing::AddGlobalTestEnvironment(new DejaVuOnly);

// Resetting before a test makes its counts start from nothing whatever ran earlier. Resetting
// after it keeps a failure switched on by one test from reaching tests outside this fixture.
class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override { Seam::reset(); }
    void TearDown() override { Seam::reset(); }
};

// FreeType's own monochrome rendering of a face, as the oracle for the dots drawn.
class Reference {
public:
    // width class 1 or 9 sizes the face at half or double width, as the renderer does
    Reference(const std::string& file, int size, int widthClass = 5)
    {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Face(library_, test::dejavu(file).c_str(), 0, &face_), 0);
        // At 72 dpi a point is one pixel, so a horizontal resolution of 36 halves the width and
        // 144 doubles it, while the height stays. FT_Set_Char_Size takes 1/64 points: size 24 is
        // passed as 1536.
        const int hres = widthClass == 1 ? 36 : widthClass == 9 ? 144 : 0;
        if (hres)
            EXPECT_EQ(FT_Set_Char_Size(face_, 0, size * 64, hres, 72), 0);
        else
            EXPECT_EQ(FT_Set_Pixel_Sizes(face_, 0, size), 0);
    }
    ~Reference()
    {
        // The face goes first: closing the library also destroys the faces it still holds, and the
        // handle would then be dangling.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // A copy would release the same face and library twice.
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    // Draws the text glyph by glyph, each bitmap at the pen, or at the pen plus the rounded left
    // edge of its outline.
    void draw(MonoBitmap& bitmap, const std::u16string& text, int x, int y, bool boxLeft) const
    {
        int pen = x;
        for (const char16_t c : text) {
            // This must come before the rendering load below. inkLeft loads into the face's one
            // glyph slot and would replace the bitmap about to be read.
            const int left = pen + (boxLeft ? inkLeft(c) : 0);
            // A character that fails to load draws nothing and leaves the pen where it is.
            if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0)
                continue;
            // Dots are packed eight to a byte with the leftmost in the top bit: column 10 is byte
            // 1, mask 0x80 >> 2 = 0x20. Rows lie pitch bytes apart, which may be more than the
            // width needs. bitmap_top counts upwards from the baseline, so it is subtracted from
            // y.
            const FT_GlyphSlot g = face_->glyph;
            for (unsigned r = 0; r < g->bitmap.rows; ++r)
                for (unsigned col = 0; col < g->bitmap.width; ++col)
                    if (g->bitmap.buffer[r * g->bitmap.pitch + col / 8] & (0x80 >> (col % 8)))
                        bitmap.setPixel(left + static_cast<int>(col), y - g->bitmap_top + static_cast<int>(r),
                                        1);
            // Advances are in 1/64 dots, and adding 32 rounds to the nearest: 870 gives 902 / 64 =
            // 14. Each glyph is rounded by itself, so the pen stays on whole dots and the errors
            // are not carried along.
            pen += static_cast<int>((g->advance.x + 32) / 64);
        }
    }
    int advance(char16_t c) const
    {
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT), 0);
        return static_cast<int>((face_->glyph->advance.x + 32) / 64);
    }
    int rows(char16_t c) const
    {
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_MONOCHROME), 0);
        return static_cast<int>(face_->glyph->bitmap.rows);
    }
    int bearing(char16_t c) const
    {
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT), 0);
        return static_cast<int>((face_->glyph->metrics.horiBearingX + 32) / 64);
    }
    // Takes the left edge from the exact box of the outline instead of the glyph metrics. The two
    // can round to different dots: for "o" at size 48 bearing() gives 2 and this gives 3.
    int inkLeft(char16_t c) const
    {
        FT_BBox box{};
        EXPECT_EQ(FT_Load_Char(face_, c, FT_LOAD_DEFAULT), 0);
        EXPECT_EQ(FT_Outline_Get_BBox(&face_->glyph->outline, &box), 0);
        return static_cast<int>((box.xMin + 32) / 64);
    }
    FT_Face face() const { return face_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

int inkCount(const MonoBitmap& b)
{
    // Summing the pixels counts ink only because getPixel is taken to give 0 or 1.
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            n += b.getPixel(x, y);
    return n;
}

// The bitmap with every dot outside the rectangle cleared.
MonoBitmap cut(const MonoBitmap& b, int cx, int cy, int cw, int ch)
{
    MonoBitmap out(b.width, b.height);
    // The rectangle is first limited to the bitmap, so it may start at a negative place or reach
    // past an edge.
    for (int y = std::max(cy, 0); y < std::min(cy + ch, b.height); ++y)
        for (int x = std::max(cx, 0); x < std::min(cx + cw, b.width); ++x)
            out.setPixel(x, y, b.getPixel(x, y));
    return out;
}

// The rows that hold ink in either bitmap, as "#" and ".", side by side, for failure messages.
std::string art(const MonoBitmap& a, const MonoBitmap& b)
{
    std::string out;
    // Both bitmaps are read with the size of the first, so they must be equally large.
    for (int y = 0; y < a.height; ++y) {
        std::string left, right;
        bool any = false;
        for (int x = 0; x < a.width; ++x) {
            left += a.getPixel(x, y) ? '#' : '.';
            right += b.getPixel(x, y) ? '#' : '.';
            any = any || a.getPixel(x, y) || b.getPixel(x, y);
        }
        if (any)
            out += std::to_string(y) + " " + left + "  " + right + "\n";
    }
    return out;
}

// Rows that hold ink.
int inkRows(const MonoBitmap& b)
{
    int n = 0;
    for (int y = 0; y < b.height; ++y) {
        bool any = false;
        for (int x = 0; x < b.width && !any; ++x)
            any = b.getPixel(x, y);
        n += any;
    }
    return n;
}

TEST_F(TextRendererTest, WithoutFaceTheBuiltinFontServes)
{
    TextRenderer r(Seam::calls());
    EXPECT_FALSE(r.has_face());
    MonoBitmap drawn(64, 24);
    r.draw_text(drawn, "Total", 3, 20, true);
    MonoBitmap want(64, 24);
    // The cell is 12 rows high with 2 of them below the baseline, so a baseline at row 20 puts its
    // top at row 10. Five cells of 8 dots from column 3 fill columns 3 to 42.
    for (int i = 0; i < 5; ++i)
        want.blitRows(3 + 8 * i, 10, builtin_glyph(static_cast<unsigned char>("Total"[i])), 0, 0, 8, 12, 1,
                      0);
    EXPECT_EQ(drawn.bits, want.bits);
    EXPECT_GT(inkCount(drawn), 0);

    struct Case {
        std::string text;
        int width;
        int extents[4];
    };
    // Widths count characters, not bytes: the two bytes of \xc3\xa9 make a single cell of 8 dots.
    const Case cases[] = {
        {"Total", 40, {0, 0, 40, 12}},
        {"abc", 24, {0, 0, 24, 12}},
        {"\xc3\xa9", 8, {0, 0, 8, 12}}, // one character outside 32..127
        {"", 0, {0, 0, 0, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(r.text_width(cases[i].text), cases[i].width) << "case " << i;
        // Starting from -1 shows up an output that was never written, above all for the empty
        // text, whose expected values are zeros.
        int e[4] = {-1, -1, -1, -1};
        r.text_extents(cases[i].text, e[0], e[1], e[2], e[3]);
        EXPECT_EQ(std::vector<int>(e, e + 4), std::vector<int>(cases[i].extents, cases[i].extents + 4))
            << "case " << i;
    }
    EXPECT_EQ(r.height(), 12);
    EXPECT_EQ(r.descent(), 2);

    // a character outside 32..127 is a blank cell that still advances
    MonoBitmap blank(64, 24);
    r.draw_text(blank, "\xc3\xa9|", 0, 20, true);
    MonoBitmap bar(64, 24);
    bar.blitRows(8, 10, builtin_glyph('|'), 0, 0, 8, 12, 1, 0);
    EXPECT_EQ(blank.bits, bar.bits);
    // white text clears the same dots on black; empty text draws nothing
    MonoBitmap white(64, 24);
    white.fill(1);
    r.draw_text(white, "Total", 3, 20, false);
    r.draw_text(white, "", 3, 20, false);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(white.getPixel(x, y), 1 - drawn.getPixel(x, y)) << x << "," << y;
    // clipped: the dots inside the rectangle only
    MonoBitmap clipped(64, 24);
    // The clip leaves columns 5 to 24 and rows 12 to 16. It must not move the glyphs, so the
    // result is compared with a cut of the unclipped drawing.
    r.draw_text(clipped, "Total", 3, 20, true, 5, 12, 20, 5);
    EXPECT_EQ(clipped.bits, cut(drawn, 5, 12, 20, 5).bits);
    EXPECT_EQ(Seam::faces, 0);
}

TEST_F(TextRendererTest, FreeTypeThatCannotStartLeavesTheBuiltinFont)
{
    qortest::TempDir dir;
    // The capture has to be in place before the renderer is made, because the constructor itself
    // starts FreeType and logs the failure.
    qortest::LogCapture log(dir.path() + "/log.txt");
    Seam::failInit = true;
    TextRenderer r(Seam::calls());
    EXPECT_EQ(Seam::inits, 1);
    EXPECT_EQ(log.count(":emerg|Failed to init FreeType2"), 1) << log.text();

    EXPECT_FALSE(r.select_font("dejavu sans", 24, 0));
    EXPECT_FALSE(r.has_face());
    EXPECT_EQ(Seam::faces, 0);
    EXPECT_EQ(r.text_width("Total"), 40);
    EXPECT_EQ(r.height(), 12);
    MonoBitmap drawn(16, 16);
    r.draw_text(drawn, "A", 0, 12, true);
    // A baseline at 12 puts the top of the cell at row 2, so bitmap row 3 is row 1 of the glyph.
    EXPECT_EQ(drawn.row(3)[0], 0x30); // row 1 of the built-in "A"
}

TEST_F(TextRendererTest, SelectionLoadsAFaceOnlyWhenItMust)
{
    TextRenderer r(Seam::calls());
    struct Step {
        std::string family;
        int size;
        int style;
        int faces; // faces opened so far
    };
    // The count rises with a new family or style, not with a new size. The last step goes back to
    // a face used before and still opens a fourth, so earlier faces are not kept.
    const Step steps[] = {
        {"dejavu sans", 24, 0, 1},     {"dejavu sans", 24, 0, 1},      // the same selection: nothing happens
        {"dejavu sans", 24, 0x700, 2},                                 // another style: loaded anew
        {"dejavu sans", 30, 0x700, 2},                                 // another size: the face is sized anew
        {"dejavu sans", 30, 0x700, 2}, {"dejavu serif", 30, 0x700, 3}, // another family
        {"dejavu sans", 30, 0x700, 4},
    };
    int lastWidth = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_TRUE(r.select_font(steps[i].family, steps[i].size, steps[i].style)) << "step " << i;
        EXPECT_TRUE(r.has_face()) << "step " << i;
        EXPECT_EQ(Seam::faces, steps[i].faces) << "step " << i;
        const int width = r.text_width("Total 12.50");
        // Step 3 keeps the open face and goes from size 24 to 30. Advances cached at 24 would
        // merely repeat the width of step 2.
        if (i == 3) {
            EXPECT_GT(width, lastWidth) << "the caches were emptied on the size change";
        }
        lastWidth = width;
    }
    Reference bold("DejaVuSans-Bold.ttf", 30);
    int want = 0;
    for (const char16_t c : std::u16string(u"Total 12.50"))
        want += bold.advance(c);
    EXPECT_EQ(lastWidth, want);
}

TEST_F(TextRendererTest, FailedSelectionIsRemembered)
{
    TextRenderer r(Seam::calls());
    Seam::failFace = true;
    EXPECT_FALSE(r.select_font("dejavu sans", 24, 0));
    EXPECT_EQ(Seam::faces, 1);
    // the same selection again is taken as done: no second attempt, the built-in font serves
    Seam::failFace = false;
    // The true here says only that this selection is already the current one. Whether a face is in
    // use has to be asked with has_face(), which stays false.
    EXPECT_TRUE(r.select_font("dejavu sans", 24, 0));
    EXPECT_EQ(Seam::faces, 1);
    EXPECT_FALSE(r.has_face());
    // Two built-in cells of 8 dots.
    EXPECT_EQ(r.text_width("ab"), 16);
    // another size loads in full
    EXPECT_TRUE(r.select_font("dejavu sans", 20, 0));
    EXPECT_EQ(Seam::faces, 2);
    EXPECT_TRUE(r.has_face());
}

TEST_F(TextRendererTest, HeightAndDescentOfTheFace)
{
    TextRenderer r;
    ASSERT_TRUE(r.select_font("dejavu sans", 24, 0));
    Reference face("DejaVuSans.ttf", 24);
    const FT_Size_Metrics& m = face.face()->size->metrics;
    EXPECT_EQ(r.height(), (m.height + 32) / 64);
    // descent rounds with minus 32: a descender of 6 dots gives 5
    EXPECT_EQ(m.descender, -6 * 64);
    // In whole numbers (6 * 64 - 32) / 64 = 352 / 64 = 5, where rounding to the nearest would give
    // 6.
    EXPECT_EQ(r.descent(), 5);
}

TEST_F(TextRendererTest, WidthClassesOneAndNineScaleTheNormalFace)
{
    TextRenderer r(Seam::calls());
    const std::u16string text = u"MMMMiiii 1234";
    const std::string utf8 = "MMMMiiii 1234";
    struct Case {
        int size;
        int style;
        int widthClass;
        int faces;
    };
    // In these styles the second hex digit from the right is the width class: 0x90 is class 9. The
    // third case changes only the size, so it must reuse the open face and yet stay at double
    // width.
    const Case cases[] = {
        {24, 0x10, 1, 1}, {24, 0x90, 9, 2},
        {12, 0x90, 9, 2},                   // a size change keeps the scaling, without a new face
        {24, 0x50, 5, 3}, {24, 0x40, 4, 4}, // a width the faces have: the condensed face
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(r.select_font("dejavu sans", cases[i].size, cases[i].style)) << "case " << i;
        EXPECT_EQ(Seam::faces, cases[i].faces) << "case " << i;
        // the normal-width face scaled, not the condensed one that is nearer in width
        const char* file = cases[i].widthClass == 4 ? "DejaVuSansCondensed.ttf" : "DejaVuSans.ttf";
        Reference face(file, cases[i].size, cases[i].widthClass);
        // The advances are summed after each has been rounded, which can differ from rounding the
        // sum.
        int want = 0;
        for (const char16_t c : text)
            want += face.advance(c);
        EXPECT_EQ(r.text_width(utf8), want) << "case " << i;
    }
    ASSERT_TRUE(r.select_font("dejavu sans", 24, 0x90));
    const int wide = r.text_width("MMMM");
    ASSERT_TRUE(r.select_font("dejavu sans", 24, 0));
    const int normal = r.text_width("MMMM");
    ASSERT_TRUE(r.select_font("dejavu sans", 24, 0x10));
    const int narrow = r.text_width("MMMM");
    // Advances are rounded glyph by glyph at each width, so double and half hold only roughly.
    // Four dots are allowed for the four glyphs.
    EXPECT_NEAR(wide, 2 * normal, 4);
    EXPECT_NEAR(narrow, normal / 2, 4);
}

TEST_F(TextRendererTest, DotsEqualFreeTypeMonochromeRenderingCachedOrNot)
{
    TextRenderer r(Seam::calls());
    ASSERT_TRUE(r.select_font("dejavu sans", 24, 0));
    Reference face("DejaVuSans.ttf", 24);
    const std::string texts[] = {"Hello, World! 0.50", "Gr\xc3\xbc\xc3\x9f"
                                                       "e \xe2\x82\xac 5"};
    // The same texts in UTF-16, since the reference looks up one code unit per glyph. Both lists
    // must be kept in step.
    const std::u16string units[] = {u"Hello, World! 0.50", u"Grüße € 5"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        MonoBitmap want(320, 40);
        face.draw(want, units[i], 4, 30, false);
        // The first pass has to render glyphs not met before, while the second can take them from
        // the cache. Both must give the same dots.
        for (int pass = 0; pass < 2; ++pass) {
            MonoBitmap drawn(320, 40);
            r.draw_text(drawn, texts[i], 4, 30, true);
            EXPECT_EQ(drawn.bits, want.bits) << "text " << i << " pass " << pass;
        }
    }
    // the second drawing of the ASCII text came from the cache
    Seam::loads = 0;
    MonoBitmap again(320, 40);
    r.draw_text(again, texts[0], 4, 30, true);
    EXPECT_EQ(Seam::loads, 0);
}

TEST_F(TextRendererTest, GlyphsTallerThan32RowsAreDrawnButNotCached)
{
    TextRenderer r(Seam::calls());
    struct Case {
        int size;
        int loadsForTwoDrawings;
    };
    const Case cases[] = {{48, 2}, {24, 1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(r.select_font("dejavu sans", cases[i].size, 0)) << "case " << i;
        Reference face("DejaVuSans.ttf", cases[i].size);
        MonoBitmap want(64, 64);
        face.draw(want, u"M", 2, 50, false);
        // Set to zero after the selection and the reference drawing, so that just the two drawings
        // below are counted.
        Seam::loads = 0;
        for (int pass = 0; pass < 2; ++pass) {
            MonoBitmap drawn(64, 64);
            r.draw_text(drawn, "M", 2, 50, true);
            EXPECT_EQ(drawn.bits, want.bits) << "case " << i << " pass " << pass;
        }
        EXPECT_EQ(Seam::loads, cases[i].loadsForTwoDrawings) << "case " << i;
        // These two checks guard the test's own premise: "M" must really exceed 32 rows at size 48
        // and not at 24, or the load counts would prove nothing about the limit.
        EXPECT_EQ(inkRows(want) > 32, cases[i].size == 48) << "case " << i;
        EXPECT_EQ(face.rows('M') > 32, cases[i].size == 48) << "case " << i;
    }
}

TEST_F(TextRendererTest, ClippedDrawingPlacesGlyphsByTheirInkAndStaysInside)
{
    TextRenderer r(Seam::calls());
    ASSERT_TRUE(r.select_font("dejavu sans", 48, 0));
    Reference face("DejaVuSans.ttf", 48);
    // the rounded bearing and ink edge of "o" differ: the clipped drawing uses the ink edge, cached or not
    ASSERT_EQ(face.bearing('o'), 2);
    ASSERT_EQ(face.inkLeft('o'), 3);
    const std::string text = "oW jo";
    // the unclipped drawing puts each bitmap at the pen, without its bearing
    MonoBitmap unclipped(300, 80);
    r.draw_text(unclipped, text, 10, 60, true);
    MonoBitmap atPen(300, 80);
    face.draw(atPen, u"oW jo", 10, 60, false);
    EXPECT_EQ(unclipped.bits, atPen.bits) << art(unclipped, atPen);
    MonoBitmap withBearing(300, 80);
    face.draw(withBearing, u"oW jo", 10, 60, true);
    ASSERT_NE(withBearing.bits, atPen.bits);
    struct Case {
        int x, y, w, h;
    };
    // The first clip cuts nothing off, yet its expected dots are those placed by the ink edge:
    // passing a clip at all changes the placement. The others take an inner piece, the rows from
    // just above the baseline down, and a single column.
    const Case clips[] = {{0, 0, 300, 80}, {20, 30, 50, 20}, {0, 55, 300, 25}, {100, 0, 1, 80}};
    for (size_t i = 0; i < std::size(clips); ++i) {
        const Case& c = clips[i];
        for (int pass = 0; pass < 2; ++pass) { // glyphs and boxes measured, then cached
            MonoBitmap drawn(300, 80);
            r.draw_text(drawn, text, 10, 60, true, c.x, c.y, c.w, c.h);
            const MonoBitmap want = cut(withBearing, c.x, c.y, c.w, c.h);
            EXPECT_EQ(drawn.bits, want.bits) << "clip " << i << " pass " << pass << "\n" << art(drawn, want);
            MonoBitmap white(300, 80);
            white.fill(1);
            r.draw_text(white, text, 10, 60, false, c.x, c.y, c.w, c.h);
            // The bitmap has 24000 dots, and white text must clear as many as black text sets
            // under the same clip. Only the number is compared, not the places.
            EXPECT_EQ(inkCount(white), 300 * 80 - inkCount(drawn)) << "clip " << i << " pass " << pass;
        }
    }
}

TEST_F(TextRendererTest, ClippedDrawingStopsPastTheRightEdge)
{
    const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    struct Case {
        int x, y, w, h;
        int maxLoads;
    };
    // An uncached character costs one load for its box and another for its glyph if it is drawn.
    // The 62 characters therefore take 124 loads when all are drawn and 62 when all lie outside
    // the clip.
    const Case cases[] = {
        {0, 0, 30, 40, 6},                                   // two or three glyphs, then the pen is past
        {0, 0, 4000, 40, 2 * static_cast<int>(text.size())}, // all drawn: box and glyph of each
        {0, 40, 4000, 20, static_cast<int>(text.size())},    // all below the ink: boxes only
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case needs a fresh renderer, because boxes and glyphs cached by an earlier one
        // would lower the count.
        TextRenderer r(Seam::calls());
        ASSERT_TRUE(r.select_font("dejavu sans", 24, 0));
        Seam::loads = 0;
        MonoBitmap drawn(4000, 60);
        r.draw_text(drawn, text, 0, 30, true, cases[i].x, cases[i].y, cases[i].w, cases[i].h);
        EXPECT_LE(Seam::loads, cases[i].maxLoads) << "case " << i;
        // For the last two cases the lower bound equals the upper one, so the count must be exact.
        // The first may take 4 to 6, that is two or three characters.
        EXPECT_GE(Seam::loads, i == 0 ? 4 : cases[i].maxLoads) << "case " << i;
        // Cutting the drawing to its own clip must change nothing, which shows that no dot fell
        // outside.
        EXPECT_EQ(drawn.bits, cut(drawn, cases[i].x, cases[i].y, cases[i].w, cases[i].h).bits)
            << "case " << i;
        EXPECT_EQ(inkCount(drawn) > 0, i != 2) << "case " << i;
    }
}

TEST_F(TextRendererTest, ExtentsBoundTheInkAndHoldThePenStart)
{
    TextRenderer r(Seam::calls());
    ASSERT_TRUE(r.select_font("dejavu serif", 32, 0));
    const std::string texts[] = {"Total", "gjy", "-", "W.", "\xe2\x82\xac"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        int box[2][4];
        for (int pass = 0; pass < 2; ++pass) // measured, then from the cache
            r.text_extents(texts[i], box[pass][0], box[pass][1], box[pass][2], box[pass][3]);
        EXPECT_EQ(std::vector<int>(box[0], box[0] + 4), std::vector<int>(box[1], box[1] + 4)) << "text " << i;
        const int x = box[0][0], y = box[0][1], w = box[0][2], h = box[0][3];
        // y is relative to the baseline and grows downwards. The box must touch the baseline even
        // for "-", whose ink lies wholly above it.
        EXPECT_LE(y, 0) << "text " << i;
        EXPECT_GE(y + h, 0) << "text " << i;
        EXPECT_GT(w, 0) << "text " << i;
        // the dots drawn with bearings lie in the box, give or take the rounding of its edges
        MonoBitmap drawn(300, 120);
        // The clip spans the whole bitmap, so it removes nothing but selects the placement by ink
        // edge.
        r.draw_text(drawn, texts[i], 100, 60, true, 0, 0, 300, 120);
        ASSERT_GT(inkCount(drawn), 0) << "text " << i;
        // The box is moved to the pen at (100, 60) and widened by one dot on each side. If cutting
        // to it loses no ink, all of the text lay within.
        EXPECT_EQ(inkCount(cut(drawn, 100 + x - 1, 60 + y - 1, w + 2, h + 2)), inkCount(drawn))
            << "text " << i;
    }
    int e[4] = {-1, -1, -1, -1};
    r.text_extents("", e[0], e[1], e[2], e[3]);
    EXPECT_EQ(std::vector<int>(e, e + 4), std::vector<int>(4, 0));
    EXPECT_EQ(r.text_width(""), 0);
}

} // namespace
} // namespace qorprt
