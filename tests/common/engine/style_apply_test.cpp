// Style application: declarations, attributes and inherited style into Block fields, checked through the
// Block's dump line (only fields that differ from a fresh Block appear there). Each case compares the
// type and the fields it names, never the geometry that layout computes.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;
typedef HtmlCore::Block Block;

// The dump line of the first Block of `type` after loading `html` under the sheet `css`.
std::string line(const std::string& css, const std::string& html, int type)
{
    // Each call builds its own engine, so no Block carries over from one case to the next. Parsed
    // sheets can: engines that load equal head styles share one through the sheet cache, so
    // applying a style must leave the sheet as it was.
    StubBackend engine(240, 320);
    // Both texts go in unescaped. An empty `css` leaves an empty style element, so the case then
    // shows only built-in defaults, attributes and inheritance. The directory "." is what relative
    // names such as url(a.png) start from; the stub takes an image's size from its name, which is
    // why x-4x4.png is dumped as image=4x4.
    engine.load("<html><head><style>" + css + "</style></head><body>" + html + "</body></html>", ".", false);
    // The Block belongs to the local engine and dies with it, so the line is built as a string
    // before returning. Only the first match is seen: with "<p>a</p><p style='z-index:2'>b</p>"
    // inside a div of z-index 5, the result is the first paragraph's inherited z=5, and the second
    // is not looked at.
    Block* block = qortest::findType(engine.root, type);
    // No expected line starts with "(none)", so a Block that was not created fails its case with a
    // readable message instead of a null dereference, and the remaining cases still run.
    return block ? qorhtml::dumpBlockLine(*block) : "(none)";
}

// Covers one rule or conflict per case: which declarations an element takes, which it ignores, and
// which attribute or inherited value wins. Ignored ones are tested by what stays at its default:
// "b" takes no colour from its rule while "span" does, "th" keeps align=2 under text-align: left,
// and "tr" keeps zero margins and paddings although the rule sets 5px.
TEST(StyleApply, BlockElements)
{
    // To add a case, name in `want` each field that matters. A field the dump has but `want` lacks
    // is not compared, so a case meant to show that something has no effect proves it only for the
    // fields it names.
    struct Case {
        const char* css;
        const char* html;
        // Selects which Block of the page is examined, which need not be the styled one:
        // align=center on a div is checked once on the DIV and once on the TEXT inside it, to show
        // that it is inherited. The h2 case passes Block::H1 + 1 and so relies on the heading
        // types being numbered consecutively.
        int type;
        // Four-sided values run top, right, bottom, left: "left: 10px; top: 5%" gives
        // offsets=5%,-,-,10. Values split by slashes belong to element states: div:focus changes
        // the third and fourth background, and a single value holds for all states. An align
        // before the font is the Block's own, the one inside the font is its content's:
        // text-align: center sets just the second, align=center both, and two auto margins just
        // the first.
        const char* want;
    } cases[] = {
        // text-align centres the content, not the div itself; align="center" does both
        {"div { text-align: center }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 font=\"times\",12,color=#000000ff,align=2"},
        {"", "<div align=center>x</div>", Block::DIV,
         "div display=block breaks=11 align=2 font=\"times\",12,color=#000000ff,align=2"},
        {"", "<div align=center>x</div>", Block::TEXT, "text align=2 \"x\""},
        {"div { margin-left: auto; margin-right: auto }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 align=2 auto-margins=2"},
        {"div { margin-left: auto }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 align=3 auto-margins=3"},
        // no display value hides an element or makes a block element inline
        {"div { display: none }", "<div>x</div>", Block::DIV, "div display=block breaks=11"},
        {"div { display: inline }", "<div>x</div>", Block::DIV, "div display=block breaks=11"},
        {"div { display: inline-block }", "<div>x</div>", Block::DIV, "div display=inline-block"},
        {"div { display: table-cell; vertical-align: bottom }", "<div>x</div>", Block::DIV,
         "div display=cell content-valign=3"},
        {"div { overflow: Hidden; visibility: hidden }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11"},
        {"div { position: relative; left: 10px; top: 5% }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 position=1 offsets=5%,-,-,10"},
        {"div { z-index: 5 }", "<div><p>a</p><p style='z-index:2'>b</p></div>", Block::P,
         "p display=block breaks=11 z=5"},
        {"h2 { color: blue }", "<h2 style='font-style:italic'>x</h2>", Block::H1 + 1,
         "h2 display=block breaks=11 font=\"times\",17,flags=0x701,color=#0000ffff"},
        {"th { text-align: left }", "<table><th>x</table>", Block::TEXT,
         "text align=2 font=\"times\",12,flags=0x700,color=#000000ff,align=2 \"x\""},
        {"b { font-weight: bold; color: red }", "<b>x</b>", Block::TEXT,
         "text font=\"times\",12,flags=0x700,color=#000000ff \"x\""},
        {"span { font-weight: bold; color: red; background-color: #123456; white-space: pre }",
         "<span>x</span>", Block::TEXT,
         "text wrap=1 bg=#123456ff font=\"times\",12,flags=0x700,color=#ff0000ff \"x\""},
        {"span { visibility: hidden; margin: 5px }", "<span>x</span>", Block::TEXT, "text \"x\""},
        {"p { white-space: nowrap; word-wrap: break-word }", "<p>x</p>", Block::TEXT, "text wrap=6 \"x\""},
        {"p { word-break: break-all }", "<p style='word-break:normal'>x</p>", Block::TEXT, "text \"x\""},
        {"div { line-height: 2 }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 font=\"times\",12,color=#000000ff,lh=200%"},
        {"div { width: 50%; height: 20px; box-sizing: border-box }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 width=50% height=20 box-sizing=2"},
        {"div { background-color: red; background-image: url(a.png); background-position: right;"
         " background-repeat: repeat-x }",
         "<div>x</div>", Block::DIV,
         "div display=block breaks=11 bg=#ff0000ff bg-images=5 bg-repeat=1 bg-pos=100%,50%"},
        {"div { background-image: linear-gradient(red,blue); background-position: 10 20; background-size: "
         "contain }",
         "<div>x</div>", Block::DIV,
         "div display=block breaks=11 bg-images=5 bg-repeat=0 bg-pos=10%,20% bg-size=1,0,0"},
        {"div:focus { background-color: blue; border: 1px solid red }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 bg=#00000000/#00000000/#0000ffff/#0000ffff/#00000000"},
        {"div { border: 2px solid red; border-image: url(b.png) 30 round }", "<div>x</div>", Block::DIV,
         "div display=block breaks=11 border=2,2,2,2 border-style=2222 "
         "border-color=#ff0000ff,#ff0000ff,#ff0000ff,#ff0000ff border-images=5"},
        {"tr { margin: 5px; padding: 5px; background-color: yellow; height: 30px }",
         "<table><tr><td>x</table>", Block::TR,
         "tr display=cell height=30 bg=#ffff00ff margin=0,0,0,0 padding=0,0,0,0"},
        {"", "<table border=1><tr><td>x</table>", Block::TABLE,
         "table display=block breaks=11 box-sizing=2 spacing=2,2 border=1,1,1,1 border-style=3333 "
         "border-color=#666666ff,#000000ff,#000000ff,#666666ff"},
        {"", "<table border=1><tr><td>x</table>", Block::TD,
         "td display=cell content-valign=2 margin=0,0,0,0 border=1,1,1,1 border-style=4444 "
         "border-color=#000000ff,#666666ff,#666666ff,#000000ff padding=1,1,1,1"},
        {"", "<table><tr><td>x</table>", Block::TD,
         "td display=cell content-valign=2 margin=0,0,0,0 padding=1,1,1,1"},
        {"td { margin: 5px; border-top: 3px solid blue }",
         "<table cellpadding=4 cellspacing=0 style='border-spacing: 3 4; table-layout: fixed'>"
         "<tr style='background-color:#00ff00;height:25px'><td colspan=2 rowspan=0 valign=top "
         "width=40%>x</table>",
         Block::TD,
         "td display=cell content-valign=1 width=40% height=25 span=2,1 bg=#00ff00ff margin=0,0,0,0 "
         "border=3,0,0,0 border-style=2111 border-color=#0000ffff,#00000000,#00000000,#00000000 "
         "padding=4,4,4,4"},
        {"", "<table style='border-spacing:7'><tr><td>x</table>", Block::TABLE,
         "table display=block breaks=11 box-sizing=2 spacing=7,7"},
        {"", "<table cellspacing=0 style='border-spacing: 3 4; table-layout: fixed'><tr><td>x</table>",
         Block::TABLE, "table display=block breaks=11 box-sizing=2 spacing=3,4 fixed"},
        {"", "<center><p>x</p></center>", Block::P,
         "p display=block breaks=11 align=2 font=\"times\",12,color=#000000ff,align=2"},
        {"", "<ul><li>x</ul>", Block::LI, "li display=block breaks=11"},
        {"", "<pre>x</pre>", Block::TEXT, "text wrap=1 \"x\""},
        {"button { color: white }", "<button>OK</button>", Block::BUTTON,
         "button display=inline-block content-valign=2 box-sizing=2 bg=#c0c0c0ff "
         "font=\"times\",12,color=#ffffffff border=2,2,2,2 border-style=3333/4444/3333/4444/2222 "
         "border-color=#d9d9d9ff,#737373ff,#737373ff,#d9d9d9ff/#737373ff,#d9d9d9ff,#d9d9d9ff,#737373ff/"
         "#d9d9d9ff,#737373ff,#737373ff,#d9d9d9ff/#737373ff,#d9d9d9ff,#d9d9d9ff,#737373ff/"
         "#c0c0c0ff,#c0c0c0ff,#c0c0c0ff,#c0c0c0ff input=11"},
        {"button { text-align: left; border: 1px solid black }", "<button>OK</button>", Block::TEXT,
         "text align=1 \"OK\""},
        {"", "<select size=3><option>a</option></select>", Block::SELECT,
         "select display=inline-block bg=#ffffffff border=1,1,1,1 border-style=2222 "
         "border-color=#777777ff,#777777ff,#777777ff,#777777ff input=14 options=a||"},
        {"", "<video src=v.mp4 width=100 height=50 style='width:20px'></video>", Block::DIV,
         "div display=inline-block valign=3 width=100 height=50 bg=#a0a0a0ff"},
        {"input { border-width: 3px; background-color: #eeeeee; text-align: right }",
         "<p align=right><input type=text name=n style='vertical-align:middle;width:80px'></p>", Block::INPUT,
         "input align=3 valign=2 width=80 bg=#eeeeeeff border=3,3,3,3 border-style=2222 "
         "border-color=#777777ff,#777777ff,#777777ff,#777777ff input=4 name=\"n\""},
        {"", "<input type=checkbox name=c>", Block::INPUT, "input bg=#ffffffff input=9 name=\"c\""},
        {"br { page-break-after: always }", "a<br>b", Block::BR, "br breaks=11 formfeed=\"1\""},
        {"hr { color: red; width: 50% }", "<hr>", Block::HR,
         "hr breaks=11 align=2 width=50% font=\"times\",12,color=#ff0000ff"},
        {"p { font-size: 20px }",
         "<p>a<img src=x-4x4.png align=middle style='vertical-align:bottom;width:8px'></p>", Block::IMG,
         "img valign=3 width=8 image=4x4"},
        {"", "<p dir=rtl>x</p>", Block::TEXT, "text dir=2 \"x\""},
        // keywords are compared byte for byte: upper-case attribute values do nothing
        {"", "<p dir=RTL align=CENTER>x</p>", Block::P, "p display=block breaks=11"},
        {"", "<p>a<img src=x-4x4.png align=bottom></p>", Block::IMG, "img valign=3 image=4x4"},
    };
    // The expected text is passed to dumpFields as well, since it decides which fields of the
    // dumped line are kept for the comparison. EXPECT rather than ASSERT lets the later cases run
    // after a mismatch, and the message repeats the sheet and the markup because the index alone
    // is hard to find in a long table.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].want,
                  qortest::dumpFields(line(cases[i].css, cases[i].html, cases[i].type), cases[i].want))
            << "case " << i << ": " << cases[i].css << " | " << cases[i].html;
}

// The style attribute is the rule "*{...}" of a sheet of its own, matched after the document sheet:
// its declarations override the sheet's in every state, shorthands expanded. Text that closes the
// rule early makes further rules, which match as any rule would (by tag, and pseudo-classes in their
// states only); an empty attribute adds nothing.
TEST(StyleApply, StyleAttributeOverridesTheSheet)
{
    // The attribute's text is placed inside "*{...}" as it stands. So "color: red} p { color:
    // blue" becomes "*{color: red} p { color: blue}": the second rule matches the paragraph and
    // comes later, giving #0000ff, while the same text with "div" matches nothing here and leaves
    // #ff0000. With "*:active" as the second rule, only the active states, second and fourth in
    // the dump, turn #00ff00. No type is stored, as each case looks at a paragraph.
    struct Case {
        const char* css;
        const char* html;
        const char* want;
    } cases[] = {
        {"p { color: blue }", "<p style='color: red'>x</p>", "p font=\"times\",12,color=#ff0000ff"},
        {"p:active { color: blue }", "<p style='color: red'>x</p>", "p font=\"times\",12,color=#ff0000ff"},
        {"p { color: blue }", "<p style=''>x</p>", "p font=\"times\",12,color=#0000ffff"},
        {"p { color: blue }", "<p style='  '>x</p>", "p font=\"times\",12,color=#0000ffff"},
        {"", "<p style='border: 2px solid #00ff00; margin: 1px 2px'>x</p>",
         "p margin=1,2,1,2 border=2,2,2,2 border-style=2222 "
         "border-color=#00ff00ff,#00ff00ff,#00ff00ff,#00ff00ff"},
        // a "}" ends the universal rule: the rest is a sheet of its own
        {"", "<p style='color: red} p { color: blue'>x</p>", "p font=\"times\",12,color=#0000ffff"},
        {"", "<p style='color: red} div { color: blue'>x</p>", "p font=\"times\",12,color=#ff0000ff"},
        {"", "<p style='color: red}*:active { color: #00ff00'>x</p>",
         "p font=\"times\",12,color=#ff0000ff/#00ff00ff/#ff0000ff/#00ff00ff/#ff0000ff"},
        {"", "<p style='color: red}.k { color: blue' class=k>x</p>", "p font=\"times\",12,color=#0000ffff"},
        // a broken declaration is skipped, the others stay
        {"", "<p style='color: ; color: red; (garbage); width: 10px'>x</p>",
         "p width=10 font=\"times\",12,color=#ff0000ff"},
    };
    // The p:active case expects one colour without slashes: had the sheet's blue survived in the
    // active states, the dump would list the colours state by state and differ.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].want,
                  qortest::dumpFields(line(cases[i].css, cases[i].html, Block::P), cases[i].want))
            << "case " << i << ": " << cases[i].css << " | " << cases[i].html;
}

} // namespace
