// Inline layout: white-space modes, break opportunities, alignment and justification, mixed
// directions, boxes on the baseline, the break marks, soft hyphens, empty lines and line metrics.
#include "engine_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;

// The stub's 12-px font: 6 px a character, ascent 9, descent 3.

using qortest::loaded;

// The pieces of a Block's lines: "text@x,y" for fragments, "_wxh@x,y" for spaces with a piece of
// their own, and "<tag>@x,y" for boxes, in child order (a text Block's pieces where it stands).
std::string pieces(const Block& block)
{
    std::string out;
    char at[64];
    auto add = [&](const std::string& word, int x, int y) {
        std::snprintf(at, sizeof(at), "@%d,%d", x, y);
        out += (out.empty() ? "" : " ") + word + at;
    };
    for (const auto& child : block.children) {
        for (const Block::LinePiece& piece : child->pieces) {
            std::snprintf(at, sizeof(at), "_%d", piece.width);
            add(piece.type == Block::FRAGMENT ? std::string(child->piece_text_of(piece)) : std::string(at),
                piece.x, piece.y);
        }
        if (child->type == Block::TEXT)
            continue;
        const std::string shape = qortest::shape(*child);
        add("<" + shape.substr(0, shape.find_first_of("(\"")) + ">", child->x, child->y);
    }
    return out;
}

using qortest::named;

struct Case {
    const char* body; // a Block named "a" whose lines are checked, inside a 240 x 320 viewport
    const char* want;
};

void runCases(const Case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        EXPECT_EQ(cases[i].want, pieces(*a)) << "case " << i << ": " << cases[i].body;
    }
}

TEST(InlineLayout, WhiteSpaceModes)
{
    const Case cases[] = {
        {"<div name=a>aa bb</div>", "aa@0,0 bb@18,0"},
        {"<div name=a>  aa   bb  </div>", "aa@0,0 bb@18,0"},
        {"<div name=a style='width:30px'>aaa bbb</div>", "aaa@0,0 bbb@0,12"},
        // pre-wrap keeps both spaces and still wraps; a kept space may start the next line
        {"<div name=a style='white-space:pre-wrap'>aa  bb</div>", "aa@0,0 bb@24,0"},
        {"<div name=a style='white-space:pre-wrap;width:30px'>aa  bb</div>", "aa@0,0 bb@6,12"},
        {"<div name=a style='white-space:nowrap;width:30px'>aaa bbb ccc</div>", "aaa@0,0 bbb@24,0 ccc@48,0"},
        // pre keeps line breaks and spaces
        {"<pre name=a>a\n  b</pre>", "a@0,0 b@12,12"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(InlineLayout, BreakOpportunities)
{
    const Case cases[] = {
        // break-word splits the first word of a line only
        {"<div name=a style='word-wrap:break-word;width:30px'>abcdefgh ij klmnopq</div>",
         "abcde@0,0 fgh@0,12 ij@0,24 klmno@0,36 pq@0,48"},
        {"<div name=a style='word-break:break-all;width:30px'>abcdefgh ij</div>",
         "abcde@0,0 fgh@0,12 i@24,12 j@0,24"},
        // before a slash, after a hyphen
        {"<div name=a style='width:24px'>aa/bb</div>", "aa@0,0 /bb@0,12"},
        {"<div name=a style='width:24px'>aa-bb</div>", "aa-@0,0 bb@0,12"},
        // a soft hyphen at a line end shows as a hyphen, inside a line it disappears
        {"<div name=a style='width:30px'>aaa&shy;bbb</div>", "aaa-@0,0 bbb@0,12"},
        {"<div name=a>aaa&shy;bbb</div>", "aaabbb@0,0"},
        // a word longer than the line stays whole
        {"<div name=a style='width:12px'>abcdef gh</div>", "abcdef@0,0 gh@0,12"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(InlineLayout, NoWidthPutsEveryUnitOnItsOwnLine)
{
    std::unique_ptr<StubBackend> engine = loaded("<div name=a>aa bbbb c</div>");
    Block* a = named(*engine, "a");
    ASSERT_NE(nullptr, a);
    HtmlCore::SizeRequest w = {0, 0}, h = {0, 0};
    engine->layout(a, w, h, 0);
    EXPECT_EQ("aa@0,0 bbbb@0,12 c@0,24", pieces(*a));
    EXPECT_EQ(24, a->width);
    EXPECT_EQ(36, a->height);
}

TEST(InlineLayout, AlignmentAndJustification)
{
    const Case cases[] = {
        {"<div name=a style='width:100px;text-align:center'>ab</div>", "ab@44,0"},
        {"<div name=a style='width:100px;text-align:right'>ab</div>", "ab@88,0"},
        {"<div name=a style='width:100px;text-align:left'>ab</div>", "ab@0,0"},
        // free 12 over two spaces; the last line is not justified
        {"<div name=a style='width:60px;text-align:justify'>aa bb cc dd</div>",
         "aa@0,0 _12@12,0 bb@24,0 _12@36,0 cc@48,0 dd@0,12"},
        // free 13: the rightmost space gets 6, the leftmost the remaining 7
        {"<div name=a style='width:61px;text-align:justify'>aa bb cc dd</div>",
         "aa@0,0 _13@12,0 bb@25,0 _12@37,0 cc@49,0 dd@0,12"},
        // a justified line without spaces stays left
        {"<div name=a style='width:20px;text-align:justify'>aaaaa bb</div>", "aaaaa@0,0 bb@0,12"},
        // auto margins centre a block in its line
        {"<div name=a><div style='width:100px;margin-left:auto;margin-right:auto'>x</div></div>",
         "<div>@70,0"},
        {"<div name=a><div style='width:100px;margin-left:auto'>x</div></div>", "<div>@140,0"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(InlineLayout, MixedDirections)
{
    const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92", dalet = "\xD7\x93";
    const std::string rtl_words = alef + bet + " " + gimel + dalet;
    struct Case {
        std::string body;
        std::string want;
    } cases[] = {
        // an rtl Block aligns right when text-align is unset; the words read right to left
        {"<div name=a dir=rtl style='width:100px'>" + rtl_words + "</div>",
         dalet + gimel + "@70,0 " + bet + alef + "@88,0"},
        {"<div name=a style='width:100px'>ab " + alef + bet + " cd</div>",
         "ab@0,0 " + bet + alef + "@18,0 cd@36,0"},
        // an override left open goes on into the next paragraph (the line break stands first: it is
        // inside the right-to-left run)
        {"<div name=a style='width:100px'>\xE2\x80\xAE"
         "ab<br>cd</div>",
         "ba@0,0 <br>@0,0 dc@0,12"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        EXPECT_EQ(cases[i].want, pieces(*a)) << "case " << i;
    }
}

TEST(InlineLayout, BoxesStandOnTheBaseline)
{
    const Case cases[] = {
        // an image stands on the baseline with its bottom: the line is 20 + 3 high
        {"<div name=a>x<img src='i-10x20.png'>y</div>", "x@0,11 <img>@6,0 y@16,11"},
        {"<div name=a>x<img src='i-10x20.png' style='vertical-align:top'>y</div>", "x@0,0 <img>@6,0 y@16,0"},
        // a control stands on its own baseline (15 of 20)
        {"<div name=a>x<input style='border:none;margin:0;padding:0'>y</div>", "x@0,6 <input>@6,0 y@106,6"},
        // two block elements in a row: one break, no empty line; so for a br before a block
        {"<div name=a><div>a</div><div>b</div></div>", "<div>@0,0 <div>@0,12"},
        {"<div name=a>a<br><div>b</div></div>", "a@0,0 <br>@6,0 <div>@0,12"},
        // an empty line between two breaks takes the font's height
        {"<div name=a>a<br><br>b</div>", "a@0,0 <br>@6,0 <br>@0,12 b@0,24"},
        // an inline-block shrinks to its widest line and aligns its lines within it
        {"<div name=a style='display:inline-block;text-align:center'>aaaa<br>bb</div>",
         "aaaa@0,0 <br>@24,0 bb@6,12"},
    };
    runCases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(InlineLayout, BlockMetrics)
{
    struct Case {
        const char* body;
        int width, height, baseline;
    } cases[] = {
        {"<div name=a style='display:inline-block'>aa bb</div>", 30, 12, 9},
        {"<div name=a style='display:inline-block'>aa<br>bbbb</div>", 24, 24, 21},
        {"<div name=a style='display:inline-block'>x<img src='i-10x20.png'></div>", 16, 23, 20},
        // nothing to lay out: no lines, no height, a baseline at 0
        {"<div name=a style='display:inline-block'></div>", 0, 0, 0},
        {"<div name=a style='display:inline-block'>   </div>", 0, 0, 0},
        // a line height of 24 px: the descent grows with it (3 x 2), the ascent takes the rest
        {"<div name=a style='display:inline-block;line-height:24px'>ab</div>", 12, 24, 18},
        // a line lower than the font: the ink top of "Tl" (9) is the ascent, the descent what is left
        {"<div name=a style='display:inline-block;line-height:6px'>ab</div>", 12, 6, 9},
        {"<div name=a style='display:inline-block;line-height:50%'>ab</div>", 12, 6, 9},
        {"<div name=a style='display:inline-block;line-height:2'>ab</div>", 12, 24, 18},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::unique_ptr<StubBackend> engine = loaded(cases[i].body);
        Block* a = named(*engine, "a");
        ASSERT_NE(nullptr, a) << "case " << i;
        EXPECT_EQ(cases[i].width, a->width) << "case " << i << ": " << cases[i].body;
        EXPECT_EQ(cases[i].height, a->height) << "case " << i << ": " << cases[i].body;
        EXPECT_EQ(cases[i].baseline, a->baseline) << "case " << i << ": " << cases[i].body;
    }
}

TEST(InlineLayout, EmitLineAddsPiecesToTheirTextBlocks)
{
    std::unique_ptr<StubBackend> engine = loaded("<div name=a>ab<b>cd</b></div>");
    Block* a = named(*engine, "a");
    ASSERT_NE(nullptr, a);
    Block* second = a->children.back().get();
    Block* first = nullptr;
    for (auto& child : a->children)
        if (child->type == Block::TEXT && child.get() != second)
            first = child.get();
    ASSERT_NE(nullptr, first);
    // a line of its own: "x" of the first text, "yz" of the second, at top 50
    std::u32string text = U"xyz";
    std::vector<Block*> owners = {first, second, second};
    qorhtml::LineMetrics m = engine->emit_line(a->children, 50, text, owners, 0, true);
    EXPECT_EQ(18, m.width);
    // each text Block holds its pieces in line order; the children are the two text Blocks still
    EXPECT_EQ("ab@0,0 x@0,50 cd@12,0 yz@6,50", pieces(*a));
    ASSERT_EQ(2u, a->children.size());
    EXPECT_EQ("\"ab\"", qortest::shape(*a->children[0]));
    EXPECT_EQ(2u, first->pieces.size());
    EXPECT_EQ(2u, second->pieces.size());
    // an empty line makes nothing and measures nothing
    std::u32string none;
    std::vector<Block*> no_owners;
    m = engine->emit_line(a->children, 0, none, no_owners, 0, true);
    EXPECT_EQ(INT_MIN, m.ascent);
    EXPECT_EQ(2u, a->children.size());
    EXPECT_EQ(4u, first->pieces.size() + second->pieces.size());
}

// Glyphs taller than the line's ascent: 12 px above the baseline on a line whose ascent is 5.
class TallGlyphs : public StubBackend {
public:
    TallGlyphs() : StubBackend(240, 320) {}
    qorhtml::LineMetrics measure_text(const std::string& text, const qorhtml::CSSValue& line_height) override
    {
        qorhtml::LineMetrics m = StubBackend::measure_text(text, line_height);
        if (!text.empty()) {
            m.ascent = 5;
            m.font_ascent = 12;
        }
        return m;
    }
};

TEST(InlineLayout, GlyphsRisingAboveTheBlockMoveEveryLineDown)
{
    TallGlyphs engine;
    engine.zoom = 1.0f;
    engine.load("<html><body><div name=a style='width:12px'>ab cd</div></body></html>", ".", false);
    Block* a = named(engine, "a");
    ASSERT_NE(nullptr, a);
    // the first line would rise 7 px above the top: both lines move down by 7, the height grows by
    // 7, the baseline (from the lines alone) does not
    EXPECT_EQ("ab@0,7 cd@0,15", pieces(*a));
    EXPECT_EQ(23, a->height);
    EXPECT_EQ(13, a->baseline);
}

TEST(InlineLayout, RelayoutReplacesThePieces)
{
    std::unique_ptr<StubBackend> engine = loaded("<div name=a>aaa bbb ccc</div>");
    Block* a = named(*engine, "a");
    ASSERT_NE(nullptr, a);
    for (int width : {30, 300, 30}) {
        HtmlCore::SizeRequest w = {2, width}, h = {0, 0};
        engine->layout(a, w, h, 0);
    }
    EXPECT_EQ("aaa@0,0 bbb@0,12 ccc@0,24", pieces(*a));
    ASSERT_EQ(1u, a->children.size());
    EXPECT_EQ(3u, a->children[0]->pieces.size());
    EXPECT_EQ(std::string("aaa\0bbb\0ccc\0", 12), a->children[0]->pieces.all_texts());
}

} // namespace
