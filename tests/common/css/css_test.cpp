/*
 * Follows CSS text from the parser to the stored rules, which describe flattens into strings that
 * the tables can compare. parseSheet runs the grammar alone, while tests that construct CSS from
 * text also see shorthands expanded. Both the return value and the rules matter, because a parse
 * that stops early keeps the rules it had finished. Further tests cover declaration maps shared
 * within a selector group, limits on nesting, unterminated input, class lists and reading from
 * disk.
 */
#include "common/css/css.h"

#include "common/css/css_scanner.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qorhtml {
namespace {

// A compound as tag#id{classes}; "*" when it names nothing.
std::string compound(const CSS::Selector& s)
{
    std::string out = s.tag;
    if (!s.id.empty())
        out += "#" + s.id;
    if (!s.classes.empty()) {
        out += "{";
        // The separator depends on the last character written: nothing right after the brace, a
        // comma otherwise, giving {a,b}.
        for (const std::string& c : s.classes)
            out += (out.back() == '{' ? "" : ",") + c;
        out += "}";
    }
    return out.empty() ? "*" : out;
}

// Subject first, then "<combinator compound" for each link leftwards, then "=> property=value; ...".
std::string describe(const CSS::Selector& record)
{
    std::string out = compound(record);
    // Links run from the subject to the left, so "a >b+ c" prints as "c <2 b <1 a". Combinator 0
    // is a descendant, 1 is > and 2 is +.
    for (const CSS::CombinedSelector* link = record.next.get(); link; link = link->selector.next.get())
        out += " <" + std::to_string(link->combinator) + " " + compound(link->selector);
    out += " =>";
    // A record may have no map, and then nothing follows the arrow; an empty map prints the same.
    if (record.declarations) {
        for (const auto& d : *record.declarations)
            out += " " + std::to_string(d.first) + "=" + d.second + ";";
    }
    return out;
}

std::vector<std::string> describeAll(const CSS& css)
{
    std::vector<std::string> out;
    for (const CSS::Selector& record : css.rules)
        out.push_back(describe(record));
    return out;
}

// complete is what parse returned. When it is false, rules still holds what was stored before the
// parse stopped.
struct Parsed {
    bool complete;
    std::vector<std::string> rules;
};

// Grammar only: parse() without the shorthand expansion the constructor adds.
Parsed parseSheet(const std::string& text, const std::string& baseDir = "/d")
{
    CSS css;
    // Has to be set before parse, which resolves relative URLs while it reads the values.
    css.base_dir = baseDir;
    CSS::Scanner scanner(text);
    bool complete = css.parse(scanner);
    return {complete, describeAll(css)};
}

// Tag, id and class names are stored in lower case, and with two ids the last one wins. Attribute
// conditions are accepted but leave no trace in the record, and a functional pseudo-class keeps a
// plain identifier argument only: :lang(en) stays, while :nth-child(2n+1) becomes :nth-child().
TEST(CssGrammar, WholeSheets)
{
    struct Case {
        std::string in;
        bool complete;
        std::vector<std::string> want;
    };
    // A bad declaration costs only itself: parsing resumes after the next semicolon, and "red ) x"
    // still stores red. Unknown properties share key 0, so foo:1;bar:2 leaves 0=2. @media, @page
    // and leading @import are parsed without adding rules, whereas @font-face or a late @import
    // stops the parse. A rule whose block never closes is not stored.
    const Case cases[] = {
        {"a, B.x > c:Hover { color: red; margin: 0 }",
         true,
         {"a => 40=red; 51=0;", "c{:hover} <1 b{x} => 40=red; 51=0;"}},
        {"ul li a {}", true, {"a <0 li <0 ul =>"}},
        {"#Main.Box {x:1}", true, {"#main{box} => 0=1;"}},
        {"a+b{} a > b c{} a >b+ c{} * {} .a.b.A{} a#x#y{}",
         true,
         {"b <2 a =>", "c <0 b <1 a =>", "c <2 b <1 a =>", "* =>", "{a,b} =>", "a#y =>"}},
        {"div p , span{}", true, {"p <0 div =>", "span =>"}},
        {"a:hover, b:FOCUS, p:nth-child(2n+1), p:lang(en), q:not(.x) {}",
         true,
         {"a{:hover} =>", "b{:focus} =>", "p{:nth-child()} =>", "p{:lang(en)} =>", "q{:not()} =>"}},
        {"a { color: red; color: blue }", true, {"a => 40=blue;"}},
        {"a { color: ; width: 5px }", true, {"a => 73=5px;"}},
        {"a { color red; width: 5px }", true, {"a => 73=5px;"}},
        {"a { color: red ) x; width: 5px }", true, {"a => 40=red; 73=5px;"}},
        {"a { x y 'a;b' ; color: red }", true, {"a => 40=red;"}},
        {"a { x: 1 'p'; y: f(; z: 2 }", true, {"a => 0=2;"}},
        {"a{;;color:red;} b{foo:1;bar:2}", true, {"a => 40=red;", "b => 0=2;"}},
        {"a{color:red!important} b{color :blue ! important;}", true, {"a => 40=red;", "b => 40=blue;"}},
        {"a { color: red } @font-face { src: x } b { color: blue }", false, {"a => 40=red;"}},
        {"a > { color: red } b { }", false, {}},
        {"a, { color: red }", false, {}},
        {"a { color: red", false, {}},
        {"a {} }", false, {"a =>"}},
        {"a {} ;", false, {"a =>"}},
        {"@media print { a { color: red } } b { color: blue }", true, {"b => 40=blue;"}},
        {"@media screen, print { a { color: red } } b { color: blue }", true, {"b => 40=blue;"}},
        {"@media { a {} }", false, {}},
        {"@import url(x.css); a{}", true, {"a =>"}},
        {"@import 'x.css' screen; a{}", true, {"a =>"}},
        {"a{} @import url(x.css);", false, {"a =>"}},
        {"@page :first { margin: 0; color: red } a{}", true, {"a =>"}},
        {"@page { margin 0 } a{}", false, {}},
        {"@charset 'UTF-8'; a{}", true, {"a =>"}},
        {"@charset UTF-8; a{}", false, {}},
        {"<!-- a {} --> <!-- b {} -->", true, {"a =>", "b =>"}},
        {"a[href] {} a[href=x] {} a[ href ~= 'y' ] {}", true, {"a =>", "a =>", "a =>"}},
        {"a[href {}", false, {}},
        {"a:hover( {}", false, {}},
        {"  /* only a comment */  ", true, {}},
        {"", true, {}},
        {std::string("a{}\0b{}", 7), false, {"a =>"}},
        {"a{x:1} /* open comment", true, {"a => 0=1;"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Parsed got = parseSheet(cases[i].in);
        EXPECT_EQ(got.complete, cases[i].complete) << "case " << i;
        // Compared for failed parses too, which pins exactly what survives them.
        EXPECT_EQ(got.rules, cases[i].want) << "case " << i;
    }
}

TEST(CssGrammar, DeclarationValues)
{
    struct Case {
        std::string value;
        std::string want;
    };
    // Terms are joined by one blank, with none around commas and slashes. In these cases a later
    // term that contains blanks is wrapped in double quotes with its backslashes doubled, while a
    // first term stays bare: "10px rgb(1 2 3)" quotes the call. A relative URL is joined to /d and
    // normalized, so ../up.png becomes /up.png; absolute, data: and empty URLs stay as they are.
    // At a lone minus the value ends, and 1 - 5 stores 1.
    const Case cases[] = {
        {"12px/1.5 Arial, sans-serif", "12px/1.5 Arial,sans-serif"},
        {"1px solid red", "1px solid red"},
        {"12px/1.5 'Times New Roman'", "12px/1.5 \"'Times New Roman'\""},
        {"'a\"b' 'c d'", "'a\"b' \"'c d'\""},
        {"x 'a\\\\b c'", "x \"'a\\\\b c'\""},
        {"rgb(1, 2, 3)", "rgb(1,2,3)"},
        {"10px rgb(1 2 3)", "10px \"rgb(1 2 3)\""},
        {"-5px +1.5em 50% -.5", "-5px +1.5em 50% -.5"},
        {"#FFF", "#FFF"},
        {"a , , b", "a,,b"},
        {"a / b", "a/b"},
        {"a,", "a,"},
        {"f(g(1, 2) x)", "f(g(1,2) x)"},
        {"1 - 5", "1"},
        {"\\41 bc", "Abc"},
        {"url(img/a.png)", "url(/d/img/a.png)"},
        {"url( 'a b.png' )", "url( '/d/a b.png' )"},
        {"x url( 'a b.png' )", "x \"url( '/d/a b.png' )\""},
        {"url(\"x\\\\y.png\")", "url(\"/d/x/y.png\")"},
        {"url(data:image/png;base64,AAAA)", "url(data:image/png;base64,AAAA)"},
        {"url( data:x\\\\y )", "url( data:x\\y )"},
        {"url(a)", "url(/d/a)"},
        {"URL(a)", "URL(/d/a)"},
        {"url(/abs/x.png)", "url(/abs/x.png)"},
        {"url(../up.png)", "url(/up.png)"},
        {"url()", "url()"},
        {"url('')", "url('')"},
        {"url(  )", "url(  )"},
        {"url(\\\")", "url(/d/\")"},
        {"url(a\\\n)", "url(/d/a\n)"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // x is an unknown property, so the value is stored under key 0 and no shorthand handling
        // touches it.
        Parsed got = parseSheet("a{x:" + cases[i].value + "}");
        ASSERT_EQ(got.rules.size(), 1u) << "case " << i;
        EXPECT_EQ(got.rules[0], "a => 0=" + cases[i].want + ";") << "case " << i;
    }
}

TEST(CssGrammar, RuleSetSharesOneMap)
{
    CSS css("a, b > c, d { color: red }", ".");
    ASSERT_EQ(css.rules.size(), 3u);
    // This compares the pointers, not the contents: the group's members hold one map, and a change
    // made through one of them shows in the others.
    EXPECT_EQ(css.rules[0].declarations, css.rules[1].declarations);
    EXPECT_EQ(css.rules[1].declarations, css.rules[2].declarations);
    ASSERT_TRUE(css.rules[1].next);
    // For "b > c" the record is c with b linked behind it; only the record carries declarations.
    EXPECT_FALSE(css.rules[1].next->selector.declarations);
}

TEST(CssGrammar, ConstructorExpandsAndParseAppends)
{
    CSS css("a { margin: 1px 2px }", "/d");
    EXPECT_EQ(css.base_dir, "/d");
    ASSERT_EQ(css.rules.size(), 1u);
    // Key 51 keeps the shorthand as written, while the first value goes to 52 and 55 and the
    // second to 53 and 54.
    EXPECT_EQ(describe(css.rules[0]), "a => 51=1px 2px; 52=1px; 53=2px; 54=2px; 55=1px;");

    // A further parse on the same object adds its rules after the existing ones, unlike read_file,
    // which starts from an empty list.
    CSS::Scanner more("b {}");
    EXPECT_TRUE(css.parse(more));
    EXPECT_EQ(css.rules.size(), 2u);
}

// Appending the vertical radii is not repeatable: a map shared by a selector group is expanded
// once, or a long group would grow its corner values with every member.
TEST(CssGrammar, SharedMapIsExpandedOnce)
{
    // The escaped slash makes "/5px" a single identifier, so the horizontal part is empty and a
    // corner holds just the appended " 5px". Expanding once per selector would leave " 5px 5px
    // 5px" here.
    CSS css("a, b, c { border-radius: \\/5px }", ".");
    ASSERT_EQ(css.rules.size(), 3u);
    EXPECT_EQ(css.rules[0].declarations->at(CSS::BORDER_RADIUS), "/5px");
    EXPECT_EQ(css.rules[2].declarations->at(CSS::BORDER_TOP_LEFT_RADIUS), " 5px");
    EXPECT_EQ(css.rules[2].declarations->at(CSS::BORDER_BOTTOM_LEFT_RADIUS), " 5px");
}

// Author text can nest selectors and functions arbitrarily deep: parsing must stay bounded.
TEST(CssGrammar, DeepNestingIsRefused)
{
    std::string compounds256, compounds257;
    for (int i = 0; i < 256; ++i)
        compounds256 += "a ";
    compounds257 = compounds256 + "a ";
    // 256 compounds in one selector are accepted; one more fails the parse, and no rule is stored.
    Parsed ok = parseSheet(compounds256 + "{}");
    EXPECT_TRUE(ok.complete);
    EXPECT_EQ(ok.rules.size(), 1u);
    Parsed refused = parseSheet(compounds257 + "{}");
    EXPECT_FALSE(refused.complete);
    EXPECT_TRUE(refused.rules.empty());

    std::string open, close;
    for (int i = 0; i < 64; ++i) {
        open += "f(";
        close += ")";
    }
    // For functions the limit is 64 levels, and going over it is milder: the 65th drops the
    // declaration but keeps the rule, as the next check shows.
    EXPECT_EQ(parseSheet("a{x:" + open + "1" + close + "}").rules.at(0),
              "a => 0=" + open + "1" + close + ";");
    EXPECT_EQ(parseSheet("a{x:f(" + open + "1" + close + ")}").rules.at(0), "a =>");

    // Skipping a broken value must not recurse per parenthesis, nor let unclosed ones swallow the
    // brace, or b would be lost.
    std::string deep(200000, '(');
    Parsed flat = parseSheet("a{x:" + std::string(100000, 'f') + deep + "} b{}");
    EXPECT_TRUE(flat.complete);
    EXPECT_EQ(flat.rules.size(), 2u);
    // The combinator chain has to be refused at the limit, before its 50000 links can use up the
    // stack.
    std::string chain;
    for (int i = 0; i < 50000; ++i)
        chain += "a>";
    EXPECT_FALSE(parseSheet(chain + "a{}").complete);
}

TEST(CssGrammar, UnterminatedConstructsEndTheParse)
{
    struct Case {
        std::string in;
        bool complete;
        size_t rules;
    };
    // Sixty open calls stay below the limit of 64 levels, so it is the missing parentheses that
    // spoil the declaration, not the depth.
    std::string openCalls, escapedParens;
    for (int i = 0; i < 50000; ++i)
        escapedParens += "\\)\\ ";
    for (int i = 0; i < 60; ++i)
        openCalls += "f(a, ";
    // The leading a{} shows that finished rules survive, hence a count of 1 where b is cut off and
    // 0 where the only rule is broken. An open comment counts as blank space up to the end, so
    // that sheet is complete. The long runs would make repeated rescanning or recursion per byte
    // show up.
    const Case cases[] = {
        {"a{} b{x:'" + std::string(100000, 'y'), false, 1},
        {"a{} b{x:url(" + std::string(100000, 'y'), false, 1},
        {"a{} b{x:url(" + std::string(100000, '\\'), false, 1},
        {"a{} b{x:url(" + escapedParens + "'", false, 1},
        {"a{} /*" + std::string(100000, '/') + std::string(100000, '*'), true, 1},
        {"a{} " + std::string(100000, '['), false, 1},
        {"a{x:" + openCalls + "} b{}", true, 2},
        {"a{x:" + std::string(100000, '!'), false, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Parsed got = parseSheet(cases[i].in);
        EXPECT_EQ(got.complete, cases[i].complete) << "case " << i;
        EXPECT_EQ(got.rules.size(), cases[i].rules) << "case " << i;
    }
}

TEST(CssGrammar, ClassLists)
{
    struct Case {
        std::string in;
        std::set<std::string> want;
    };
    // Names are lowered after unescaping, so "\41 b" gives ab. A colon starts a new entry and
    // stays with its name, but a lone colon is dropped, as is the number 12. A NUL separates
    // names.
    const Case cases[] = {
        {"", {}},
        {"a  A", {"a"}},
        {":hover x", {":hover", "x"}},
        {"Big  red :focus 12", {"big", "red", ":focus"}},
        {"a:b", {"a", ":b"}},
        {": x", {"x"}},
        {std::string("a\0b", 3), {"a", "b"}},
        {"\\41 b -c", {"ab", "-c"}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The old entry must be gone afterwards, even for an empty list: the call replaces the set
        // rather than adding to it.
        std::set<std::string> got = {"stale"};
        CSS::parse_class_list(cases[i].in, got);
        EXPECT_EQ(got, cases[i].want) << "case " << i;
    }
}

TEST(CssGrammar, ReadFile)
{
    qortest::TempDir dir;
    // Starting with one rule shows that a failed read still empties the list, though base_dir
    // keeps its value.
    CSS css("x {}", ".");
    EXPECT_FALSE(css.read_file(dir.path() + "/missing.css"));
    EXPECT_TRUE(css.rules.empty());
    EXPECT_EQ(css.base_dir, ".");

    EXPECT_TRUE(css.read_file(dir.write("empty.css", "")));
    EXPECT_TRUE(css.rules.empty());

    // The second rule is cut off, so the read returns false, yet the first rule is kept, with its
    // URL resolved against the file's own directory and its margin expanded.
    std::string path = dir.write("sub/app.css", "a { background-image: url(i.png); margin: 1px } b { color:");
    EXPECT_FALSE(css.read_file(path));
    EXPECT_EQ(css.base_dir, dir.path() + "/sub");
    ASSERT_EQ(css.rules.size(), 1u);
    EXPECT_EQ(css.rules[0].declarations->at(CSS::BACKGROUND_IMAGE), "url(" + dir.path() + "/sub/i.png)");
    EXPECT_EQ(css.rules[0].declarations->at(CSS::MARGIN_LEFT), "1px");

    // A directory is not readable as a sheet; the rules from the previous read must be gone as
    // well.
    EXPECT_FALSE(css.read_file(dir.path()));
    EXPECT_TRUE(css.rules.empty());
}

} // namespace
} // namespace qorhtml
