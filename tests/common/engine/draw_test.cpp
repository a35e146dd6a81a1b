// The drawing walk over Blocks whose geometry the test sets by hand (screen rectangles in device
// pixels), checked through the drawing calls the device-less back end records.
#include "engine_test_support.h"

#include "common/geometry/css_box.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using qorhtml::CSSBox;
using qorhtml::StubBackend;
using Block = qorhtml::HtmlCore::Block;

// A child of `parent` with the given type and text, placed at (x, y) with size w x h (device pixels
// at zoom 1: screen and CSS sizes are the same).
Block* add(StubBackend& engine, Block* parent, int type, int x, int y, int w, int h,
           const std::string& text = "")
{
    Block* child = qortest::addPlaced(engine, parent, type, x, y, w, h, text);
    // Registers the z level the child has at this moment. Tests that change z_level on the
    // returned Block rely on paint to collect the levels again.
    engine.collect_z(child);
    return child;
}

// Gives one width, style and colour to all four sides in all five states, so that a case can
// switch engine.state and still have a border. Only the default style is solid; the shading cases
// pass outset or inset.
void solidBorder(Block* b, int width, uint32_t style = CSSBox::kSolid, uint32_t color = 0x102030FF)
{
    for (int side = 0; side < 4; ++side) {
        b->box->border_widths[side].parse(std::to_string(width).c_str(), 1);
        for (int s = 0; s < 5; ++s) {
            b->box->border_styles[s][side] = style;
            b->box->border_colors[s][side] = color;
        }
    }
}

// Paints every z level as draw() does, without placing (the geometry is the test's).
std::string paint(StubBackend& engine)
{
    // Drops whatever was recorded while the case was built, so the log starts at the first pass.
    engine.clear_draw_log();
    // the tests set z levels after adding Blocks: collect them again, without recursion
    std::vector<Block*> stack = {&engine.root};
    // An explicit stack, because one test nests 20,000 Blocks and recursion that deep could
    // exhaust the call stack. The levels go into a set, so the order of the visits does not
    // matter.
    while (!stack.empty()) {
        Block* b = stack.back();
        stack.pop_back();
        engine.z_levels.insert(b->z_level);
        for (auto& child : b->children)
            stack.push_back(child.get());
    }
    // The set runs from the lowest level up, so higher levels are painted over lower ones. Each
    // pass starts again at the root, and current_z tells draw_block which Blocks to paint.
    for (int z : engine.z_levels) {
        engine.current_z = z;
        engine.draw_block(&engine.root);
    }
    return engine.draw_log().text();
}

TEST(DrawWalk, Cases)
{
    struct Case {
        const char* what;
        std::function<void(StubBackend&)> build;
        // The whole log as one string, so order, numbers and the pairing of push and pop all
        // count. In these cases a mask line ends in inside when a background follows and in
        // outside when there is only a border.
        const char* want;
    } cases[] = {
        {"background and solid border: border sides, then the background in the padding box",
         [](StubBackend& e) {
             // A border of 2 takes 4 off each dimension, so the fill starts at 12 22 and measures
             // 96 by 36.
             Block* d = add(e, &e.root, Block::DIV, 10, 20, 100, 40);
             solidBorder(d, 2);
             d->background_color[0] = 0xFF0000FF;
         },
         "pass z=0\n"
         "push_paint_mask 10 20 100 40 widths 2 2 2 2 radii 0 0 0 0 0 0 0 0 colors #102030ff #102030ff "
         "#102030ff #102030ff inside\n"
         "set_color #ff0000ff\n"
         "fill_rect 12 22 96 36\n"
         "pop_paint_mask\n"},
        {"border without background: the mask is still pushed and popped",
         [](StubBackend& e) { solidBorder(add(e, &e.root, Block::DIV, 0, 0, 50, 30), 1); },
         "pass z=0\n"
         "push_paint_mask 0 0 50 30 widths 1 1 1 1 radii 0 0 0 0 0 0 0 0 colors #102030ff #102030ff "
         "#102030ff #102030ff outside\n"
         "pop_paint_mask\n"},
        {"outset and inset shading",
         [](StubBackend& e) {
             // A dark side has 0.6 of each channel: 255 gives 153, 0x99. A light side goes 0.4 of
             // the way to 255, so white stays white. For the inset box below, 128 gives 76.8, cut
             // to 0x4c, and 178.8, cut to 0xb2, with the two pairs of sides swapped.
             solidBorder(add(e, &e.root, Block::DIV, 0, 0, 20, 20), 2, CSSBox::kOutset, 0xFFFFFFFF);
             solidBorder(add(e, &e.root, Block::DIV, 0, 30, 20, 20), 2, CSSBox::kInset, 0x808080FF);
         },
         "pass z=0\n"
         "push_paint_mask 0 0 20 20 widths 2 2 2 2 radii 0 0 0 0 0 0 0 0 colors #ffffffff #999999ff "
         "#999999ff #ffffffff outside\n"
         "pop_paint_mask\n"
         "push_paint_mask 0 30 20 20 widths 2 2 2 2 radii 0 0 0 0 0 0 0 0 colors #4c4c4cff #b2b2b2ff "
         "#b2b2b2ff #4c4c4cff outside\n"
         "pop_paint_mask\n"},
        {"inset in the active state",
         [](StubBackend& e) {
             Block* d = add(e, &e.root, Block::DIV, 0, 0, 20, 20);
             solidBorder(d, 2, CSSBox::kOutset, 0xC0C0C0FF);
             // State 1 alone turns to inset; the others stay outset. The log begins with the dark
             // 0x73, 0.6 of 0xC0, which shows that the style was read from the row of the engine's
             // state.
             for (int side = 0; side < 4; ++side)
                 d->box->border_styles[1][side] = CSSBox::kInset;
             e.state = 1;
         },
         "pass z=0\n"
         "push_paint_mask 0 0 20 20 widths 2 2 2 2 radii 0 0 0 0 0 0 0 0 colors #737373ff #d9d9d9ff "
         "#d9d9d9ff #737373ff outside\n"
         "pop_paint_mask\n"},
        {"percentage and pixel radii",
         [](StubBackend& e) {
             Block* d = add(e, &e.root, Block::DIV, 0, 0, 80, 40);
             solidBorder(d, 1);
             d->background_color[0] = 0x00FF00FF;
             // Corner 0 gets percentages, the others pixels. The 50% is taken of the whole box
             // with its borders, 80 across and 40 down, which gives 40 20; the log lists a
             // horizontal and a vertical radius for each corner.
             for (int c = 0; c < 4; ++c) {
                 d->box->radius_h[c].parse(c == 0 ? "50%" : "6px", 1);
                 d->box->radius_v[c].parse(c == 0 ? "50%" : "6px", 1);
             }
         },
         "pass z=0\n"
         "push_paint_mask 0 0 80 40 widths 1 1 1 1 radii 40 20 6 6 6 6 6 6 colors #102030ff #102030ff "
         "#102030ff #102030ff inside\n"
         "set_color #00ff00ff\n"
         "fill_rect 1 1 78 38\n"
         "pop_paint_mask\n"},
        {"zoom 1.5: widths and pixel radii zoomed",
         [](StubBackend& e) {
             // Halves round up: a width of 3 becomes 4.5 and then 5, a radius of 5 becomes 7.5 and
             // then 8. The 60 by 30 rectangle is already in device pixels and is not zoomed.
             e.zoom = 1.5f;
             Block* d = add(e, &e.root, Block::DIV, 0, 0, 60, 30);
             solidBorder(d, 3);
             for (int c = 0; c < 4; ++c) {
                 d->box->radius_h[c].parse("5px", 1);
                 d->box->radius_v[c].parse("5px", 1);
             }
         },
         "pass z=0\n"
         "push_paint_mask 0 0 60 30 widths 5 5 5 5 radii 8 8 8 8 8 8 8 8 colors #102030ff #102030ff "
         "#102030ff #102030ff outside\n"
         "pop_paint_mask\n"},
        {"z levels: each pass paints its own Blocks, children of other levels still visited",
         [](StubBackend& e) {
             Block* low = add(e, &e.root, Block::DIV, 0, 0, 50, 50);
             low->background_color[0] = 0x111111FF;
             low->z_level = 0;
             Block* high = add(e, low, Block::DIV, 10, 10, 20, 20);
             high->background_color[0] = 0x222222FF;
             high->z_level = 2;
             // Level 0 inside level 2 inside level 0. The first pass must go through high without
             // painting it to reach inner, and the second then paints high over inner, which lies
             // wholly within it.
             Block* inner = add(e, high, Block::DIV, 12, 12, 5, 5);
             inner->background_color[0] = 0x333333FF;
             inner->z_level = 0;
         },
         "pass z=0\n"
         "push_paint_mask 0 0 50 50 widths 0 0 0 0 radii 0 0 0 0 0 0 0 0 colors #00000000 #00000000 "
         "#00000000 #00000000 inside\n"
         "set_color #111111ff\n"
         "fill_rect 0 0 50 50\n"
         "pop_paint_mask\n"
         "push_paint_mask 12 12 5 5 widths 0 0 0 0 radii 0 0 0 0 0 0 0 0 colors #00000000 #00000000 "
         "#00000000 #00000000 inside\n"
         "set_color #333333ff\n"
         "fill_rect 12 12 5 5\n"
         "pop_paint_mask\n"
         "pass z=2\n"
         "push_paint_mask 10 10 20 20 widths 0 0 0 0 radii 0 0 0 0 0 0 0 0 colors #00000000 #00000000 "
         "#00000000 #00000000 inside\n"
         "set_color #222222ff\n"
         "fill_rect 10 10 20 20\n"
         "pop_paint_mask\n"},
        {"a subtree wholly outside the device clip is skipped",
         [](StubBackend& e) {
             e.set_device_clip(0, 0, 100, 100);
             Block* in = add(e, &e.root, Block::DIV, 0, 0, 50, 50);
             in->background_color[0] = 0x111111FF;
             Block* out = add(e, &e.root, Block::DIV, 0, 200, 50, 50);
             out->background_color[0] = 0x222222FF;
             // At y 20 this child is inside the clip, but its parent at y 200 is not. It is
             // missing from the log because the parent's rectangle decides for the whole subtree.
             add(e, out, Block::DIV, 0, 20, 10, 10)->background_color[0] = 0x333333FF;
         },
         "pass z=0\n"
         "push_paint_mask 0 0 50 50 widths 0 0 0 0 radii 0 0 0 0 0 0 0 0 colors #00000000 #00000000 "
         "#00000000 #00000000 inside\n"
         "set_color #111111ff\n"
         "fill_rect 0 0 50 50\n"
         "pop_paint_mask\n"},
        {"text fragment with underline and line-through, a space with its decorations only",
         [](StubBackend& e) {
             Block* p = add(e, &e.root, Block::P, 0, 0, 200, 20);
             // The lines follow from the box and the baseline: x 5 with width 40 ends at pixel 44,
             // the underline lies 3 below the baseline at 15 and the line-through 4 above it at 8.
             Block* f = add(e, p, Block::FRAGMENT, 5, 0, 40, 16, "Sale");
             f->baseline = 12;
             f->font = boost::make_shared<qorhtml::HtmlCore::FontStyle>("sans", 16, 2 | 4, 0x202020FF);
             Block* s = add(e, p, Block::SPACE, 45, 0, 8, 16, " ");
             s->baseline = 12;
             // Flag 8 draws a line along the top, here from 45 to 52. No text is drawn for the
             // space, so the log has a set_color but no set_font.
             s->font = boost::make_shared<qorhtml::HtmlCore::FontStyle>("sans", 16, 8, 0x0000FFFF);
         },
         "pass z=0\n"
         "set_font sans 16 #202020ff flags 0x6\n"
         "draw_text \"Sale\" 5 12\n"
         "draw_line 5 15 44 15\n"
         "draw_line 5 8 44 8\n"
         "set_color #0000ffff\n"
         "draw_line 45 0 52 0\n"},
        {"ellipsis at the padding edge of an overflow-hidden box",
         [](StubBackend& e) {
             Block* d = add(e, &e.root, Block::DIV, 0, 0, 40, 20);
             d->overflow = 1;
             // The text is 120 wide in a box of 40. The dots take 18, so they start at 40 - 18 =
             // 22, and the text is clipped to the 22 pixels before them.
             Block* f = add(e, d, Block::FRAGMENT, 0, 0, 120, 16, "Pre-authorisation");
             f->baseline = 12;
             f->font = boost::make_shared<qorhtml::HtmlCore::FontStyle>("sans", 12, INT_MIN, 0x000000FF);
             // Twelve pixels fit, so there are no dots and no clip. The baseline counts from the
             // fragment's own top: 20 + 12 gives 32.
             Block* g = add(e, d, Block::FRAGMENT, 0, 20, 12, 16, "ok");
             g->baseline = 12;
             g->font = f->font;
         },
         "pass z=0\n"
         "set_font sans 12 #000000ff flags 0x80000000\n"
         "draw_text \"...\" 22 12\n"
         "push_clip 0 3 22 12\n"
         "draw_text \"Pre-authorisation\" 0 12\n"
         "pop_clip\n"
         "set_font sans 12 #000000ff flags 0x80000000\n"
         "draw_text \"ok\" 0 32\n"},
        {"an image at its content box, a video, an hr shaded and plain",
         [](StubBackend& e) {
             Block* img = add(e, &e.root, Block::IMG, 4, 4, 20, 10);
             img->image = e.create_image(img, "logo-20x10.png");
             Block* video = add(e, &e.root, Block::VIDEO, 30, 4, 20, 10);
             // Must be on before create_video asks the back end for a player.
             e.offer_video = true;
             video->video = e.create_video("clip.mp4", {});
             // The two lines take the middle rows of the 4 pixel box, 21 and 22. The first has
             // half of 0x80, which is 0x40, and the second goes halfway to 255, which is 0xbf.
             Block* hr = add(e, &e.root, Block::HR, 0, 20, 100, 4);
             hr->font = boost::make_shared<qorhtml::HtmlCore::FontStyle>("times", 12, 0, 0x808080FF);
             // Text on an hr makes it plain, so both lines keep the font's colour. The document
             // build puts such a text there for the noshade attribute.
             Block* plain = add(e, &e.root, Block::HR, 0, 30, 100, 4, "noshade");
             plain->font = hr->font;
         },
         "pass z=0\n"
         "image.draw 4 4 20 10\n"
         "video.start\n"
         "set_color #404040ff\n"
         "draw_line 0 21 100 21\n"
         "set_color #bfbfbfff\n"
         "draw_line 0 22 100 22\n"
         "set_color #808080ff\n"
         "draw_line 0 31 100 31\n"
         "set_color #808080ff\n"
         "draw_line 0 32 100 32\n"},
        {"list markers: letters, roman numerals and bullets",
         [](StubBackend& e) {
             // The style byte, then the number of the first item: a26 gives z, and 27 gives aa. A
             // marker ends at the left edge of its item: five characters of 6 pixels start at 30 -
             // 30 = 0, and the ten of the roman 1999 at 30 - 60 = -30.
             Block* ol = add(e, &e.root, Block::OL, 0, 0, 100, 60, "a26");
             add(e, ol, Block::LI, 30, 0, 70, 20);
             add(e, ol, Block::LI, 30, 20, 70, 20);
             Block* roman = add(e, &e.root, Block::OL, 0, 60, 100, 40, "I1999");
             add(e, roman, Block::LI, 30, 60, 70, 20);
             Block* ul = add(e, &e.root, Block::UL, 0, 100, 100, 20);
             add(e, ul, Block::LI, 30, 100, 70, 20);
         },
         "pass z=0\n"
         "set_font times 12 #000000ff flags 0x0\n"
         "draw_text \"  z. \" 0 9\n"
         "set_font times 12 #000000ff flags 0x0\n"
         "draw_text \" aa. \" 0 29\n"
         "set_font times 12 #000000ff flags 0x0\n"
         "draw_text \" MCMXCIX. \" -30 69\n"
         "set_font times 12 #000000ff flags 0x0\n"
         "draw_text \"•\" 18 109\n"},
        {"controls and scroll areas paint themselves; a select paints no background",
         [](StubBackend& e) {
             Block* b = add(e, &e.root, Block::BUTTON, 0, 0, 50, 20);
             b->input = e.create_input(b, 11, qorhtml::HtmlCore::InheritedStyle(), {}, nullptr);
             // The control paints itself, so this grey never reaches the log.
             b->background_color[0] = 0xC0C0C0FF;
             Block* d = add(e, &e.root, Block::DIV, 0, 20, 50, 50);
             d->scroll_area = e.create_scroll_area(d, 1, "");
             // This select has no control attached, yet its white is not filled either: the type
             // alone is enough to leave it out.
             Block* sel = add(e, &e.root, Block::SELECT, 0, 80, 50, 20);
             sel->background_color[0] = 0xFFFFFFFF;
         },
         "pass z=0\n"
         "input.draw kind 11\n"
         "scroll_area.attach_block 0 20 50 50\n"},
        {"border and background images",
         [](StubBackend& e) {
             Block* d = add(e, &e.root, Block::DIV, 0, 0, 40, 40);
             // Set for state 0, the one painted here. The image covers the padding box, 38 by 38
             // inside a border of 1.
             d->bg_image.set(0, e.create_bg_image("url(x.png)"));
             solidBorder(d, 1);
             // With a border image no paint mask is pushed: the colour fills the full 40 by 40 and
             // the frame is drawn over it.
             Block* framed = add(e, &e.root, Block::DIV, 0, 50, 40, 40);
             framed->background_color[0] = 0x00FF00FF;
             // Zeroed first, so the image source for state 0 is the only declaration in the table.
             qorhtml::CSS::DeclarationTable table = {};
             table[0][qorhtml::CSS::BORDER_IMAGE_SOURCE] = "url(frame.png)";
             framed->border_image.set(0, e.create_border_image(framed, table, 0));
         },
         "pass z=0\n"
         "push_paint_mask 0 0 40 40 widths 1 1 1 1 radii 0 0 0 0 0 0 0 0 colors #102030ff #102030ff "
         "#102030ff #102030ff inside\n"
         "bg_image.set_geometry 1 1 38 38\n"
         "bg_image.draw 1 1 38 38\n"
         "pop_paint_mask\n"
         "set_color #00ff00ff\n"
         "fill_rect 0 50 40 40\n"
         "border_image.draw 0 50 40 40\n"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::string got;
        {
            // The engine is destroyed at the end of this block; got holds a copy of the log and
            // outlives it.
            StubBackend engine(240, 320);
            cases[i].build(engine);
            got = paint(engine);
        }
        // With the variable set, each log is printed between CASE and ENDCASE, ready to be
        // compared with the expected string after an intended change. The result of the test is
        // not affected.
        if (std::getenv("QOR_PRINT_DRAW_CASES"))
            std::printf("CASE %zu\n%sENDCASE\n", i, got.c_str());
        EXPECT_EQ(cases[i].want, got) << "case " << i << ": " << cases[i].what;
    }
}

// The marker of the first item of an ol whose text (style byte and first number) is given.
TEST(DrawWalk, ListMarkers)
{
    struct Case {
        // A byte that names no style, such as x, numbers in decimal, and so does a with 0, since
        // the letters begin at 1. The row 10 is style 1 with number 0, not ten.
        const char* ol_text;
        // Padding counts: letters and decimals fill three characters, short numerals six. 676 is
        // 25 * 26 + 26, hence yz, and 677 gives question marks. Numerals stop after ten letters,
        // so 3888 is shown without its final XVIII.
        const char* want;
    } cases[] = {
        {"a1", "  a. "},         {"a6", "  f. "},
        {"A27", " AA. "},        {"a676", " yz. "},
        {"a677", " ??. "},       {"I4", "    IV. "},
        {"I1999", " MCMXCIX. "}, {"I3888", " MMMDCCCLXX. "},
        {"i9", "    ix. "},      {"10", "  0. "},
        {"1-5", " -5. "},        {"x12", " 12. "},
        {"a0", "  0. "},         {"I99999999999", " MMMMMMMMMM. "},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(240, 320);
        Block* ol = add(engine, &engine.root, Block::OL, 0, 0, 100, 20, cases[i].ol_text);
        add(engine, ol, Block::LI, 100, 0, 100, 20);
        const std::string log = paint(engine);
        // The quotes belong to the search, so the leading spaces must match too.
        EXPECT_NE(std::string::npos, log.find("draw_text \"" + std::string(cases[i].want) + "\""))
            << "case " << i << ": " << cases[i].ol_text << "\n"
            << log;
    }
}

TEST(DrawWalk, OrderedItemsOnTwoLevelsNumberEachPassFromTheStart)
{
    StubBackend engine(240, 320);
    Block* ol = add(engine, &engine.root, Block::OL, 0, 0, 100, 60, "11");
    add(engine, ol, Block::LI, 60, 0, 40, 20);
    // Painted only in the pass for level 1, where it counts as the first item. The pass for level
    // 0 skips it without using up a number, so the third item shows 2.
    add(engine, ol, Block::LI, 60, 20, 40, 20)->z_level = 1;
    add(engine, ol, Block::LI, 60, 40, 40, 20);
    EXPECT_EQ("pass z=0\n"
              "set_font times 12 #000000ff flags 0x0\n"
              "draw_text \"  1. \" 30 9\n"
              "set_font times 12 #000000ff flags 0x0\n"
              "draw_text \"  2. \" 30 49\n"
              "pass z=1\n"
              "set_font times 12 #000000ff flags 0x0\n"
              "draw_text \"  1. \" 30 29\n",
              paint(engine));
}

// Static children first, positioned ones after, in document order within each pass.
TEST(DrawWalk, PositionedChildrenAfterStaticOnes)
{
    StubBackend engine(240, 320);
    Block* a = add(engine, &engine.root, Block::DIV, 0, 0, 10, 10);
    // Earlier in the document and on the same rectangle, but painted second because it is
    // positioned. Both Blocks are on level 0, so the order is settled within one pass.
    a->position = 2;
    a->background_color[0] = 0xAAAAAAFF;
    add(engine, &engine.root, Block::DIV, 0, 0, 10, 10)->background_color[0] = 0xBBBBBBFF;
    const std::string log = paint(engine);
    EXPECT_LT(log.find("#bbbbbbff"), log.find("#aaaaaaff")) << log;
}

// A tree nested deeper than the build makes is walked only to the build's depth, without recursing further.
TEST(DrawWalk, NestingBeyondTheBuildCapIsNotPainted)
{
    StubBackend engine(240, 320);
    Block* parent = &engine.root;
    for (int i = 0; i < 20000; ++i) {
        parent = add(engine, parent, Block::DIV, 0, 0, 10, 10);
        parent->background_color[0] = 0x010101FF;
    }
    const std::string log = paint(engine);
    size_t fills = 0;
    // Each painted div fills once, so the count is the depth reached. Searching from at + 1 steps
    // past the last match, which would otherwise be found again without end.
    for (size_t at = log.find("fill_rect"); at != std::string::npos; at = log.find("fill_rect", at + 1))
        ++fills;
    // A range, so the test holds the walk near the build's depth without fixing the exact number.
    EXPECT_GT(fills, 150u);
    EXPECT_LT(fills, 250u);
    // the chain is released iteratively by the test, not by 20,000 nested destructors
    while (!engine.root.children.empty()) {
        // This handle keeps the child alive while the root lets go of it. The swap then hands the
        // grandchildren to the root, so the child dies at the end of the round with an empty list
        // and its destructor goes no deeper.
        auto child = engine.root.children.back();
        engine.root.children.clear();
        engine.root.children.swap(child->children);
    }
}

} // namespace
