// The Block: construction, style sharing, trimming, backgrounds, boxes, z levels, table grids, navigation.
#include "common/base/matrix_def.h"
#include "common/geometry/css_box.h"
#include "engine_test_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;

TEST(Block, WrapFlagsFromWhiteSpaceAndWordBreak)
{
    // The flags are a sum of bits. White space 1 gives 2, white space 3 and 4 give 1, and 0 and 2
    // give none; word break 1 adds 4 and word break 2 adds 8. So {1, 2} makes 2 + 8 = 10 and {4,
    // 1} makes 1 + 4 = 5.
    struct Case {
        int white_space, word_break, flags;
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 0}, {3, 0, 1}, {4, 0, 1}, {0, 1, 4}, {1, 2, 10}, {4, 1, 5}};
    StubBackend engine(10, 10);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        HtmlCore::InheritedStyle style;
        style.white_space = cases[i].white_space;
        style.word_break = cases[i].word_break;
        style.align = 3;
        style.valign = 2;
        style.z_level = 4;
        style.direction = 2;
        Block b(&engine, nullptr, Block::P, "", style, {});
        EXPECT_EQ(cases[i].flags, b.wrap_flags) << "case " << i;
        EXPECT_EQ(3, b.text_align) << "case " << i;
        EXPECT_EQ(2, b.vertical_align) << "case " << i;
        EXPECT_EQ(4, b.z_level) << "case " << i;
        EXPECT_EQ(2, b.direction) << "case " << i;
        // Unlike the values above, the baseline is not taken from the style; it is -1 after
        // construction.
        EXPECT_EQ(-1, b.baseline) << "case " << i;
    }
}

TEST(Block, SiblingsWithEqualStylesShareThem)
{
    StubBackend engine(100, 100);
    engine.load(
        "<div><p style='margin:3px'>a</p><p style='margin:3px'>b</p>"
        "<p style='margin:3px;line-height:150%'>c</p><p style='margin:3px;line-height:150%'>d</p></div>",
        ".", true);
    qortest::dropLinePieces(engine.root);
    Block* div = engine.root.children[0].get();
    ASSERT_EQ(4u, div->children.size());
    // Identity is compared here, not content: equal styles of siblings must lead to the very same
    // box and font objects.
    EXPECT_EQ(div->children[0]->box, div->children[1]->box);
    EXPECT_EQ(div->children[0]->font, div->children[1]->font);
    // a percentage line height is resolved per Block: such fonts are never shared
    EXPECT_NE(div->children[2]->font, div->children[3]->font);
    // The line height belongs to the font alone, so the equal margins still let these two share
    // their box.
    EXPECT_EQ(div->children[2]->box, div->children[3]->box);
}

TEST(Block, TrimTrailingSpace)
{
    StubBackend engine(10, 10);
    Block parent(&engine, nullptr, Block::P, "", HtmlCore::InheritedStyle(), {});
    // Appends a child directly, without the parser, so that the texts reach the trimming with
    // their spaces exactly as given.
    auto add = [&](int type, const char* text) {
        parent.children.push_back(boost::make_shared<Block>(
            &engine, &parent, type, text, HtmlCore::InheritedStyle(), HtmlCore::Attributes()));
    };
    add(Block::TEXT, "a ");
    add(Block::TEXT, "  ");
    add(Block::SPACE, " ");
    parent.trim_trailing_space();
    // The blank text "  " is trimmed to nothing and removed, and the trimming goes on to "a ",
    // which loses its space. The SPACE child at the end stays and does not stop the trimming of
    // the texts before it.
    ASSERT_EQ(2u, parent.children.size());
    EXPECT_EQ("a", parent.children[0]->text);
    EXPECT_EQ(Block::SPACE, parent.children[1]->type);

    add(Block::BR, "");
    add(Block::TEXT, "x ");
    add(Block::TEXT, "");
    parent.trim_trailing_space();
    // Five children go in and only the empty text at the end is removed. The trimming then
    // shortens "x " to "x"; everything up to the BR is left as it was.
    ASSERT_EQ(4u, parent.children.size());
    EXPECT_EQ("x", parent.children[3]->text);
}

// Records the painting calls.
class PaintRecorder : public StubBackend {
public:
    PaintRecorder() : StubBackend(100, 100) {}
    void set_color(uint32_t color) override { calls.push_back("color " + std::to_string(color)); }
    void fill_rect(int x, int y, int w, int h) override
    {
        calls.push_back("fill " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
                        "," + std::to_string(h));
    }
    // One list for colours, fills and images, because the test compares the order of the calls as
    // well as their values.
    std::vector<std::string> calls;
};

class RecordingImage : public HtmlCore::BGImage {
public:
    // Only a reference is kept, so the list must outlive the image. In the test below the engine
    // is declared before the Block that holds the image, and is therefore destroyed after it.
    explicit RecordingImage(std::vector<std::string>& calls) : calls_(calls) {}
    void draw(int, int, int, int) override { calls_.push_back("image"); }
    int image_width() const override { return 1; }
    int image_height() const override { return 1; }

private:
    std::vector<std::string>& calls_;
};

TEST(Block, PaintBackground)
{
    // The lowest byte of a colour is its opacity: 0x11223300 paints nothing, while 0x112233FF,
    // 287454207 in decimal, sets the colour and fills. With image repeat 0 the fill comes first
    // and the image goes over it; with repeat 3 the image is drawn alone, without the colour.
    struct Case {
        uint32_t color;
        int image_repeat; // -1 no image
        int state;
        std::vector<std::string> calls;
    } cases[] = {
        {0x11223300, -1, 0, {}},
        {0x112233FF, -1, 0, {"color 287454207", "fill 1,2,3,4"}},
        {0x112233FF, 0, 0, {"color 287454207", "fill 1,2,3,4", "image"}},
        {0x112233FF, 3, 0, {"image"}},
        {0x112233FF, -1, 9, {"color 287454207", "fill 1,2,3,4"}}, // a state out of range paints as normal
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        PaintRecorder engine;
        engine.state = cases[i].state;
        Block b(&engine, nullptr, Block::DIV, "", HtmlCore::InheritedStyle(), {});
        // Only entry 0, the normal state, gets a colour, so the case with state 9 can paint only
        // by falling back to it.
        b.background_color[0] = cases[i].color;
        if (cases[i].image_repeat >= 0) {
            auto image = boost::make_shared<RecordingImage>(engine.calls);
            image->repeat = cases[i].image_repeat;
            b.edit_objects().bg_image.set(0, image);
        }
        b.paint_background(1, 2, 3, 4);
        EXPECT_EQ(cases[i].calls, engine.calls) << "case " << i;
    }
    PaintRecorder engine;
    Block select(&engine, nullptr, Block::SELECT, "", HtmlCore::InheritedStyle(), {});
    // An opaque colour, so the empty call list below comes from the SELECT type and not from a
    // transparent background.
    select.background_color[0] = 0xFF;
    select.draw_background(0, 0, 5, 5);
    EXPECT_TRUE(engine.calls.empty());
}

TEST(Block, BoxesRoundEachEdgeAtTheZoom)
{
    StubBackend engine(100, 100);
    engine.zoom = 1.5f;
    engine.load("<div style='margin-left:1px;border-left:1px solid;padding-left:1px;margin-top:2px'>x</div>",
                ".", true);
    qortest::dropLinePieces(engine.root);
    Block* div = engine.root.children[0].get();
    // The screen rectangle is set by hand, as nothing has placed the Block; the expected boxes are
    // offsets from these numbers.
    div->screen_x = 10;
    div->screen_y = 20;
    div->screen_w = 50;
    div->screen_h = 30;
    int x, y, w, h;
    div->content_box(x, y, w, h);
    EXPECT_EQ(15, x); // round(1.5 * 3) once
    // At the top only the margin counts: 20 + 1.5 * 2 = 23, which also takes 3 from the height of
    // 30.
    EXPECT_EQ(23, y);
    EXPECT_EQ(45, w);
    EXPECT_EQ(27, h);
    div->padding_box(x, y, w, h);
    EXPECT_EQ(14, x); // round(1.5) twice
    div->border_box(x, y, w, h);
    EXPECT_EQ(12, x);
    // The border box leaves out just the margin: 1.5 rounds to 2, so it starts at 12 and is 50 - 2
    // = 48 wide.
    EXPECT_EQ(48, w);
    EXPECT_EQ(3, div->edge_width(3));
    EXPECT_EQ(2, div->edge_width(0));
    EXPECT_EQ(0, div->edge_width(7));
}

// The boxes of a Block far out or with huge edges saturate at the int range instead of wrapping.
TEST(Block, BoxesSaturate)
{
    StubBackend engine(100, 100);
    engine.load(
        "<div style='margin: 2000000000px; border: 1000000000px solid; padding: 1000000000px'>x</div>", ".",
        true);
    qortest::dropLinePieces(engine.root);
    Block* div = engine.root.children[0].get();
    // In the second case the edges add up to 4000000000, which saturates to INT_MAX, so the
    // content starts at -2000000000 + 2147483647 = 147483647. The border box starts at -2000000000
    // + 2000000000 = 0, and its width is 2147483647 - 2 * 2000000000 = -1852516353, which still
    // fits an int. In the first case the width 100 - 4000000000 does not fit and stops at INT_MIN.
    struct Case {
        int screen_x, screen_w;
        float zoom;
        int content_x, border_x, border_w, padding_x;
    } cases[] = {
        {2000000000, 100, 1.0f, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
        {-2000000000, INT_MAX, 1.0f, 147483647, 0, -1852516353, 1000000000},
        {0, 0, 100.0f, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
        {0, 0, 1e30f, INT_MAX, INT_MAX, INT_MIN, INT_MAX},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The zoom is changed after loading, so the boxes have to be computed from the engine's
        // current zoom on each call.
        engine.zoom = c.zoom;
        div->screen_x = c.screen_x;
        div->screen_w = c.screen_w;
        int x, y, w, h;
        div->content_box(x, y, w, h);
        EXPECT_EQ(c.content_x, x) << "case " << i;
        // Content and padding widths stop at 0 when the edges take more than the screen width,
        // whereas the border box width may be negative.
        EXPECT_EQ(0, w) << "case " << i;
        div->border_box(x, y, w, h);
        EXPECT_EQ(c.border_x, x) << "case " << i;
        EXPECT_EQ(c.border_w, w) << "case " << i;
        div->padding_box(x, y, w, h);
        EXPECT_EQ(c.padding_x, x) << "case " << i;
        EXPECT_EQ(0, w) << "case " << i;
    }
}

TEST(Block, ResolveBoxAgainstRequests)
{
    StubBackend engine(100, 100);
    engine.load("<div style='width:50%;height:10%;padding-top:10%'>x</div>", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* div = engine.root.children[0].get();
    // Each request is a level and a size in pixels, first for the width and then for the height.
    // 50% of 300 gives 150 and 10% of 200 gives 20. The top padding is 20 as well, so its
    // percentage refers to the height; of the width it would be 30.
    div->resolve_box({2, 300}, {1, 200});
    EXPECT_EQ(150, div->width_value.pixels);
    EXPECT_EQ(2, div->width_value.level);
    EXPECT_EQ(20, div->height_value.pixels);
    EXPECT_EQ(1, div->height_value.level);
    EXPECT_EQ(20, div->box->paddings[0].pixels);
    div->resolve_box({0, 300}, {5, 200});
    EXPECT_EQ(0, div->width_value.level);
    // The level of a request is not simply passed on: 5 comes out as 2, while 0, 1 and 2 come out
    // unchanged.
    EXPECT_EQ(2, div->height_value.level);
}

TEST(Block, ZLevelsOfASubtree)
{
    StubBackend engine(100, 100);
    engine.load("<div><p>a</p><p style='z-index:3'>b</p></div>", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* div = engine.root.children[0].get();
    // The amount is added to each level in the subtree: the div goes from 0 to 2, and the second
    // paragraph and its text go from 3 to 5.
    Block::add_z(div, 2);
    EXPECT_EQ(2, div->z_level);
    EXPECT_EQ(5, div->children[1]->z_level);
    EXPECT_EQ(5, div->children[1]->children[0]->z_level);
    // Emptied first, so that the set holds only what collect_z() finds now: 0 from the root, which
    // add_z() did not touch, 2 from the div and its first paragraph, and 5.
    engine.z_levels.clear();
    engine.collect_z(&engine.root);
    EXPECT_EQ((std::set<int>{0, 2, 5}), engine.z_levels);
    // set_z() overwrites where add_z() adds: the text inside ends at 7, not at 5 + 7 = 12.
    Block::set_z(div, 7);
    EXPECT_EQ(7, div->children[1]->children[0]->z_level);
}

TEST(Block, TableGrid)
{
    // A spanning cell appears only at its top left position and the others it covers are empty,
    // yet they stay taken: below the rowspan of 2, "c" moves to column 1. A rowspan of 9 adds no
    // rows beyond the two that exist, and a colspan of 99999 is cut to 1000 columns.
    struct Case {
        const char* html;
        unsigned columns, rows;
        std::vector<std::string> cells; // row by row, "-" for an empty position
    } cases[] = {
        {"<table><tr><td colspan=2>a<td>b<tr><td>c<td>d<td>e</table>", 3, 2, {"a", "-", "b", "c", "d", "e"}},
        {"<table><tr><td rowspan=2>a<td>b<tr><td>c</table>", 2, 2, {"a", "b", "-", "c"}},
        {"<table><tr><td rowspan=9>a<tr><td>b</table>", 2, 2, {"a", "-", "-", "b"}},
        {"<table><tr><td colspan=99999>a</table>", 1000, 1, {}},
        {"<table></table>", 0, 0, {}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(100, 100);
        engine.load(cases[i].html, ".", true);
        qortest::dropLinePieces(engine.root);
        Block* table = qortest::findType(engine.root, Block::TABLE);
        ASSERT_NE(nullptr, table) << "case " << i;
        qorhtml::matrix<Block*> grid;
        Block::build_table_grid(grid, *table);
        EXPECT_EQ(cases[i].columns, grid.width()) << "case " << i;
        EXPECT_EQ(cases[i].rows, grid.height()) << "case " << i;
        // An empty list means that only the size is checked, which spares writing out 1000
        // positions.
        if (cases[i].cells.empty())
            continue;
        std::vector<std::string> cells;
        for (unsigned y = 0; y < grid.height(); ++y)
            for (unsigned x = 0; x < grid.width(); ++x)
                cells.push_back(grid.at(x, y) ? grid.at(x, y)->children[0]->text : "-");
        EXPECT_EQ(cases[i].cells, cells) << "case " << i;
    }
}

TEST(Block, NavigatorWalksUp)
{
    StubBackend engine(100, 100);
    engine.load("<div id=Main class='a B'><p>x</p></div>", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* p = engine.root.children[0]->children[0].get();
    // The navigator already answers for its starting Block, but the first to_parent() only begins
    // the walk and stays there. A loop that calls to_parent() before looking at each node
    // therefore sees the starting one too.
    HtmlCore::Navigator nav(p);
    EXPECT_EQ("p", nav.tag());
    EXPECT_TRUE(nav.to_parent());
    EXPECT_EQ("p", nav.tag()); // the first step stays
    // The clone keeps its own position: it still answers "p" after the original has moved to the
    // div.
    std::unique_ptr<qorhtml::CSS::NodeNavigator> copy(nav.clone());
    EXPECT_TRUE(nav.to_parent());
    EXPECT_EQ("div", nav.tag());
    // The id keeps its case, while the class names come back in lower case.
    EXPECT_EQ("Main", nav.id());
    EXPECT_EQ("a b", nav.class_name());
    EXPECT_EQ("p", copy->tag());
    EXPECT_TRUE(nav.to_parent());
    EXPECT_EQ("", nav.tag()); // the root has no tag
    // The step past the root fails and leaves the navigator invalid. Further steps must fail
    // again, and the getters return empty strings instead of reaching for a Block.
    EXPECT_FALSE(nav.to_parent());
    EXPECT_FALSE(nav.valid());
    EXPECT_FALSE(nav.to_parent());
    EXPECT_EQ("", nav.id());
}

TEST(Block, CopyLeavesBackEndObjectsWithTheOriginal)
{
    StubBackend engine(100, 100);
    engine.load("<input type=text name=n>", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* input = engine.root.children[0].get();
    ASSERT_NE(nullptr, input->objects().input);
    {
        // The inner scope ends the copy's life before the last checks: its destruction must
        // neither destroy the original's input nor remove the original's entry from named_blocks.
        Block copy(*input);
        EXPECT_EQ(nullptr, copy.objects().input);
        EXPECT_EQ(input->font, copy.font);
        EXPECT_EQ(input, engine.named_blocks["n"]);
    }
    EXPECT_EQ(1, StubBackend::live().inputs);
    EXPECT_EQ(input, engine.named_blocks["n"]);
}

} // namespace
