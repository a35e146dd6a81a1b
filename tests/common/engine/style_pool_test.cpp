// Sharing of equal boxes and fonts across the whole document during a load.
#include "common/geometry/css_box.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;

// Walks the subtree depth first and gathers addresses, not values: Blocks sharing a box or font
// add one entry, equal but separate copies add several. The addresses mean something only while
// the engine that owns the Blocks is alive.
void collect(Block& block, std::set<const void*>& boxes, std::set<const void*>& fonts, int& count)
{
    ++count;
    boxes.insert(block.box.get());
    fonts.insert(block.font.get());
    for (auto& child : block.children)
        collect(*child, boxes, fonts, count);
}

TEST(StylePool, DistantBlocksWithEqualStylesShare)
{
    struct Case {
        const char* html;
        // Upper limits on distinct objects. In the first case one table, two rows, six cells and
        // six texts make 15 Blocks on at most 4 boxes and 1 font.
        size_t max_boxes, max_fonts;
    };
    const Case cases[] = {
        // table, row, cell and text boxes: the cells and texts are neither neighbours nor grandparents
        // of each other
        {"<table><tr><td>a<td>b<td>c</tr><tr><td>d<td>e<td>f</tr></table>", 4, 1},
        {"<table border=1 cellpadding=3><tr><td>a<td>b</tr><tr><td>c<td>d</tr></table>", 4, 1},
        {"<ul><li>a<li>b</ul><p>c</p><ul><li>d<li>e</ul>", 2, 1},
        {"<div><p style='margin:3px'>a</p></div><span>x</span><div><p style='margin:3px'>b</p></div>", 2, 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(200, 200);
        engine.load(cases[i].html, ".", true);
        std::set<const void*> boxes, fonts;
        int count = 0;
        // Starts below the root, so the root's own box and font do not count against the limits.
        for (auto& child : engine.root.children)
            collect(*child, boxes, fonts, count);
        // Without this an empty or truncated tree would pass the two upper limits below.
        EXPECT_GT(count, 4) << "case " << i;
        EXPECT_LE(boxes.size(), cases[i].max_boxes) << "case " << i;
        EXPECT_LE(fonts.size(), cases[i].max_fonts) << "case " << i;
    }
}

// Equal percentages must not be pooled, even when the declarations are identical, so the checks
// here compare identity and expect different objects.
TEST(StylePool, PercentagesStayWithTheirBlock)
{
    StubBackend engine(200, 200);
    // Root children by index: div, p, div, table, p, div, p. The lookups below depend on this
    // order.
    engine.load("<div style='padding:10%'>a</div><p>x</p><div style='padding:10%'>b</div>"
                "<table><tr><td style='padding:5%'>c<td style='padding:5%'>d</tr></table>"
                "<p style='line-height:150%'>e</p><div>y</div><p style='line-height:150%'>f</p>",
                ".", true);
    Block* first = qortest::findType(engine.root, Block::DIV);
    ASSERT_NE(nullptr, first);
    Block* second = engine.root.children[2].get();
    ASSERT_EQ(Block::DIV, second->type);
    EXPECT_NE(first->box, second->box);
    Block* table = qortest::findType(engine.root, Block::TABLE);
    ASSERT_NE(nullptr, table);
    Block* row = table->children.at(0).get();
    ASSERT_EQ(2u, row->children.size());
    EXPECT_NE(row->children[0]->box, row->children[1]->box);
    // each still resolves against its own request
    EXPECT_EQ(2, row->children[0]->box->paddings[0].unit);
    // A percentage line-height is kept in the font, so here the fonts must differ rather than the
    // boxes.
    Block* p1 = engine.root.children[4].get();
    Block* p2 = engine.root.children[6].get();
    ASSERT_EQ(Block::P, p1->type);
    ASSERT_EQ(Block::P, p2->type);
    EXPECT_NE(p1->font, p2->font);
}

// A cell that gets a box of its own later (a style rule only it matches) does not change its neighbours.
TEST(StylePool, SharedCellBoxesAreCopiedBeforeAnEdit)
{
    // The middle cell overrides only its left padding, index 3, so it reads 7 there and still 2 at
    // the top, index 0. Had the edit gone into the shared box, its neighbours would read 7 too.
    StubBackend engine(200, 200);
    engine.load("<table cellpadding=2><tr><td>a<td id=b style='padding-left:7px'>b<td>c</tr></table>"
                "<table cellpadding=4><tr><td>d<td>e</tr></table>",
                ".", true);
    Block* first = qortest::findType(engine.root, Block::TABLE);
    ASSERT_NE(nullptr, first);
    auto& cells = first->children.at(0)->children;
    ASSERT_EQ(3u, cells.size());
    EXPECT_EQ(cells[0]->box, cells[2]->box);
    EXPECT_EQ(7, cells[1]->box->paddings[3].pixels);
    EXPECT_EQ(2, cells[0]->box->paddings[3].pixels);
    EXPECT_EQ(2, cells[1]->box->paddings[0].pixels);
    Block* second = engine.root.children.at(1).get();
    ASSERT_EQ(Block::TABLE, second->type);
    auto& others = second->children.at(0)->children;
    ASSERT_EQ(2u, others.size());
    EXPECT_EQ(4, others[0]->box->paddings[3].pixels);
    EXPECT_EQ(others[0]->box, others[1]->box);
    // Cell paddings of 2 and 4 are different values, so sharing must stop between the two tables.
    EXPECT_NE(cells[0]->box, others[0]->box);
}

} // namespace
