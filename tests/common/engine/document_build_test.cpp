// The document build: which tokens make which Blocks, levels, implicit ends, inline elements,
// and what the back end is asked for and how the build degrades when it declines.
#include "common/geometry/css_box.h"
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;

// A new engine for each call keeps names, hidden values and z levels of one case out of the next.
// dropLinePieces runs before shape, as it does after each load in this file, so the expected
// strings and child indexes cover the document's own Blocks.
std::string built(const std::string& html, bool body_only = true)
{
    StubBackend engine(240, 320);
    engine.load(html, ".", body_only);
    qortest::dropLinePieces(engine.root);
    return qortest::shape(engine);
}

// End tags may be missing: a second td or li closes the one before it, and the end of a table
// closes what is still open in it. A p does not close a p, so the second nests in the first. A
// stray div end inside a p is dropped but still splits the text around it into two Blocks.
TEST(DocumentBuild, Structure)
{
    struct Case {
        const char* html;
        // False skips what stands before the body tag: the first row has no such tag and builds
        // nothing. True builds from the first character. Either way the content stops at the end
        // tag of body.
        bool body_only;
        // Children stand in brackets, text Blocks are bare quoted strings. A string glued to a
        // type name is that Block's own text: an ol with type a and start 3 holds a3, and a plain
        // ol holds 11 for style 1 and first number 1.
        const char* shape;
    } cases[] = {
        {"<html><p>a</p></html>", false, ""},
        {"<title>t</title><style>p{}</style><!-- c --><body>b</body>after", false, "\"b\""},
        {"a</body>b", true, "\"a\""},
        {"<table><td>a</td></table>", true, "table(tr(td(\"a\")))"},
        {"<table><tr><td>a<td>b</tr></table>", true, "table(tr(td(\"a\") td(\"b\")))"},
        {"<table> x <tr> y <td>a</td> z </tr> </table>", true, "table(tr(td(\"a\")))"},
        {"<table><tr><td>a</table>b", true, "table(tr(td(\"a\"))) \"b\""},
        {"<table><tr><th>a</td>b</tr></table>", true, "table(tr(th(\"a\")))"},
        {"<table><div>x</div><tr><td>a</table>", true, "table(tr(td(\"a\")))"},
        {"<ul><li>a<li>b</ul>", true, "ul(li(\"a\") li(\"b\"))"},
        {"<ul><li>a</ul>c", true, "ul(li(\"a\")) \"c\""},
        {"<div>\n  <p>a</p>\n</div>", true, "div(\"   \" p(\"a\"))"},
        {"<p>a<div>b</div>c</p>", true, "p(\"a\" div(\"b\") \"c\")"},
        {"<p>a</div>b</p>", true, "p(\"a\" \"b\")"},
        {"<p>a <p>b ", true, "p(\"a \" p(\"b \"))"},
        {"<b>x</b>", true, "\"x\""},
        {"x<span dir=rtl>a</span>", true, "\"x<RLE>\" \"a\" \"<PDF>\""},
        {"<span dir=rtl>a</span>", true, "\"<RLE>\" \"a\" \"<PDF>\""},
        {"<span dir=auto>a</span>", true, "\"a\""},
        {"<bdi>x</bdi>", true, "\"<FSI>\" \"x<PDI>\""},
        {"<bdo dir=rtl>x</bdo>", true, "\"<RLO>\" \"x<PDF>\""},
        // an embedding closes at the end of the element that opened it, not at inner ends
        {"<span dir=rtl>a<b>b</b>c</span>", true, "\"<RLE>\" \"a\" \"b\" \"c\" \"<PDF>\""},
        {"<i dir=ltr>a<div>b</i></div>c</i>", true, "\"<LRE>\" \"a\" div(\"b\") \"c\" \"<PDF>\""},
        {"<br/><br>x", true, "br br \"x\""},
        {"<div/>x", true, "div \"x\""},
        {"<hr noshade><hr>", true, "hr\"1\" hr"},
        {"<pre>\nx\ty\r\nz</pre>", true, "pre(\"x       y\\nz\")"},
        {"<p>a\tb\r\nc</p>", true, "p(\"a b c\")"},
        {"a &amp; b &bogus; c", true, "\"a & b  c\""},
        {"<style>p{}</style>", true, "\"p{}\""},
        {"<form><label>x</label></form>", true, "\"x\""},
        {"<ol><li>a</ol>", true, "ol\"11\"(li(\"a\"))"},
        {"<ol type=a start=3></ol>", true, "ol\"a3\""},
        {"<source src=s.wav>", true, "source\"s.wav\""},
        {"<p>a<b>b  </p>", true, "p(\"a\" \"b\")"},
        {"<pre>a  </pre>", true, "pre(\"a  \")"},
        {"<img src=a-10x20.png alt=x><img src=gone.png alt=Logo>", true, "img \"Logo\""},
        {"<select><option>a</option><option>b</select>c<p>d</p></p>e", true,
         "select(option\"a\" option\"b\")"},
        {"<select> <option>A<b>!</b></option></select>", true, "select(option\"A!\")"},
        {"<a href=x>link</a><font color=red>y</font>", true, "\"link\" \"y\""},
        {"<p", true, "p"},
        {"<p x='", true, "p"},
        {"<div><</div>", true, "div"},
        {"</p>x</body>y", true, "\"x\""},
        // an absolute div inside a static p goes to the nearest positioned ancestor
        {"<div style='position:relative'><p>x<div style='position:absolute'>y</div>z</p></div>", true,
         "div(p(\"x\" \"z\") div(\"y\"))"},
        {"<p><img src=gone.png>", true, "p()"}, // an empty text Block in the picture's place
    };
    // EXPECT lets the later rows run after a failure. In the pre row the first line break goes, CR
    // LF becomes one line break, and the tab after x becomes seven spaces, which fills eight
    // columns; in a p, the tab and the CR LF become one space each.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].shape, built(cases[i].html, cases[i].body_only))
            << "case " << i << ": " << cases[i].html;
}

TEST(DocumentBuild, AttributesAndInlineFonts)
{
    StubBackend engine(240, 320);
    engine.load(
        "<p ID=x CLASS='Big Red' title='&lt;' value='&lt;' Title=last>a</p>"
        "<b>b</b><u><i>c</i></u><font size=9>d</font><font size=0>e</font><font size=4.5 face=Arial>f</font>"
        "<font size=abc color=#00ff00>g</font>",
        ".", true);
    qortest::dropLinePieces(engine.root);
    const auto& kids = engine.root.children;
    // Inline elements make no Block of their own and only change the font of their text, so the p
    // and the texts b to g make seven children.
    ASSERT_EQ(7u, kids.size());
    // Names are found in lower case however they were written, and the value of class is lowered
    // too. Of two titles the later one stays, and the entity in value arrives decoded.
    const HtmlCore::Attributes& attrs = kids[0]->attributes;
    EXPECT_EQ("x", attrs.at("id"));
    EXPECT_EQ("big red", attrs.at("class"));
    EXPECT_EQ("last", attrs.at("title"));
    EXPECT_EQ("<", attrs.at("value"));
    EXPECT_EQ("", attrs.at("style")); // looked up for the inline style sheet
    // Bold is 0x700. The 0x3 is underline with italic: the next test gets 0x701 for italic inside
    // bold, so italic is 1 and underline 2. Size 9 gives 24, 4.5 gives 15, and abc gives the same
    // 8 as size 0.
    struct Case {
        int size;
        int flags;
        const char* family;
    } fonts[] = {{12, 0x700, "times"}, {12, 0x3, "times"}, {24, 0, "times"},
                 {8, 0, "times"},      {15, 0, "arial"},   {8, 0, "times"}};
    for (size_t i = 0; i < sizeof(fonts) / sizeof(fonts[0]); ++i) {
        // Child 0 is the p, hence i + 1. The font pointer is followed unchecked, so each of these
        // children must have a font.
        const HtmlCore::FontStyle& f = *kids[i + 1]->font;
        EXPECT_EQ(fonts[i].size, f.size) << "font " << i;
        EXPECT_EQ(fonts[i].flags, f.flags) << "font " << i;
        EXPECT_EQ(fonts[i].family, f.family) << "font " << i;
    }
    // The bytes are red, green, blue and alpha from the top down, so 00ff00 becomes 0x00FF00FF.
    // Index 2 is a state other than the normal one, which must get the colour too.
    EXPECT_EQ(0x00FF00FFu, kids[6]->font->color[2]);
}

// The i ends at its own end tag, which must bring back bold and not the plain font. The b has no
// end tag; the end of the p ends it, so d is back at flags 0.
TEST(DocumentBuild, AnInlineElementLeftOpenEndsWithItsLevel)
{
    StubBackend engine(240, 320);
    engine.load("<p><b>a<i>b</i>c</p>d", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* p = engine.root.children[0].get();
    ASSERT_EQ(3u, p->children.size());
    EXPECT_EQ(0x700, p->children[0]->font->flags);
    EXPECT_EQ(0x701, p->children[1]->font->flags);
    EXPECT_EQ(0x700, p->children[2]->font->flags);
    // Asserted before index 1 is used: had the p stayed open, d would be inside it and the root
    // would have one child.
    ASSERT_EQ(2u, engine.root.children.size());
    EXPECT_EQ(0, engine.root.children[1]->font->flags);
}

TEST(DocumentBuild, BodyStylesTheRoot)
{
    StubBackend engine(240, 320);
    engine.load(
        "<html><head><style>body { font-family: Arial; font-size: 20px; color: red; font-weight: bold;"
        " line-height: 1.5; background-color: #010203; background-image: url(bg.png);"
        " background-size: cover }</style></head>"
        "<body class=k style='color:blue'><p>x</p></body></html>",
        ".", false);
    qortest::dropLinePieces(engine.root);
    const HtmlCore::FontStyle& f = *engine.root.font;
    EXPECT_EQ("Arial", f.family); // taken as written
    EXPECT_EQ(20, f.size);
    // The red of the style sheet stands although the body's own style attribute asks for blue.
    // Entries 3 and 4 of the state arrays are read in this test to show that a rule without a
    // state reaches the later states as well.
    EXPECT_EQ(0xFF0000FFu, f.color[4]);
    EXPECT_EQ(0x700, f.flags);
    EXPECT_EQ(100, f.line_height.number);
    EXPECT_EQ(1, engine.root.direction);
    EXPECT_EQ(0x010203FFu, engine.root.background_color[3]);
    // Asserted because size_mode is read through this pointer below. States 0 and 4 must hold the
    // same object: the image is shared between them, not made anew.
    ASSERT_TRUE(engine.root.objects().bg_image[0]);
    EXPECT_EQ(engine.root.objects().bg_image[0], engine.root.objects().bg_image[4]);
    EXPECT_EQ(2, engine.root.objects().bg_image[0]->size_mode);
    EXPECT_EQ(std::set<int>{0}, engine.z_levels);

    // Loading again into the same engine must undo what the first body set on the root, or one
    // page's background would show behind the next. White and no image are the values without a
    // style.
    engine.load("<body>x</body>", ".", false);
    qortest::dropLinePieces(engine.root);
    EXPECT_EQ(0xFFFFFFFFu, engine.root.background_color[0]);
    EXPECT_FALSE(engine.root.objects().bg_image[0]);
}

// The first style element gives the red, although its tag is in capitals. The second, also in the
// head, is passed over, so the size stays 12 and not 30. The one in the body becomes plain text,
// and its blue is not applied.
TEST(DocumentBuild, OnlyTheFirstHeadStyleIsRead)
{
    StubBackend engine(240, 320);
    engine.load(
        "<html><head><STYLE type=text/css>p { color: red }</style><style>p { font-size: 30px }</style>"
        "</head><body><p>x</p><style>p { color: blue }</style></body></html>",
        ".", false);
    qortest::dropLinePieces(engine.root);
    Block* p = engine.root.children[0].get();
    EXPECT_EQ(0xFF0000FFu, p->font->color[0]);
    EXPECT_EQ(12, p->font->size);
    EXPECT_EQ("p { color: blue }", engine.root.children[1]->text);
}

TEST(DocumentBuild, InputsAndHiddenValues)
{
    StubBackend engine(240, 320);
    engine.load("<input type=HIDDEN name=a value=1><input type=hidden>"
                "<input type=text name=b style='visibility:hidden' value=2>"
                "<input type=timeout style='visibility:hidden'><input type=Checkbox name=c><input type=bogus>"
                "<input type=pin dir=rtl>",
                ".", true);
    qortest::dropLinePieces(engine.root);
    // Each entry is name, equals sign, value; with neither given, the bare sign is still recorded.
    // A text input hidden by its style is treated like a hidden one: it leaves b=2 and no Block.
    EXPECT_EQ((std::vector<std::string>{"a=1", "=", "b=2"}), engine.hidden_values);
    // The four Blocks left are timeout 0, Checkbox 9, bogus 4 and pin 8. So a timeout hidden by
    // its style keeps its control, the type is matched without regard to case, an unknown type
    // still gets a control, and dir=rtl adds no text Blocks around an input.
    std::vector<int> kinds;
    for (auto& child : engine.root.children)
        kinds.push_back(static_cast<StubBackend::StubInput*>(child->objects().input)->kind);
    EXPECT_EQ((std::vector<int>{0, 9, 4, 8}), kinds);
    EXPECT_EQ(1u, engine.named_blocks.count("c"));
    EXPECT_EQ(0u, engine.named_blocks.count("b"));
}

TEST(DocumentBuild, DeclinedControlsLeaveNoNameBehind)
{
    StubBackend engine(240, 320);
    // With controls refused, the input and the select leave the tree along with their names, and
    // the option goes with its select. The button stays as a div with display 3 and keeps its text
    // and name.
    engine.decline_inputs = true;
    engine.load("<input type=text name=amount><select name=choice><option name=inner>A</option></select>"
                "<button name=ok>OK</button>x",
                ".", true);
    qortest::dropLinePieces(engine.root);
    EXPECT_EQ("div(\"OK\") \"x\"", qortest::shape(engine));
    Block* button = engine.root.children[0].get();
    EXPECT_EQ(Block::DIV, button->type);
    EXPECT_EQ(3, button->display);
    // count leaves the map as it is, whereas the index operator would insert a name that is
    // absent.
    EXPECT_EQ(0u, engine.named_blocks.count("amount"));
    EXPECT_EQ(0u, engine.named_blocks.count("choice"));
    EXPECT_EQ(0u, engine.named_blocks.count("inner"));
    EXPECT_EQ(button, engine.named_blocks["ok"]);

    // an earlier Block of the same name, still in the tree, is found under it again
    engine.load("<button name=a>A</button><input name=a><button name=b>B</button>"
                "<select name=b><option name=b>x</option></select>",
                ".", true);
    // The refused input gives the name a back to the first button. For b both the select and its
    // option must give it back, or the name would lead to a Block that has left the tree.
    qortest::dropLinePieces(engine.root);
    ASSERT_EQ(2u, engine.root.children.size());
    EXPECT_EQ(engine.root.children[0].get(), engine.named_blocks["a"]);
    EXPECT_EQ(engine.root.children[1].get(), engine.named_blocks["b"]);
}

// Texts on either side of a removed select stay separate Blocks. In the second row the div's last
// child is the absolute p, so taking away the last child instead of the select itself would remove
// the wrong Block.
TEST(DocumentBuild, DeclinedSelectsLeaveTheirNeighboursInOrder)
{
    struct Case {
        const char* html;
        const char* shape;
    } cases[] = {
        {"a<select><option>x</option></select>b<select></select>c", "\"a\" \"b\" \"c\""},
        // an absolute child stands after the select in the positioned div's list; it stays there
        {"<div style='position:relative'>a<select><p "
         "style='position:absolute'>p</p><option>x</option></select>b</div>",
         "div(\"a\" p(\"p\") \"b\")"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(240, 320);
        engine.decline_inputs = true;
        engine.load(cases[i].html, ".", true);
        qortest::dropLinePieces(engine.root);
        EXPECT_EQ(cases[i].shape, qortest::shape(engine)) << "case " << i << ": " << cases[i].html;
    }
    // a long page of them: every select goes and every text stays
    std::string html;
    // Each round adds one text and one select of the same name, so 2000 texts must remain and the
    // name s must be given up every time.
    for (int n = 0; n < 2000; ++n)
        html += "x<select name=s><option>o</option></select>";
    StubBackend engine(240, 320);
    engine.decline_inputs = true;
    engine.load(html, ".", true);
    qortest::dropLinePieces(engine.root);
    ASSERT_EQ(2000u, engine.root.children.size());
    for (auto& child : engine.root.children)
        EXPECT_EQ(Block::TEXT, child->type);
    EXPECT_EQ(0u, engine.named_blocks.count("s"));
}

TEST(DocumentBuild, SelectOptions)
{
    struct Case {
        const char* html;
        // 15 for a select without size or with size=1, 14 for size=5.
        int kind;
        // Text, value and action joined by bars: B & C has no value but an action, hence two bars
        // in a row.
        std::vector<std::string> options;
        // Counted from 0 over the options alone, -1 if none is marked in the size=5 list. In the
        // last row B is the fifth item inside the select but option 1.
        int selected;
    } cases[] = {
        {"<select><option value=1 selected>A</option><option value=2>B</option></select>",
         15,
         {"A|1|", "B|2|"},
         0},
        {"<select size=1><option selected>A</option><option action='return 2' selected>B &amp; "
         "C</option></select>",
         15,
         {"A||", "B & C||return 2"},
         1},
        {"<select size=5> <option>A</option> </select>", 14, {"A||"}, -1},
        // non-options among the options go; the options keep their order and indexes
        {"<select>x<p>y</p><option>A</option>z<option selected>B</option><b>w</b></select>",
         15,
         {"A||", "B||"},
         1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        StubBackend engine(240, 320);
        engine.load(cases[i].html, ".", true);
        qortest::dropLinePieces(engine.root);
        Block* select = qortest::findType(engine.root, Block::SELECT);
        ASSERT_NE(nullptr, select) << "case " << i;
        auto* input = static_cast<StubBackend::StubInput*>(select->objects().input);
        ASSERT_NE(nullptr, input) << "case " << i;
        EXPECT_EQ(cases[i].kind, input->kind) << "case " << i;
        EXPECT_EQ(cases[i].options, input->options) << "case " << i;
        EXPECT_EQ(cases[i].selected, input->selected) << "case " << i;
        // The control's list could be right while stray Blocks stay in the tree, so the children
        // are checked as well: x, the p, z and w must be gone.
        for (auto& child : select->children)
            EXPECT_EQ(Block::OPTION, child->type) << "case " << i;
    }
}

TEST(DocumentBuild, ButtonsScrollAreasAndMedia)
{
    StubBackend engine(240, 320);
    // Audio is offered and video is not, so the two media elements below take different paths.
    engine.offer_audio = true;
    engine.load("<button style='visibility:hidden'>x</button>"
                "<div style='overflow:ticker 50'>a</div><div style='overflow:ticker'>b</div>"
                "<p style='overflow:marquee'>c</p><p style='overflow:marquee-rl 7'>d</p>"
                "<table><td style='overflow:scroll'>e</table><div style='overflow:Hidden'/>"
                "<video src=v.mp4><source src=s.mp4>z</video><audio><source src=a.wav></audio>",
                ".", true);
    qortest::dropLinePieces(engine.root);
    const auto& kids = engine.root.children;
    ASSERT_EQ(9u, kids.size());
    // Unlike a text input, a button hidden by its style is still built and gets its control; only
    // its type becomes HIDDEN.
    EXPECT_EQ(Block::HIDDEN, kids[0]->type);
    EXPECT_EQ(12, static_cast<StubBackend::StubInput*>(kids[0]->objects().input)->kind);
    // The number after the mode word is the parameter. Left out, it is -1 for ticker and 0 for
    // marquee.
    struct Area {
        int mode, parameter;
    } areas[] = {{4, 50}, {4, -1}, {7, 0}, {8, 7}};
    for (int i = 0; i < 4; ++i) {
        auto* area = static_cast<StubBackend::StubScrollArea*>(kids[i + 1]->objects().scroll_area);
        ASSERT_NE(nullptr, area) << "area " << i;
        EXPECT_EQ(areas[i].mode, area->mode) << "area " << i;
        EXPECT_EQ(areas[i].parameter, area->mode_parameter) << "area " << i;
        EXPECT_TRUE(area->ended) << "area " << i;
    }
    // A cell records scroll as overflow 2 but gets no scroll area.
    Block* td = qortest::findType(*kids[5], Block::TD);
    EXPECT_EQ(2, td->overflow);
    EXPECT_EQ(nullptr, td->objects().scroll_area);
    // The keyword is matched with its case, so Hidden has no effect.
    EXPECT_EQ(0, kids[6]->overflow);
    // no video back end: a grey box keeping its other content
    EXPECT_EQ("div(\"z\")", qortest::shape(*kids[7]));
    EXPECT_EQ(0xA0A0A0FFu, kids[7]->background_color[4]);
    ASSERT_NE(nullptr, kids[8]->objects().audio);
    EXPECT_EQ("a.wav", kids[8]->objects().audio->src);
    EXPECT_EQ(Block::AUDIO, kids[8]->type);
}

TEST(DocumentBuild, ImagesAndPositions)
{
    StubBackend engine(240, 320);
    engine.load("<div style='position:relative'><p>x<img src=a-20x10.png align=left style='position:absolute;"
                "left:10px;z-index:4'><img src=b-1x1.png align=TOP width=5 style='height:7px'></p></div>"
                "<span style='position:fixed'><div style='position:fixed;top:3px'>f</div></span>",
                ".", true);
    qortest::dropLinePieces(engine.root);
    Block* outer = engine.root.children[0].get();
    // The absolute image is written before b inside the p, yet it ends up after the p as a child
    // of the positioned div. Its parent pointer has to follow the move.
    EXPECT_EQ("div(p(\"x\" img) img)", qortest::shape(*outer));
    Block* abs = outer->children[1].get();
    EXPECT_EQ(outer, abs->parent);
    EXPECT_EQ(3, abs->vertical_align);
    EXPECT_EQ(4, abs->z_level);
    EXPECT_EQ(10, abs->offsets().left.pixels);
    Block* top = outer->children[0]->children[1].get();
    EXPECT_EQ(1, top->vertical_align);
    // The width attribute and the height from the style replace the 1 by 1 size in the file name.
    EXPECT_EQ(5, top->width_value.pixels);
    EXPECT_EQ(7, top->height_value.pixels);
    EXPECT_EQ(0, top->z_level); // an img's z-index is its own
    // The span makes no Block even with a position of its own, so the div is the root's second
    // child.
    Block* fixed = engine.root.children[1].get();
    EXPECT_EQ(3, fixed->position);
    EXPECT_EQ(&engine.root, fixed->parent);
    EXPECT_EQ((std::set<int>{0, 4}), engine.z_levels);
}

TEST(DocumentBuild, CellsNeverEditTheBoxOfTheirTable)
{
    // a cell's box equals its table's until the table is finished, so the two start out shared
    StubBackend engine(240, 320);
    engine.load("<table border=2><tr><td>x<td>y</table>", ".", true);
    qortest::dropLinePieces(engine.root);
    Block* table = engine.root.children[0].get();
    Block* td = qortest::findType(*table, Block::TD);
    // Checked first because one shared box could not hold both results below: border=2 gives the
    // table 2 on each side, while its cells get 1 in another style.
    ASSERT_NE(table->box, td->box);
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(0, table->box->margins[side].unit) << side;
        EXPECT_EQ(2, table->box->border_width(side)) << side;
        EXPECT_EQ(3u, table->box->border_styles[0][side]) << side;
        EXPECT_EQ(1, td->box->border_width(side)) << side;
        EXPECT_EQ(4u, td->box->border_styles[0][side]) << side;
    }
}

// Start tags beyond the cap must not lose the content inside them, nor the text that follows. The
// third case also sends 1000 end tags, more than there are levels to close.
TEST(DocumentBuild, NestingIsCappedButContentStillBuilt)
{
    struct Case {
        std::string open, close;
    } cases[] = {{"<div>", ""}, {"<p>", ""}, {"<div>", "</div>"}, {"<ul><li>", ""}, {"<span><div>", ""}};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::string html;
        for (int n = 0; n < 1000; ++n)
            html += cases[i].open;
        html += "<table><td>deep</table>";
        for (int n = 0; n < 1000; ++n)
            html += cases[i].close;
        html += "tail";
        StubBackend engine(240, 320);
        engine.load(html, ".", true);
        qortest::dropLinePieces(engine.root);
        std::string dump = qorhtml::dumpBlockTree(engine);
        // The dump is searched rather than compared, since the place of both texts depends on the
        // cap.
        EXPECT_NE(std::string::npos, dump.find("\"deep\"")) << "case " << i;
        EXPECT_NE(std::string::npos, dump.find("\"tail\"")) << "case " << i;
    }
    // rows and cells beyond the cap stand directly in a table, which keeps only its rows: the build ends
    std::string html;
    // Only tail is looked for: the x may go with the cells that a table does not keep.
    for (int n = 0; n < 1000; ++n)
        html += "<table><tr><td>";
    StubBackend engine(240, 320);
    engine.load(html + "x</table>tail", ".", true);
    qortest::dropLinePieces(engine.root);
    EXPECT_NE(std::string::npos, qorhtml::dumpBlockTree(engine).find("\"tail\""));
}

} // namespace
