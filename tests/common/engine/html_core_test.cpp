// The engine's interface and lifecycle: zoom, style sheets, clearing, FontStyle and BGImage rules.
#include "common/css/css.h"
#include "engine_test_support.h"
#include "support/test_support.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using qorhtml::CSS;
using qorhtml::HtmlCore;
using qorhtml::StubBackend;

// Holds ZOOM at a value for one scope, or unset for null. The destructor removes the variable and
// does not bring back a value from before.
struct EnvZoom {
    explicit EnvZoom(const char* value)
    {
        if (value)
            setenv("ZOOM", value, 1);
        else
            unsetenv("ZOOM");
    }
    ~EnvZoom() { unsetenv("ZOOM"); }
};

// The two ends behave differently: a value below 0.1 is raised to it (0.05 gives 0.1), while one
// above 100 falls back to 1 (100.5 gives 1, not 100). Text that is no number ends up at 0.1, like
// 0.
TEST(HtmlCore, ZoomComesFromTheEnvironment)
{
    struct Case {
        const char* env;
        float zoom;
    } cases[] = {{nullptr, 1.0f}, {"2", 2.0f},    {"1.5", 1.5f}, {"0.05", 0.1f},
                 {"0", 0.1f},     {"abc", 0.1f},  {"nan", 0.1f}, {"100", 100.0f},
                 {"100.5", 1.0f}, {"1e30", 1.0f}, {"inf", 1.0f}, {"1e400", 1.0f}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // Must stand before the engine, whose constructor reads the variable.
        EnvZoom env(cases[i].env);
        StubBackend engine(10, 10);
        EXPECT_EQ(cases[i].zoom, engine.zoom) << "case " << i;
    }
}

// set_zoom takes a finite zoom from 0.01 to 100 and refuses anything else, keeping the zoom it had.
TEST(HtmlCore, SetZoomAcceptsTheDocumentedRange)
{
    struct Case {
        float value;
        bool accepted;
    } cases[] = {{1.0f, true},
                 {0.01f, true},
                 {100.0f, true},
                 {2.5f, true},
                 {0.0099f, false},
                 {100.01f, false},
                 {0.0f, false},
                 {-1.0f, false},
                 {1e30f, false},
                 {std::numeric_limits<float>::infinity(), false},
                 {-std::numeric_limits<float>::infinity(), false},
                 {std::numeric_limits<float>::quiet_NaN(), false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        StubBackend engine(10, 10);
        // 3 is neither the default nor a value in the table, so a refused call that reset the zoom
        // to 1 would be noticed.
        engine.zoom = 3.0f;
        EXPECT_EQ(cases[i].accepted, engine.set_zoom(cases[i].value)) << "case " << i;
        EXPECT_EQ(cases[i].accepted ? cases[i].value : 3.0f, engine.zoom) << "case " << i;
    }
}

// Pages with lengths at the edge of the int range, and the sample menu at zooms no setter accepts
// (a back end may still store any zoom): layout, placement and drawing saturate, never wrap (the
// sanitizer tree halts on a signed overflow), and every placed rectangle keeps a size of 0 or more.
TEST(HtmlCore, HugeLengthsAndZoomsSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* page;
        float zoom;
    } cases[] = {
        {"tests/data/overflow/wide_images.html", 1.0f},  {"tests/data/overflow/wide_images.html", 100.0f},
        {"tests/data/overflow/left_margin.html", 1.0f},  {"tests/data/overflow/left_margin.html", 1.5f},
        {"tests/data/overflow/huge_borders.html", 1.0f}, {"tests/data/overflow/huge_borders.html", 0.01f},
        {"tests/data/dialogs/menu.html", 1e30f},         {"tests/data/dialogs/menu.html", inf},
        {"tests/data/dialogs/menu.html", 100.0f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        StubBackend engine(240, 320);
        // Written straight to the field, since set_zoom would refuse 1e30 and infinity and leave
        // the zoom as it was.
        engine.zoom = cases[i].zoom;
        engine.load(qortest::readFile(qortest::sourcePath(cases[i].page)),
                    qortest::sourcePath("tests/data/dialogs"), false);
        // Placement, full drawing, band drawing, a new layout at another size and drawing at a
        // negative offset each do their own arithmetic on the huge lengths, so all of them run
        // before the checks.
        engine.place_block(&engine.root, 0, 0);
        engine.draw(0, 0);
        engine.draw_band(100, 240, 50, false);
        engine.resize(100, 100);
        engine.draw(-5, 7);
        EXPECT_FALSE(engine.unbalanced) << "case " << i;
        // Walks the whole tree, root included, with a stack of its own; the order of the visits
        // does not matter to the checks.
        std::vector<HtmlCore::Block*> stack = {&engine.root};
        while (!stack.empty()) {
            HtmlCore::Block* b = stack.back();
            stack.pop_back();
            EXPECT_GE(b->screen_w, 0) << "case " << i;
            EXPECT_GE(b->screen_h, 0) << "case " << i;
            for (auto& child : b->children)
                stack.push_back(child.get());
        }
    }
}

TEST(HtmlCore, StartsEmpty)
{
    StubBackend engine(100, 50);
    EXPECT_EQ(HtmlCore::Block::ROOT, engine.root.type);
    EXPECT_EQ(2, engine.root.display);
    EXPECT_EQ("times", engine.root.font->family);
    EXPECT_EQ(12, engine.root.font->size);
    // Colours hold red in the top byte and alpha in the lowest, so 255 is opaque black.
    EXPECT_EQ(255u, engine.root.font->color[4]);
    EXPECT_TRUE(engine.z_levels.empty());
    EXPECT_TRUE(engine.css && engine.css->rules.empty());
    // drawing before any load places the root and paints nothing
    engine.draw(0, 0);
    EXPECT_TRUE(engine.z_levels.empty());
}

TEST(HtmlCore, BuildStyleSheetNeverChangesTheOldSheet)
{
    StubBackend engine(100, 50);
    engine.build_style_sheet("p { color: red }", ".");
    // This second owner keeps the old sheet alive after the next call puts another one into
    // engine.css, so the two can be compared.
    boost::shared_ptr<CSS> first = engine.css;
    engine.build_style_sheet("div { color: blue } b { color: green }", ".");
    EXPECT_EQ(1u, first->rules.size());
    // One old rule plus two new ones, with the old one first: p, div, b.
    ASSERT_EQ(3u, engine.css->rules.size());
    EXPECT_EQ("p", engine.css->rules[0].tag);
    EXPECT_EQ("b", engine.css->rules[2].tag);
    // the rule objects are shared, not copied
    EXPECT_EQ(first->rules[0].declarations, engine.css->rules[0].declarations);
}

TEST(HtmlCore, RulesDoNotPileUpFromOneLoadToTheNext)
{
    StubBackend engine(100, 50);
    engine.load("<html><head><style>p { color: red }</style></head><body><p>a</p></body></html>", ".", false);
    ASSERT_EQ(1u, engine.css->rules.size());
    engine.load("<html><head><style>div { color: blue }</style></head><body><p>a</p></body></html>", ".",
                false);
    // One rule, not two: the head style of the first document went away with it. The paragraph is
    // therefore black again, as the div rule does not match it.
    ASSERT_EQ(1u, engine.css->rules.size());
    EXPECT_EQ("div", engine.css->rules[0].tag);
    EXPECT_EQ(0x000000FFu, engine.root.children[0]->font->color[0]);
    // a document without a style element starts from the base sheet again
    engine.load("<body><p>a</p></body>", ".", false);
    EXPECT_TRUE(engine.css->rules.empty());
}

TEST(HtmlCore, SheetsBuiltOutsideALoadBecomeTheBase)
{
    StubBackend engine(100, 50);
    engine.build_style_sheet("p { color: red }", ".");
    engine.load("<html><head><style>p { font-size: 20px }</style></head><body><p>a</p></body></html>", ".",
                false);
    // The base rule and the head rule both apply to the paragraph: red comes from the first, 20 px
    // from the second. The load after that has no style element and is back to the single base
    // rule.
    ASSERT_EQ(2u, engine.css->rules.size());
    HtmlCore::Block* p = qortest::findType(engine.root, HtmlCore::Block::P);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0xFF0000FFu, p->font->color[0]);
    EXPECT_EQ(20, p->font->size);
    engine.load("<body><p>b</p></body>", ".", false);
    EXPECT_EQ(1u, engine.css->rules.size());
}

TEST(HtmlCore, NoDocumentsRulesReachTheNextThroughTheBase)
{
    // rules appended between two loads join the base, without the head style of the document before
    StubBackend engine(100, 50);
    engine.load("<html><head><style>p { color: red }</style></head><body><p>a</p></body></html>", ".", false);
    // At this moment engine.css still holds the red rule of the loaded page. If the new rule were
    // simply added to that sheet, the next document would start with two rules and a red
    // paragraph.
    engine.build_style_sheet("b { color: blue }", ".");
    engine.load("<body><p>a</p></body>", ".", false);
    ASSERT_EQ(1u, engine.css->rules.size());
    EXPECT_EQ("b", engine.css->rules[0].tag);
    EXPECT_EQ(0x000000FFu, engine.root.children[0]->font->color[0]);

    // a sheet a back end puts into css itself is what the next documents start from
    auto own = boost::make_shared<CSS>("p { color: #00ff00 }", ".");
    // The load with a style element in between must leave this object alone: the last check
    // compares pointers, so an equal copy would not pass.
    engine.css = own;
    engine.load("<html><head><style>div { color: red }</style></head><body><p>a</p></body></html>", ".",
                false);
    EXPECT_EQ(0x00FF00FFu, engine.root.children[0]->font->color[0]);
    engine.load("<body><p>a</p></body>", ".", false);
    EXPECT_EQ(own, engine.css);
}

TEST(HtmlCore, LoadCssFile)
{
    qortest::TempDir dir;
    std::string path = dir.write("base.css", "p { color: #00ff00 }");
    StubBackend engine(100, 50);
    engine.build_style_sheet("div { color: red }", ".");
    boost::shared_ptr<CSS> before = engine.css;
    // An empty path keeps the current sheet, the same object. A path to a missing file, further
    // down, replaces it with an empty sheet.
    engine.load_css_file("");
    EXPECT_EQ(before, engine.css);
    engine.load_css_file(path);
    // The file takes the place of the div rule instead of joining it, unlike build_style_sheet,
    // which appends.
    ASSERT_EQ(1u, engine.css->rules.size());
    engine.load("<body><p>x</p></body>", ".", true);
    EXPECT_EQ(0x00FF00FFu, engine.root.children[0]->font->color[0]);
    engine.load_css_file(dir.path() + "/missing.css");
    EXPECT_TRUE(engine.css && engine.css->rules.empty());

    // a file's text that the caller has read: the same sheet, with url()s from the file's folder; a
    // text that does not parse to its end gives no rules, as such a file does
    engine.load_css_text("p { color: #0000ff }", dir.path() + "/read.css");
    ASSERT_EQ(1u, engine.css->rules.size());
    EXPECT_EQ(dir.path(), engine.css->base_dir);
    engine.load("<body><p>x</p></body>", ".", true);
    EXPECT_EQ(0x0000FFFFu, engine.root.children[0]->font->color[0]);
    // The first rule is complete, yet it is dropped too: what follows it does not parse, and that
    // empties the whole sheet. The path names a file that exists, whose own rule must not appear
    // either.
    engine.load_css_text("p { color: red } } { @", path);
    EXPECT_TRUE(engine.css && engine.css->rules.empty());
}

TEST(HtmlCore, ClearDropsTreeNamesAndObjects)
{
    StubBackend engine(100, 50);
    engine.load("<p name=greeting>hi</p><input type=text name=amount><div style='overflow:auto'>x</div>", ".",
                true);
    // The paragraph and the input have names, the div has none.
    EXPECT_EQ(2u, engine.named_blocks.size());
    // live() is asked of the class, not of this engine, so the counts hold if no other engine has
    // left inputs or scroll areas behind. The scroll area comes from the div with overflow:auto.
    EXPECT_EQ(1, StubBackend::live().inputs);
    EXPECT_EQ(1, StubBackend::live().scroll_areas);
    engine.clear();
    EXPECT_TRUE(engine.named_blocks.empty());
    EXPECT_TRUE(engine.root.children.empty());
    EXPECT_TRUE(engine.z_levels.empty());
    // The root is a member of the engine and outlives clear, so it has to be back at the display
    // value it had when the engine was new.
    EXPECT_EQ(2, engine.root.display);
    EXPECT_EQ(0, StubBackend::live().inputs);
    EXPECT_EQ(0, StubBackend::live().scroll_areas);
}

TEST(HtmlCore, ResizeToTheSameSizeDoesNothing)
{
    StubBackend engine(100, 50);
    engine.load("<p>x</p>", ".", true);
    // 7 is planted as a mark: finding it after the call shows that resize returned without working
    // out doc_width again.
    engine.doc_width = 7;
    engine.resize(100, 50);
    EXPECT_EQ(7, engine.doc_width);
    engine.resize(200, 50);
    EXPECT_EQ(200, engine.width);
}

TEST(FontStyle, ParseDeclarations)
{
    // flags packs several properties into one int: the weight sits in its own hex digit (bold is
    // 0x700, 800 is 0x800), underline is 0x2, and the ellipsis takes the top bit, hence the cast.
    // For line-height, unit 1 is pixels (15px gives 15) and unit 2 is percent (2 gives 200).
    struct Case {
        const char* css;
        int size;
        int flags;
        uint32_t color;
        int lh_unit, lh_number;
        const char* family;
    } cases[] = {
        {"font-weight:bold", 12, 0x700, 0xFF, 0, 0, "times"},
        {"font-weight:normal", 12, 0, 0xFF, 0, 0, "times"},
        {"font-weight:800", 12, 0x800, 0xFF, 0, 0, "times"},
        {"font-size:150%", 0, 0, 0xFF, 0, 0, "times"},
        {"font-size:20px", 20, 0, 0xFF, 0, 0, "times"},
        {"line-height:2", 12, 0, 0xFF, 2, 200, "times"},
        {"line-height:1.5", 12, 0, 0xFF, 2, 100, "times"},
        {"line-height:15px", 12, 0, 0xFF, 1, 15, "times"},
        {"line-height:normal", 12, 0, 0xFF, 0, 0, "times"},
        {"text-decoration:underline", 12, 0x2, 0xFF, 0, 0, "times"},
        {"font-style:oblique;font-stretch:condensed", 12, 0x31, 0xFF, 0, 0, "times"},
        {"font-stretch:normal", 12, 0, 0xFF, 0, 0, "times"},
        {"text-overflow:ellipsis", 12, static_cast<int>(0x80000000u), 0xFF, 0, 0, "times"},
        {"color:red;font-family:DejaVu Sans", 12, 0, 0xFF0000FF, 0, 0, "dejavu sans"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // The universal selector makes the declarations match the p that is asked for below, with
        // no class or id needed.
        CSS sheet(std::string("*{") + cases[i].css + "}", ".");
        // Must start out null: entries that no declaration fills stay so, and parse then keeps the
        // defaults of FontStyle, such as 12 px and times.
        const char* table[5][77] = {};
        sheet.match(table, "p", "", "", nullptr);
        HtmlCore::FontStyle font;
        font.parse(table);
        EXPECT_EQ(cases[i].size, font.size) << "case " << i;
        EXPECT_EQ(cases[i].flags, font.flags) << "case " << i;
        EXPECT_EQ(cases[i].color, font.color[0]) << "case " << i;
        EXPECT_EQ(cases[i].lh_unit, font.line_height.unit) << "case " << i;
        EXPECT_EQ(cases[i].lh_number, font.line_height.number) << "case " << i;
        EXPECT_EQ(cases[i].family, font.family) << "case " << i;
    }
}

TEST(FontStyle, EqualityIgnoresNothingButNeverMatchesPercentLineHeights)
{
    HtmlCore::FontStyle a, b;
    EXPECT_TRUE(a == b);
    // A difference in a single entry of the colour array is enough to make two styles unequal.
    b.color[3] = 1;
    EXPECT_FALSE(a == b);
    HtmlCore::FontStyle c;
    c.line_height.unit = 2;
    c.line_height.number = 100;
    // Even the same object is unequal to itself once its line height is a percentage, so code that
    // compares styles must not take inequality as proof of a difference.
    EXPECT_FALSE(c == c);
}

// Makes BGImage usable without a picture; set_size and needs_fill, the code under test, are
// inherited unchanged.
class TestBGImage : public HtmlCore::BGImage {
public:
    void draw(int, int, int, int) override {}
    int image_width() const override { return 0; }
    int image_height() const override { return 0; }
};

TEST(BGImage, SetSize)
{
    // One int holds both kinds of length: pixels are positive, percentages negative, so "50% 20%"
    // gives -50 and -20. auto and a missing second value give 0, contain and cover set the mode
    // and leave both sizes at 0, and a number too large for an int stops at 2147483647.
    struct Case {
        const char* text;
        int mode, w, h;
    } cases[] = {{nullptr, 0, 0, 0},       {"", 0, 0, 0},
                 {"contain", 1, 0, 0},     {"cover", 2, 0, 0},
                 {"50% 20%", 0, -50, -20}, {"auto 30", 0, 0, 30},
                 {"100px", 0, 100, 0},     {"100px 50px", 0, 100, 50},
                 {"%", 0, 0, 0},           {"99999999999 1", 0, 2147483647, 1}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TestBGImage image;
        // A leftover from an earlier call: the cases that expect 0, null text among them, show
        // that set_size clears it.
        image.size_w = 7;
        image.set_size(cases[i].text);
        EXPECT_EQ(cases[i].mode, image.size_mode) << "case " << i;
        EXPECT_EQ(cases[i].w, image.size_w) << "case " << i;
        EXPECT_EQ(cases[i].h, image.size_h) << "case " << i;
    }
    TestBGImage image;
    EXPECT_TRUE(image.needs_fill());
    // Changing repeat alone turns the answer around; a new image needs the fill.
    image.repeat = 3;
    EXPECT_FALSE(image.needs_fill());
}

} // namespace
