// Block layout: width and height requests, sizes by type, box-sizing and auto margins, positioned
// children, content alignment, extents, the layout cache and relayout on resize, placement at a zoom.
#include "common/engine/layout/table_width.h"
#include "common/geometry/css_box.h"
#include "engine_test_support.h"
#include "support/test_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;
typedef qorhtml::SizeRequest Request;

// The stub back end's default font (12 px) advances 6 px per character, ascent 9, descent 3: a line
// of text is 12 px high with its baseline at 9.

using qortest::loaded;

using qortest::named;

// "x,y wxh c=WxH e=WxH b=N": position, margin box, content, extent and baseline.
std::string geometry(const Block& b)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%d,%d %dx%d c=%dx%d e=%dx%d b=%d", b.x, b.y, b.width, b.height,
                  b.content_width, b.content_height, b.extent_width, b.extent_height, b.baseline);
    return text;
}

struct RequestCase {
    const char* body; // holds an element named "a"
    Request w, h;
    const char* want;
};

void runRequestCases(const RequestCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        Request w = cases[i].w, h = cases[i].h;
        engine->layout(a, w, h, 0);
        EXPECT_EQ(cases[i].want, geometry(*a)) << "case " << i << ": " << cases[i].body;
    }
}

TEST(BlockLayout, WidthRequestModesAndCssSizes)
{
    const RequestCase cases[] = {
        // a block fills an exact width; at most / no limit leave it at its content
        {"<div name=a>xxxx</div>", {2, 300}, {2, 200}, "0,0 300x12 c=24x12 e=300x12 b=9"},
        {"<div name=a>xxxx</div>", {1, 300}, {2, 200}, "0,0 24x12 c=24x12 e=24x12 b=9"},
        {"<div name=a>xxxx</div>", {0, 0}, {0, 0}, "0,0 24x12 c=24x12 e=24x12 b=9"},
        // margins come off the offered width and are added back
        {"<div name=a style='margin:10px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 300x32 c=44x32 e=300x32 b=19"},
        // an explicit width replaces the request; paddings are added to it
        {"<div name=a style='width:100px;padding:5px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 110x22 c=34x22 e=110x22 b=14"},
        {"<div name=a style='width:50%'>xxxx</div>", {2, 300}, {2, 200}, "0,0 150x12 c=24x12 e=150x12 b=9"},
        // a percentage of no limit has no pixels: the block takes its content
        {"<div name=a style='width:50%'>xxxx</div>", {0, 0}, {0, 0}, "0,0 24x12 c=24x12 e=24x12 b=9"},
        {"<div name=a style='height:30px;padding:5px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 300x40 c=34x22 e=300x40 b=14"},
        // a negative request counts as exactly 0
        {"<div name=a>xxxx</div>", {2, -50}, {1, -5}, "0,0 0x12 c=24x12 e=24x12 b=9"},
        // an inline-block shrinks to its content unless it has a width
        {"<div name=a style='display:inline-block'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 24x12 c=24x12 e=24x12 b=9"},
        {"<div name=a style='display:inline-block;width:100px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 100x12 c=24x12 e=100x12 b=9"},
    };
    runRequestCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(BlockLayout, BoxSizing)
{
    const RequestCase cases[] = {
        // border-box: borders and paddings come out of the width, margins do not
        {"<div name=a style='box-sizing:border-box;width:100px;padding:10px;border:2px solid'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 100x36 c=48x36 e=100x36 b=21"},
        {"<div name=a style='box-sizing:border-box;width:100px;padding:10px;margin:5px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 110x42 c=54x42 e=110x42 b=24"},
        {"<div name=a style='box-sizing:border-box;height:50px;padding:10px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 300x50 c=44x32 e=300x50 b=19"},
        // paddings larger than the border-box width keep its outer width; the content box is empty
        {"<div name=a style='box-sizing:border-box;width:10px;padding:20px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 10x52 c=64x52 e=64x52 b=29"},
        {"<div name=a style='box-sizing:content-box;width:100px;padding:10px'>xxxx</div>",
         {2, 300},
         {2, 200},
         "0,0 120x32 c=44x32 e=120x32 b=19"},
    };
    runRequestCases(cases, sizeof(cases) / sizeof(cases[0]));
}

// A border-box keeps the outer size it declares even below its borders and paddings, as small fixed
// buttons and keypad keys do on the terminal; only the content box handed on is clamped at 0.
TEST(BlockLayout, BorderBoxBelowItsEdgesKeepsItsOuterSize)
{
    struct Case {
        const char* element; // the element named "a", placed in a 300 x 200 page at zoom 1
        int outerW, outerH;  // its border box
        int contentW, contentH;
    };
    const Case cases[] = {
        {"<div name=a style='box-sizing:border-box;width:10px;height:10px;padding:10px'>x</div>", 10, 10, 0,
         0},
        {"<div name=a style='box-sizing:border-box;width:30px;height:30px;padding:10px'>x</div>", 30, 30, 10,
         10},
        {"<div name=a style='box-sizing:border-box;width:10px;height:40px;padding:10px;border:3px "
         "solid'>x</div>",
         10, 40, 0, 14},
        {"<div name=a style='box-sizing:border-box;width:10px;padding:10px;margin:4px'>x</div>", 10, 32, 0,
         12},
        {"<button name=a style='box-sizing:border-box;width:8px;height:8px;padding:6px;border:2px "
         "solid'>1</button>",
         8, 8, 0, 0},
        {"<button name=a style='box-sizing:border-box;width:40px;height:30px;padding:6px;border:2px "
         "solid'>1</button>",
         40, 30, 24, 14},
        {"<input name=a type=text style='box-sizing:border-box;width:10px;height:10px;padding:10px'>", 10, 10,
         0, 0},
        // content-box sizes are unchanged
        {"<div name=a style='width:10px;height:10px;padding:10px'>x</div>", 30, 30, 10, 10},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].element, 300, 200);
        engine->place_block(&engine->root, 0, 0);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        int x, y, w, h;
        a->border_box(x, y, w, h);
        EXPECT_EQ(w, cases[i].outerW) << "case " << i << ": " << cases[i].element;
        EXPECT_EQ(h, cases[i].outerH) << "case " << i << ": " << cases[i].element;
        a->content_box(x, y, w, h);
        EXPECT_EQ(w, cases[i].contentW) << "case " << i << ": " << cases[i].element;
        EXPECT_EQ(h, cases[i].contentH) << "case " << i << ": " << cases[i].element;
        a->padding_box(x, y, w, h);
        EXPECT_GE(w, 0) << "case " << i;
        EXPECT_GE(h, 0) << "case " << i;
    }
}

TEST(BlockLayout, AutoMarginsCountNothingAndAlignTheBlock)
{
    struct Case {
        const char* body;
        const char* want;
        int align;
    } cases[] = {
        {"<div name=a style='width:100px;margin-left:auto;margin-right:auto'>xxxx</div>",
         "0,0 100x12 c=24x12 e=100x12 b=9", 2},
        {"<div name=a style='width:100px;margin-left:auto;margin-right:10px'>xxxx</div>",
         "0,0 110x12 c=34x12 e=110x12 b=9", 3},
        {"<div name=a style='width:100px;margin-right:auto;margin-left:10px'>xxxx</div>",
         "0,0 110x12 c=34x12 e=110x12 b=9", 1},
        {"<div name=a style='margin-left:auto;margin-right:auto'>xxxx</div>",
         "0,0 300x12 c=24x12 e=300x12 b=9", 2},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        Request w = {2, 300}, h = {2, 200};
        engine->layout(a, w, h, 0);
        EXPECT_EQ(cases[i].want, geometry(*a)) << "case " << i;
        EXPECT_EQ(cases[i].align, a->text_align) << "case " << i;
    }
}

TEST(BlockLayout, LeavesBySize)
{
    const RequestCase cases[] = {
        // images stand on the bottom of the line unless aligned otherwise
        {"<img name=a src='p-200x100.png' style='width:50px'>",
         {2, 300},
         {2, 200},
         "0,0 50x25 c=50x25 e=50x25 b=25"},
        {"<img name=a src='p-200x100.png' style='height:50px'>",
         {2, 300},
         {2, 200},
         "0,0 100x50 c=100x50 e=100x50 b=50"},
        {"<img name=a src='p-200x100.png'>", {2, 300}, {2, 200}, "0,0 200x100 c=200x100 e=200x100 b=100"},
        {"<img name=a src='p-200x100.png' style='width:50px;height:10px'>",
         {2, 300},
         {2, 200},
         "0,0 50x10 c=50x10 e=50x10 b=10"},
        {"<img name=a src='p-200x100.png' style='width:50%'>",
         {2, 300},
         {2, 200},
         "0,0 150x75 c=150x75 e=150x75 b=75"},
        {"<img name=a src='p-200x100.png' style='width:50px;vertical-align:middle'>",
         {2, 300},
         {2, 200},
         "0,0 50x25 c=50x25 e=50x25 b=12"},
        {"<img name=a src='p-200x100.png' style='width:50px;vertical-align:bottom'>",
         {2, 300},
         {2, 200},
         "0,0 50x25 c=50x25 e=50x25 b=25"},
        {"<img name=a src='p-200x100.png' style='width:50px;vertical-align:top'>",
         {2, 300},
         {2, 200},
         "0,0 50x25 c=50x25 e=50x25 b=-1"},
        {"<hr name=a style='margin:0'>", {2, 300}, {2, 200}, "0,0 300x4 c=300x4 e=300x4 b=0"},
        {"<hr name=a style='margin:0;width:40px'>", {2, 300}, {2, 200}, "0,0 40x4 c=40x4 e=40x4 b=0"},
        {"<br name=a>", {2, 300}, {2, 200}, "0,0 0x12 c=0x12 e=0x12 b=9"},
        // a form feed takes what the back end's form_feed answers (0 by default)
        {"<br name=a formfeed='1'>", {2, 300}, {2, 200}, "0,0 0x0 c=0x0 e=0x0 b=0"},
        // the stub's controls prefer 100x20 with baseline 15; CSS sizes override
        {"<input name=a style='border:none;margin:0;padding:0'>",
         {2, 300},
         {2, 200},
         "0,0 100x20 c=100x20 e=100x20 b=15"},
        {"<input name=a style='border:none;margin:0;padding:0;width:60px;height:30px'>",
         {2, 300},
         {2, 200},
         "0,0 60x30 c=60x30 e=60x30 b=20"},
        {"<input name=a style='border:none;margin:0;padding:0;vertical-align:top'>",
         {2, 300},
         {2, 200},
         "0,0 100x20 c=100x20 e=100x20 b=-1"},
    };
    runRequestCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(BlockLayout, ImageBorderBoxLosesItsPaddingsFirst)
{
    // the build gives images no box of their own; a back end or a later style step may
    std::unique_ptr<StubBackend> engine = loaded("<img name=a src='p-200x100.png' style='width:50px'>");
    Block* a = named(*engine, "a");
    ASSERT_NE(nullptr, a);
    a->box = boost::make_shared<qorhtml::CSSBox>();
    for (auto& padding : a->box->paddings)
        padding.parse("5px", 1);
    a->box_sizing = 2;
    Request w = {2, 300}, h = {2, 200};
    engine->layout(a, w, h, 0);
    // 40 x 20 inside, the baseline at the content's bottom below the top padding
    EXPECT_EQ("0,0 50x30 c=50x30 e=50x30 b=25", geometry(*a));
}

TEST(BlockLayout, ListItemsMoveRightByTheMarkerIndent)
{
    std::unique_ptr<StubBackend> engine =
        loaded("<ul name=u style='margin:0;padding:0'><li name=a>x</li></ul>");
    // text_width("m99. ") in the list's font: five characters of 6 px
    EXPECT_EQ(30, named(*engine, "a")->x);
    EXPECT_EQ(210, named(*engine, "a")->width) << "the items are offered the width less the indent";
}

TEST(BlockLayout, IntrinsicWidths)
{
    struct Case {
        const char* body; // element "a"
        int index;
        int want;
    } cases[] = {
        // text: the widest piece, or the whole line
        {"<div name=a>mail-box/inbox now</div>", 0, 36},
        {"<div name=a>mail-box/inbox now</div>", 1, 108},
        {"<div name=a>a  b   </div>", 1, 18},
        {"<div name=a style='white-space:pre-wrap'>a  b   </div>", 1, 24},
        {"<div name=a style='word-break:break-all'>abcd efg</div>", 0, 6},
        {"<div name=a style='white-space:nowrap'>ab cd</div>", 0, 30},
        {"<div name=a style='padding:3px'>abc</div>", 0, 24},
        // index 1 adds up a line until a break
        {"<div name=a>aaaa<b>aa</b></div>", 1, 36},
        {"<div name=a>aaaa<br>aa</div>", 1, 24},
        {"<div name=a>aaaa<b>aa</b></div>", 0, 24},
        // images: a CSS width, a width from the CSS height, the natural width
        {"<img name=a src='p-200x100.png' style='width:50px'>", 0, 50},
        {"<img name=a src='p-200x100.png' style='height:50px'>", 1, 100},
        {"<img name=a src='p-200x100.png'>", 0, 200},
        {"<div name=a><hr>ab</div>", 0, 12},
        {"<input name=a style='width:50%;border:none;margin:0;padding:0'>", 0, 1},
        {"<input name=a style='width:50%;border:none;margin:0;padding:0'>", 1, 100},
        {"<input name=a style='width:70px;border:none;margin:0;padding:3px'>", 0, 76},
        // tables: columns of 40 and 60 widened by a spanning cell that needs 150, spacing 2
        {"<table name=a cellspacing=2 cellpadding=0><tr><td><img src='a-40x9.png'><td><img src='b-60x9.png'>"
         "<tr><td colspan=2><img src='c-150x9.png'></table>",
         0, 162},
        {"<table name=a cellspacing=2 cellpadding=0><tr><td><img src='a-40x9.png'><td><img src='b-60x9.png'>"
         "<tr><td colspan=2><img src='c-150x9.png'></table>",
         1, 162},
        // a percentage column lifts the unwrapped width: 40 is 25 % of 160
        {"<table name=a cellspacing=0 cellpadding=0><tr><td width='25%'><img src='a-40x9.png'><td>"
         "<img src='b-60x9.png'></table>",
         1, 160},
        {"<table name=a style='width:200px' cellspacing=2><tr><td>x</table>", 0, 200},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        Request r = {2, 300};
        EXPECT_EQ(cases[i].want, engine->get_width(a, cases[i].index, r))
            << "case " << i << ": " << cases[i].body;
        // the answer is cached per index and request
        a->edit_measures().intrinsic_width[cases[i].index] = -7;
        Request same = {2, 300};
        EXPECT_EQ(-7, engine->get_width(a, cases[i].index, same)) << "case " << i;
    }
}

TEST(BlockLayout, TableWidthHonoursPercentages)
{
    struct Case {
        std::vector<int> sizes, pct;
        int fallback;
        int want;
    } cases[] = {
        {{50, 50}, {25, 0}, 0, 200},    // 50 is 25 % of 200, beating 50 as 75 % (66)
        {{50, 50}, {50, 50}, 0, 100},   // all columns have a percentage: the sum
        {{50, 50}, {100, 0}, 300, 300}, // the percentages take everything: the fallback
        {{50, 50}, {60, 60}, 0, 100},   // above 100 % the unsized term cannot win
        {{10, 30}, {0, 0}, 0, 40},
        {{}, {}, 99, 0},
        {{INT_MAX, INT_MAX}, {1, 0}, 0, INT_MAX}, // saturates instead of wrapping
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].want, qorhtml::table_width(cases[i].sizes, cases[i].pct, cases[i].fallback))
            << "case " << i;
}

TEST(BlockLayout, PositionedChildren)
{
    struct Case {
        const char* style; // of the child "a" in a positioned 300 x 100 parent with 3 px padding
        int x, y;
    } cases[] = {
        {"position:relative;left:10px;top:5px", 13, 8},
        {"position:relative;right:10px;bottom:4px", -7, -1},
        {"position:relative;left:10%;top:50%", 33, 53}, // of the parent's content box, 300 x 100
        {"position:absolute;right:10px;width:100px", 193, 3},
        {"position:absolute;left:7px;top:9px", 10, 12},
        {"position:absolute;bottom:5px", 3, 86}, // 100 - 12 - 5, then the parent's top edge
        {"position:absolute;left:50%;top:10%", 153, 13},
        {"position:absolute;left:10px;right:99px", 13, 3}, // left wins
        {"position:fixed;right:0;width:100px", 140, 0},    // a child of the root, against the 240-px viewport
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(
            std::string("<div name=p style='position:relative;width:300px;height:100px;padding:3px'><div "
                        "name=a style='") +
            cases[i].style + "'>x</div></div>");
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        EXPECT_EQ(cases[i].x, a->x) << "case " << i << ": " << cases[i].style;
        EXPECT_EQ(cases[i].y, a->y) << "case " << i << ": " << cases[i].style;
    }
}

TEST(BlockLayout, VerticalAlignmentOfCellContent)
{
    struct Case {
        const char* valign;
        int y, baseline;
    } cases[] = {{"top", 0, 20}, {"middle", 15, 35}, {"bottom", 30, 50}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine =
            loaded(std::string("<table cellpadding=0><tr><td name=a valign=") + cases[i].valign +
                   "><img name=i src='i-10x20.png'></table>");
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        Request w = {2, 100}, h = {2, 50};
        engine->layout(a, w, h, 0);
        EXPECT_EQ(cases[i].y, named(*engine, "i")->y) << "case " << i;
        EXPECT_EQ(cases[i].baseline, a->baseline) << "case " << i;
        EXPECT_EQ(50, a->height) << "case " << i;
    }
}

TEST(BlockLayout, OverflowSetsTheExtent)
{
    struct Case {
        const char* overflow;
        int extent_height, scrollbars;
    } cases[] = {{"visible", 36, -1}, {"hidden", 20, 0}, {"scroll", 20, 3}, {"auto", 20, 1}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine =
            loaded(std::string("<div name=a style='height:20px;overflow:") + cases[i].overflow +
                   "'><div>x</div><div>y</div><div>z</div></div>");
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        EXPECT_EQ(20, a->height) << "case " << i;
        EXPECT_EQ(36, a->content_height) << "case " << i;
        EXPECT_EQ(cases[i].extent_height, a->extent_height) << "case " << i;
        EXPECT_EQ(cases[i].scrollbars, a->objects().scroll_area ? a->objects().scroll_area->scrollbars : -1)
            << "case " << i;
    }
}

TEST(BlockLayout, CacheSkipsARepeatedLayout)
{
    struct Case {
        const char* body;
        Request w1, h1;
        int pass1;
        Request w2, h2;
        int pass2;
        bool skipped;
    } cases[] = {
        {"<div name=a>x</div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 200}, 0, true},
        {"<div name=a>x</div>", {2, 300}, {2, 200}, 0, {2, 301}, {2, 200}, 0, false},
        {"<div name=a>x</div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 200}, 1, false},
        // overflow other than visible is laid out on every call
        {"<div name=a style='overflow:hidden'>x</div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 200}, 0, false},
        // a height-independent Block ignores the height it is offered
        {"<img name=a src='p-20x10.png' style='vertical-align:top'>",
         {2, 300},
         {2, 10},
         0,
         {2, 300},
         {2, 500},
         0,
         true},
        // images stand on the line's bottom by default: their layout depends on the height
        {"<img name=a src='p-20x10.png'>", {2, 300}, {2, 10}, 0, {2, 300}, {2, 500}, 0, false},
        // text stands on the baseline, so a Block with text depends on its height; an empty one does not
        {"<div name=a>x</div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 201}, 0, false},
        {"<div name=a></div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 201}, 0, true},
        {"<div name=a style='height:50%'>x</div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 201}, 0, false},
        {"<div name=a><img src='p-20x10.png'></div>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 201}, 0, false},
        {"<div name=a><img src='p-20x10.png' style='vertical-align:top'></div>",
         {2, 300},
         {2, 200},
         0,
         {2, 300},
         {2, 201},
         0,
         true},
        // table cells and rows are laid out on every call
        {"<table><tr><td name=a valign=top>x</table>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 200}, 0, false},
        // a middle-aligned cell (the default) keeps its cache
        {"<table><tr><td name=a>x</table>", {2, 300}, {2, 200}, 0, {2, 300}, {2, 200}, 0, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        Request w = cases[i].w1, h = cases[i].h1;
        engine->layout(a, w, h, cases[i].pass1);
        const int width = a->width;
        a->width = 9999; // a layout that runs again overwrites it
        w = cases[i].w2;
        h = cases[i].h2;
        engine->layout(a, w, h, cases[i].pass2);
        EXPECT_EQ(cases[i].skipped, a->width == 9999) << "case " << i << ": " << cases[i].body;
        EXPECT_EQ(0, a->x) << "case " << i;
        EXPECT_NE(9999, width) << "case " << i;
    }
}

std::string placedDump(StubBackend& engine)
{
    engine.place_block(&engine.root, 0, 0);
    return qorhtml::dumpBlockTree(engine);
}

TEST(BlockLayout, RelayoutOnResizeMatchesAFreshLoad)
{
    const char* pages[] = {"amount", "choices", "menu", "message", "pin", "receipt", "summary"};
    struct Size {
        int w, h;
    } sizes[] = {{320, 240}, {100, 50}, {240, 320}, {0, 0}};
    for (size_t p = 0; p < sizeof(pages) / sizeof(pages[0]); ++p) {
        const std::string html =
            qortest::readFile(qortest::sourcePath("tests/data/dialogs/") + pages[p] + ".html");
        ASSERT_FALSE(html.empty()) << pages[p];
        StubBackend resized(240, 320);
        resized.zoom = 1.0f;
        resized.load(html, qortest::sourcePath("tests/data/dialogs"), false);
        for (size_t s = 0; s < sizeof(sizes) / sizeof(sizes[0]); ++s) {
            resized.resize(sizes[s].w, sizes[s].h);
            StubBackend fresh(sizes[s].w, sizes[s].h);
            fresh.zoom = 1.0f;
            fresh.load(html, qortest::sourcePath("tests/data/dialogs"), false);
            EXPECT_EQ(placedDump(fresh), placedDump(resized))
                << pages[p] << " at " << sizes[s].w << "x" << sizes[s].h;
            EXPECT_EQ(fresh.doc_width, resized.doc_width) << pages[p] << " case " << s;
            EXPECT_EQ(fresh.doc_height, resized.doc_height) << pages[p] << " case " << s;
        }
    }
}

TEST(BlockLayout, ResizeToTheSameSizeDoesNothing)
{
    std::unique_ptr<StubBackend> engine = loaded("<div>x</div>", 240, 320);
    EXPECT_EQ(240, engine->doc_width);
    engine->root.width = 77;
    engine->resize(240, 320);
    EXPECT_EQ(77, engine->root.width);
    engine->resize(200, 320);
    EXPECT_EQ(200, engine->root.width);
    EXPECT_EQ(200, engine->doc_width);
    EXPECT_EQ(200, engine->width);
}

TEST(BlockLayout, InternalErrorsGoToStandardErrorWithZeroSizes)
{
    std::unique_ptr<StubBackend> engine = loaded("<div name=a>hello</div>");
    Block* a = named(*engine, "a");
    ASSERT_NE(nullptr, a);
    Block* text = a->children.back().get(); // the pieces of its lines stand before it
    ASSERT_EQ(Block::TEXT, text->type);
    text->width = text->height = text->content_width = 5;
    Request w = {2, 100}, h = {2, 100};
    ::testing::internal::CaptureStderr();
    engine->layout(text, w, h, 0);
    EXPECT_EQ("layout(): internal error root.type==Block::TEXT\n", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("0,0 0x0 c=0x0 e=0x0 b=0", geometry(*text));

    Block space(*text);
    space.type = Block::FRAGMENT;
    ::testing::internal::CaptureStderr();
    Request r = {2, 100};
    EXPECT_EQ(0, engine->get_width(&space, 0, r));
    EXPECT_EQ("get_width(): internal error root.type==Block::FRAGMENT\n",
              ::testing::internal::GetCapturedStderr());
}

TEST(BlockLayout, PlacementRoundsFarEdgesAtTheZoom)
{
    struct Case {
        float zoom;
        int x, y, width, height, x0, y0;
        int sx, sy, sw, sh;
    } cases[] = {
        {1.5f, 1, 0, 1, 1, 10, 0, 12, 0, 1, 2}, // 1.5 rounds to 2, 3 - 2 leaves 1
        {1.5f, 2, 2, 1, 1, 0, 0, 3, 3, 2, 2},   // 3 to 4.5 (5)
        {1.0f, 5, 6, 7, 8, 100, 200, 105, 206, 7, 8},
        {2.0f, -3, 0, 4, 0, 0, 0, -6, 0, 8, 0},
        {1.5f, 0, 0, -5, -5, 0, 0, 0, 0, 0, 0}, // a negative size reaches no back end
        {1.5f, INT_MAX - 1, 0, INT_MAX, 0, INT_MAX, 0, INT_MAX, 0, 0, 0}, // saturates
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded("<hr name=a>");
        engine->zoom = cases[i].zoom;
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        a->x = cases[i].x;
        a->y = cases[i].y;
        a->width = cases[i].width;
        a->height = cases[i].height;
        engine->place_block(a, cases[i].x0, cases[i].y0);
        EXPECT_EQ(cases[i].sx, a->screen_x) << "case " << i;
        EXPECT_EQ(cases[i].sy, a->screen_y) << "case " << i;
        EXPECT_EQ(cases[i].sw, a->screen_w) << "case " << i;
        EXPECT_EQ(cases[i].sh, a->screen_h) << "case " << i;
    }
}

void expectNoNegativeSizes(const Block& b, const std::string& where)
{
    EXPECT_GE(b.width, 0) << where;
    EXPECT_GE(b.height, 0) << where;
    EXPECT_GE(b.screen_w, 0) << where;
    EXPECT_GE(b.screen_h, 0) << where;
    for (const auto& child : b.children)
        expectNoNegativeSizes(*child, where);
}

TEST(BlockLayout, HugeAndNegativeSizesSaturateAndClamp)
{
    struct Case {
        const char* body;
        int width, height;
        float zoom;
    } cases[] = {
        {"<div style='width:99999999999px;padding:99999999999px;margin:4000000000px'>x</div>", 240, 320,
         1.5f},
        {"<div style='width:2147483647px;border:2147483647px solid'>x</div><img src='p-2000000000x3.png' "
         "style='height:2147483647px'>",
         240, 320, 3.0f},
        {"<div style='width:100%;margin:50%;padding:50%'>x</div>", -100, -100, 1.5f},
        {"<div style='box-sizing:border-box;width:5%;height:5%;padding:40px'>x</div>", 10, 10, 0.1f},
        {"<div style='position:absolute;right:2147483647px;bottom:2147483647px;width:2147483647px'>x</div>",
         240, 320, 2.0f},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body, cases[i].width, cases[i].height);
        engine->zoom = cases[i].zoom;
        engine->place_block(&engine->root, 0, 0);
        expectNoNegativeSizes(engine->root, "case " + std::to_string(i));
        engine->resize(-5, -7);
        engine->place_block(&engine->root, 0, 0);
        expectNoNegativeSizes(engine->root, "case " + std::to_string(i) + " after resize");
    }
}

} // namespace
