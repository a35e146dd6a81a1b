/*
 * Checks how a style sheet is matched against an element: which rules apply, in which of five
 * states, and which declaration wins. The core tests build a CSS object from text, match it
 * against a small hand-made tree and read a table of states by properties, whose entries are
 * pointers to declaration text, null where no rule applied. The sheet has to outlive the table,
 * since the entries point into it. A plain second matcher serves as the reference for randomly
 * generated sheets and trees. The last tests change a sheet's rules between matches and load a
 * large page through the stub engine.
 */
#include "common/css/css.h"
#include "common/css/css_match.h"
#include "common/css/css_scanner.h"
#include "common/stub/block_dump.h"
#include "common/stub/stub_backend.h"
#include "common/stub/stub_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qorhtml {
namespace {

//   html > body.page > div#main.Box.wide > p.intro > span#a.b.c.d
//                                        > p#Main.b.a
//   x > y > y > z
const StubNode kHtml{"html", "", "", nullptr};
// Nodes link upwards only, by the address of the parent, so a parent has to be declared before its
// children.
const StubNode kBody{"body", "page", "", &kHtml};
const StubNode kDiv{"div", "Box wide", "main", &kBody};
const StubNode kP{"p", "intro", "", &kDiv};
const StubNode kSpan{"span", "b c d", "a", &kP};
// Capitals in the id and in one class, and two spaces between the classes, let this node test case
// rules and class splitting together.
const StubNode kMixed{"p", "b  A", "Main", &kDiv};
const StubNode kX{"x", "", "", nullptr};
const StubNode kY1{"y", "", "", &kX};
const StubNode kY2{"y", "", "", &kY1};
const StubNode kZ{"z", "", "", &kY2};
const StubNode kUpper{"P", "", "", &kDiv};

using Table = const char * [CSS::kStateCount][CSS::kPropertyCount];

// Matches `element` against `sheet` the way the document build does: navigator on the parent.
void matchElement(const CSS& sheet, Table& table, const StubNode& element, bool withNavigator = true)
{
    // Only the ancestors are reached through the navigator; the element's own tag, id and classes
    // are passed separately. For a root the parent is null.
    StubNavigator navigator(element.parent);
    sheet.match(table, element.tag, element.id, element.classes, withNavigator ? &navigator : nullptr);
}

// "01010": which of the five state rows received the rule's colour.
std::string rowsWithColor(const CSS& sheet, const StubNode& element, bool withNavigator = true)
{
    // Starts as null pointers. Matching writes only the entries a rule supplies, so a non-null
    // colour afterwards proves that some rule applied in that state.
    Table table = {};
    matchElement(sheet, table, element, withNavigator);
    std::string rows;
    for (int state = 0; state < CSS::kStateCount; ++state)
        rows += table[state][CSS::COLOR] != nullptr ? '1' : '0';
    return rows;
}

TEST(CSSMatch, SelectorsInEveryState)
{
    struct Case {
        const char* selector;
        const StubNode* element;
        const char* rows; // states 0 normal, 1 active, 2 focus, 3 active+focus, 4 disabled
    };
    // Active is in force in rows 1 and 3, hence 01010, and focus in rows 2 and 3, hence 00110. For
    // "x > y z" on kZ the descendant step stops at kY2, whose parent is kY1 and not x, so the
    // match fails although kY1 does have kX as its parent.
    const Case cases[] = {
        {"p", &kP, "11111"},
        {"*", &kP, "11111"},
        {"P", &kP, "11111"},     // the selector is lower-cased ...
        {"p", &kUpper, "00000"}, // ... the element's tag is compared as given
        {"span", &kP, "00000"},
        {"div p", &kP, "11111"},
        {"body p", &kP, "11111"}, // grandparent
        {"div > p", &kP, "11111"},
        {"body > p", &kP, "00000"},
        {"div + p", &kP, "00000"}, // adjacent sibling never matches
        {"html body div p span", &kSpan, "11111"},
        {"div > p > span", &kSpan, "11111"},
        {"div > span", &kSpan, "00000"},
        {"* > p", &kP, "11111"},
        {"html > p", &kP, "00000"},
        {"x y z", &kZ, "11111"},
        {"x > y > y > z", &kZ, "11111"},
        {"x > y z", &kZ, "00000"}, // greedy: the nearest y is taken and not retried
        {"x > y > z", &kZ, "00000"},
        {".intro", &kP, "11111"},
        {"p.intro.wide", &kP, "00000"},
        {".a.b", &kMixed, "11111"}, // class names compare without case
        {".a.b.c", &kMixed, "00000"},
        {".a", &kSpan, "00000"},
        {"div.box p", &kP, "11111"},
        {"div.BOX.wide > p", &kP, "11111"},
        {"#main p", &kP, "11111"},
        {"#main", &kMixed, "00000"}, // the id attribute "Main" is compared as given
        {"#a.b.c.d", &kSpan, "11111"},
        {"p[title]", &kP, "11111"}, // attribute selectors are ignored
        {"p:active", &kP, "01010"},
        {"p:focus", &kP, "00110"},
        {"p:active:focus", &kP, "00010"},
        {"p:disabled", &kP, "00001"},
        {":focus", &kP, "00110"},
        {"p:hover", &kP, "00000"},
        {"p:first-child", &kP, "00000"},
        {"div:focus p", &kP, "00110"}, // ancestors are tested in the element's state
        {"div:focus > p:active", &kP, "00010"},
        {"body:disabled span", &kSpan, "00001"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSS sheet(std::string(cases[i].selector) + " { color: red }", ".");
        // ASSERT ends the test here if the text did not parse into exactly one record, because the
        // rows below would then say nothing about this selector.
        ASSERT_EQ(sheet.rules.size(), 1u) << "case " << i;
        EXPECT_EQ(rowsWithColor(sheet, *cases[i].element), cases[i].rows)
            << "case " << i << ": " << cases[i].selector;
    }
}

// A null navigator leaves no way to reach ancestors, so a selector with a combinator fails even
// where the tree would satisfy it. Inline styles are matched this way further down.
TEST(CSSMatch, WithoutNavigatorOnlySingleCompoundsMatch)
{
    struct Case {
        const char* selector;
        const char* rows;
    };
    const Case cases[] = {{"p", "11111"},     {"*", "11111"},       {"p:focus", "00110"},
                          {"div p", "00000"}, {"div > p", "00000"}, {"* p", "00000"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSS sheet(std::string(cases[i].selector) + " { color: red }", ".");
        EXPECT_EQ(rowsWithColor(sheet, kP, false), cases[i].rows) << "case " << i;
    }
}

// `count` rules for `selector` whose colours are named prefix0, prefix1, ...
std::string repeatedRules(const char* selector, int count, const char* prefix = "c")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(selector) + " { color: " + prefix + std::to_string(i) + " }\n";
    return text;
}

// Rules are applied from lowest to highest specificity and, among equals, in sheet order; each one
// overwrites the last, so the final writer of a property wins. This happens separately in each
// state, since a pseudo-class rule takes part only in some of them.
TEST(CSSMatch, CascadeOrder)
{
    struct Case {
        std::string css;
        const StubNode* element;
        const char* want[CSS::kStateCount]; // colour text per state row, null for none
    };
    // p:active and p:focus both weigh 257, so in state 3, where both match, the later one wins. In
    // the mixed case .b and .c weigh 256 and span 1; the .b and span groups end in c29, so c24
    // shows that the last .c rule won. std::sort promises no order among equals, and groups of 20
    // to 40 rules give an unstable sort room to show it.
    const Case cases[] = {
        {"p { color: a } p { color: b }", &kP, {"b", "b", "b", "b", "b"}},
        // Higher specificity wins whatever the order: #a 65536 > .b.c.d 768 > div p span 3.
        {"#a { color: id } .b.c.d { color: cls } div p span { color: tags }",
         &kSpan,
         {"id", "id", "id", "id", "id"}},
        {"div p span { color: tags } .b.c.d { color: cls } #a { color: id }",
         &kSpan,
         {"id", "id", "id", "id", "id"}},
        {"div p span { color: tags } .b.c.d { color: cls }", &kSpan, {"cls", "cls", "cls", "cls", "cls"}},
        {"p { color: red } p:active { color: blue }", &kP, {"red", "blue", "red", "blue", "red"}},
        {"p:focus { color: blue } p { color: red }", &kP, {"red", "red", "blue", "blue", "red"}},
        {"p:active { color: a } p:focus { color: f }", &kP, {nullptr, "a", "f", "f", nullptr}},
        {"p:focus { color: f } p:active { color: a }", &kP, {nullptr, "a", "f", "a", nullptr}},
        {"p:disabled { color: gray } p { color: red }", &kP, {"red", "red", "red", "red", "gray"}},
        {"p { color: red } div { color: blue }", &kSpan, {nullptr, nullptr, nullptr, nullptr, nullptr}},
        // Equal specificity keeps style-sheet order, also beyond 16 matching rules.
        {repeatedRules("span", 40), &kSpan, {"c39", "c39", "c39", "c39", "c39"}},
        {repeatedRules(".b", 30) + repeatedRules("span", 30) + repeatedRules(".c", 25),
         &kSpan,
         {"c24", "c24", "c24", "c24", "c24"}},
        {repeatedRules("span:focus", 20, "f") + repeatedRules("span.b", 20, "b"),
         &kSpan,
         {"b19", "b19", "b19", "b19", "b19"}},
        {repeatedRules("span.b", 20, "b") + repeatedRules("span:focus", 20, "f"),
         &kSpan,
         {"b19", "b19", "f19", "f19", "b19"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSS sheet(cases[i].css, ".");
        // A fresh table for each case: a match does not clear entries, so colours from the
        // previous sheet would stay behind as dangling pointers.
        Table table = {};
        matchElement(sheet, table, *cases[i].element);
        for (int state = 0; state < CSS::kStateCount; ++state) {
            const char* got = table[state][CSS::COLOR];
            const char* want = cases[i].want[state];
            if (want == nullptr)
                EXPECT_EQ(got, nullptr) << "case " << i << " state " << state;
            else
                EXPECT_STREQ(got, want) << "case " << i << " state " << state;
        }
    }
}

// Two sheets are matched into one table in turn, the document first and the inline style second,
// and the second overwrites only what it declares.
TEST(CSSMatch, InlineStyleOverridesAndUntouchedEntriesStay)
{
    const CSS document("p { color: red; width: 10px } p:focus { margin: 1px }", ".");
    const CSS inline_style("*{color: green}", ".");
    const char* kept = "kept";
    Table table = {};
    table[0][CSS::HEIGHT] = kept;
    matchElement(document, table, kP);
    // "*" has specificity 0, yet green replaces red: specificity orders rules within one match
    // call, while between calls the later one wins.
    matchElement(inline_style, table, kP, false);
    for (int state = 0; state < CSS::kStateCount; ++state) {
        EXPECT_STREQ(table[state][CSS::COLOR], "green") << "state " << state;
        EXPECT_STREQ(table[state][CSS::WIDTH], "10px") << "state " << state;
        // The margin shorthand was expanded into its sides, in force in the focus rows only.
        const bool focus = state == 2 || state == 3;
        EXPECT_EQ(table[state][CSS::MARGIN_TOP] != nullptr, focus) << "state " << state;
    }
    // Both sides are char pointers, so EXPECT_EQ compares addresses here and proves that the entry
    // was not rewritten, even with equal text.
    EXPECT_EQ(table[0][CSS::HEIGHT], kept);
}

TEST(CSSMatch, CollectMatchesSortsBySpecificity)
{
    const CSS sheet("#a {} span.b {} span {} * {} p span {} .b.c {} div {}", ".");
    // The null placeholder must be gone afterwards: the size check below expects exactly the six
    // matching rules, so collect_matches replaces the old contents instead of appending to them.
    std::vector<const CSS::Selector*> result = {nullptr};
    StubNavigator navigator(kSpan.parent);
    sheet.collect_matches(result, kSpan.tag, kSpan.id, kSpan.classes, 0, &navigator);
    const size_t want[] = {3, 2, 4, 1, 5, 0}; // indexes into rules: 0, 1, 2, 257, 512, 65536
    ASSERT_EQ(result.size(), std::size(want));
    // The results are addresses of records inside sheet.rules, so they hold only as long as that
    // vector is not changed.
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(result[i], &sheet.rules[want[i]]) << "position " << i;
}

TEST(CSSMatch, Specificity)
{
    struct Case {
        const char* selector;
        int64_t want;
    };
    // An id counts 65536, a class or pseudo-class 256 and a tag 1, summed over the compounds of
    // the selector. For "a#b.c:focus > d" that is 65536 + 2 * 256 + 2 = 66050.
    const Case cases[] = {
        {"*", 0},        {"p", 1},      {"div p span", 3}, {"ul > li a", 3},           {"p:hover", 257},
        {".b.c.d", 768}, {"#a", 65536}, {"#x.y z", 65793}, {"a#b.c:focus > d", 66050},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CSS sheet(std::string(cases[i].selector) + " {}", ".");
        ASSERT_EQ(sheet.rules.size(), 1u) << "case " << i;
        EXPECT_EQ(selector_specificity(sheet.rules[0]), cases[i].want) << "case " << i;
    }
}

TEST(CSSMatch, SpecificityOfLongChainsDoesNotOverflow)
{
    // 40000 compounds with an id: far beyond what a 32-bit sum holds.
    const int kCompounds = 40000;
    // Built by hand, without the parser: each new link is owned by the one before it, and tail
    // moves on to the selector inside the newest link.
    CSS::Selector chain;
    chain.id = "a";
    CSS::Selector* tail = &chain;
    for (int i = 1; i < kCompounds; ++i) {
        tail->next.reset(new CSS::CombinedSelector);
        tail = &tail->next->selector;
        tail->id = "a";
    }
    CSS::Selector one_class;
    one_class.classes.insert("x");
    // The expected sum is 65536 * 40000 = 2621440000, above the signed 32-bit limit of 2147483647;
    // wrapped, it would turn negative and sort below a single class. EXPECT rather than ASSERT
    // keeps the function running, so the chain is still taken apart below.
    EXPECT_EQ(selector_specificity(chain), int64_t{65536} * kCompounds);
    EXPECT_TRUE(specificity_less(&one_class, &chain));
    EXPECT_FALSE(specificity_less(&chain, &one_class));

    // Take the chain apart link by link rather than by deep recursive destruction.
    boost::shared_ptr<CSS::CombinedSelector> link = chain.next;
    chain.next.reset();
    while (link) {
        // Hold the successor before cutting it off. When link then moves on, the old link dies
        // with an empty next, so its destructor has nothing to recurse into.
        boost::shared_ptr<CSS::CombinedSelector> next = link->selector.next;
        link->selector.next.reset();
        link = next;
    }
}

TEST(CSSMatch, StatePseudoClasses)
{
    struct Case {
        int state;
        std::set<std::string> want;
    };
    // The names are added to what the set already holds. State 3 adds two of them, and numbers
    // outside 0 to 4 add none.
    const Case cases[] = {
        {0, {"x"}},
        {1, {"x", ":active"}},
        {2, {"x", ":focus"}},
        {3, {"x", ":active", ":focus"}},
        {4, {"x", ":disabled"}},
        {5, {"x"}},
        {-1, {"x"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::set<std::string> set = {"x"};
        add_state_pseudo_classes(set, cases[i].state);
        EXPECT_EQ(set, cases[i].want) << "case " << i;
    }
    // The first argument is what a selector asks for, the second what a node carries. An empty
    // demand is met even by a node without classes.
    EXPECT_TRUE(classes_subset({}, {}));
    EXPECT_TRUE(classes_subset({"a", ":focus"}, {"a", "b", ":focus"}));
    EXPECT_FALSE(classes_subset({"a", "c"}, {"a", "b"}));
}

} // namespace
// The matching algorithm as first written, with nothing cached: every record, every state, and every
// ancestor's class attribute parsed again at each step. The fast matcher must agree with it exactly.
namespace literal {

// Attribute classes and state pseudo-classes end up in one set, so a single subset test covers
// both parts of a compound.
std::set<std::string> classSet(const std::string& text, int state)
{
    std::set<std::string> set;
    CSS::parse_class_list(text, set);
    add_state_pseudo_classes(set, state);
    return set;
}

// An empty id or tag in the compound puts no condition on the node, which is how "*" accepts any
// tag. Id and tag are compared exactly, case included.
bool compoundMatches(const CSS::Selector& compound, const CSS::NodeNavigator& node, int state)
{
    if (!compound.id.empty() && compound.id != node.id())
        return false;
    if (!compound.tag.empty() && compound.tag != node.tag())
        return false;
    return classes_subset(compound.classes, classSet(node.class_name(), state));
}

// The record itself is the rightmost compound and is tested against the element first. Its next
// links then lead leftwards through the selector, that is, up the tree.
bool recordMatches(const CSS::Selector& r, const StubNode& element, const StubNavigator* navigator, int state)
{
    if (!r.tag.empty() && r.tag != element.tag)
        return false;
    if (!r.id.empty() && r.id != element.id)
        return false;
    if (!classes_subset(r.classes, classSet(element.classes, state)))
        return false;
    if (!r.next)
        return true;
    if (navigator == nullptr)
        return false;
    // Walking moves the navigator, and the caller uses the same one for each rule and state, so
    // the walk runs on a clone.
    std::unique_ptr<CSS::NodeNavigator> node(navigator->clone());
    for (const CSS::CombinedSelector* link = r.next.get(); link; link = link->selector.next.get()) {
        // 1 is the child combinator and 0 the descendant one; any other value, such as the one for
        // "+", fails the record. Each test comes after a to_parent() call, so for "div > p" on kP
        // the first call has to land on kDiv, the node the navigator was built with.
        if (link->combinator == 1) {
            if (!node->to_parent() || !compoundMatches(link->selector, *node, state))
                return false;
        } else if (link->combinator == 0) {
            bool found = false;
            // Stops at the nearest ancestor that fits, and the next link continues from there. No
            // later failure brings the walk back to try a higher one.
            while (!found && node->to_parent())
                found = compoundMatches(link->selector, *node, state);
            if (!found)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

void match(const CSS& sheet, Table& table, const StubNode& element, bool withNavigator)
{
    StubNavigator navigator(element.parent);
    for (int state = 0; state < CSS::kStateCount; ++state) {
        std::vector<const CSS::Selector*> matched;
        for (const CSS::Selector& r : sheet.rules) {
            if (recordMatches(r, element, withNavigator ? &navigator : nullptr, state))
                matched.push_back(&r);
        }
        // Ascending order, so that heavier rules write last and overwrite lighter ones. The sort
        // must be stable to keep sheet order among rules of equal weight.
        std::stable_sort(matched.begin(), matched.end(), specificity_less);
        for (const CSS::Selector* r : matched)
            for (const auto& declaration : *r->declarations)
                table[state][declaration.first] = declaration.second.c_str();
    }
}

} // namespace literal

// Random sheets over random trees: ids, tags and classes from small alphabets (upper case in
// attributes too), the three pseudo-classes and one that is never carried, all three combinators,
// and class attributes that name a pseudo-class themselves.
TEST(CSSMatch, AgreesWithTheLiteralAlgorithm)
{
    // The fixed seed repeats a run on the same standard library. The distributions may draw
    // differently on another one, which is why a failure prints the whole sheet.
    std::mt19937 random(20261217);
    // Entries are equally likely, so listing one twice doubles its share: with " " given twice
    // among four combinators, half of the links are descendant ones.
    auto pick = [&](std::initializer_list<const char*> list) {
        return *(list.begin() + std::uniform_int_distribution<size_t>(0, list.size() - 1)(random));
    };
    auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    // Puts together an optional tag, an optional id, a run of classes and an optional
    // pseudo-class. Nothing at all is drawn with probability 0.5 * 0.85 * 0.65 * 0.8, about 22
    // percent, and then becomes "*".
    auto compound = [&] {
        std::string text;
        if (chance(50))
            text += pick({"div", "p", "span", "td"});
        if (chance(15))
            text += std::string("#") + pick({"a", "b", "main"});
        while (chance(35))
            text += std::string(".") + pick({"x", "y", "z", "w"});
        if (chance(20))
            text += pick({":active", ":focus", ":disabled", ":hover"});
        return text.empty() ? std::string("*") : text;
    };
    for (int round = 0; round < 60; ++round) {
        std::string css;
        const int rules = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < rules; ++i) {
            std::string selector = compound();
            const int links = std::uniform_int_distribution<int>(0, 3)(random);
            // Grows the selector to the left, so the compound drawn first stays the subject and
            // the later ones describe ancestors.
            for (int k = 0; k < links; ++k)
                selector = compound() + pick({" ", " > ", " ", " + "}) + selector;
            // The colour is unique to its rule, while the width repeats every five rules, so
            // different rules often declare the same width text.
            css +=
                selector + " { color: c" + std::to_string(i) + "; width: " + std::to_string(i % 5) + "px }\n";
        }
        const CSS sheet(css, ".");
        // a chain of nodes with branches: each node's parent is one of the nodes before it
        std::deque<StubNode> nodes;
        // A deque keeps its elements in place on push_back. The nodes hold pointers to earlier
        // nodes and to the characters of these strings, which a growing vector could invalidate.
        std::deque<std::string> texts;
        for (int i = 0; i < 40; ++i) {
            // The parent comes from the later half of the nodes so far, for instance index 5 to 9
            // when there are ten, which makes the tree deep rather than flat. The first node is
            // the root.
            const StubNode* parent = nodes.empty() ? nullptr
                                                   : &nodes[std::uniform_int_distribution<size_t>(
                                                         nodes.size() / 2, nodes.size() - 1)(random)];
            std::string classes;
            while (chance(50))
                classes += std::string(pick({"x", "Y", "z", "w", ":focus", "x:active"})) + " ";
            texts.push_back(classes);
            const char* tag = pick({"div", "p", "span", "td", "DIV"});
            const char* id = pick({"", "", "a", "b", "Main", "main"});
            nodes.push_back(StubNode{tag, texts.back().c_str(), id, parent});
        }
        for (size_t i = 0; i < nodes.size(); ++i) {
            for (bool withNavigator : {true, false}) {
                Table want = {};
                Table got = {};
                literal::match(sheet, want, nodes[i], withNavigator);
                matchElement(sheet, got, nodes[i], withNavigator);
                // The entries are compared as pointers, so both matchers must pick the same
                // declaration of the same rule; equal text such as "3px" from another rule does
                // not pass.
                for (int state = 0; state < CSS::kStateCount; ++state)
                    for (int property = 0; property < CSS::kPropertyCount; ++property)
                        ASSERT_EQ(want[state][property], got[state][property])
                            << "round " << round << " node " << i << " state " << state << " property "
                            << property << " navigator " << withNavigator << "\n"
                            << css;
            }
        }
    }
}

// The sheet's subject index follows its rules when they are parsed into, appended to or replaced.
TEST(CSSMatch, IndexFollowsChangedRules)
{
    // Matching before the first change matters: an index built at this point would be out of date
    // after the insert below, and the span rule would be missed.
    CSS sheet("p { color: a }", ".");
    EXPECT_EQ(rowsWithColor(sheet, kP), "11111");
    EXPECT_EQ(rowsWithColor(sheet, kSpan), "00000");

    const CSS more("span { color: b }", ".");
    sheet.rules.insert(sheet.rules.end(), more.rules.begin(), more.rules.end());
    EXPECT_EQ(rowsWithColor(sheet, kSpan), "11111");

    // the same number of records, in the same storage
    const CSS other("div p { color: d } span:focus { color: e }", ".");
    // Two records replace two records, so neither the count nor, if the vector reuses its memory,
    // the address gives the change away. Now kSpan is reached only by span:focus, and kMixed, a p
    // inside a div, by "div p".
    sheet.rules = other.rules;
    EXPECT_EQ(rowsWithColor(sheet, kSpan), "00110");
    EXPECT_EQ(rowsWithColor(sheet, kMixed), "11111");

    CSS::Scanner scanner("#a { color: f }");
    sheet.parse(scanner);
    // Parsing into an existing sheet leaves shorthand expansion as a separate step, whereas a
    // sheet constructed from text comes out already expanded.
    sheet.expand_shorthands();
    Table table = {};
    matchElement(sheet, table, kSpan);
    EXPECT_STREQ(table[0][CSS::COLOR], "f");

    // a copy makes its own index over its own records
    const CSS copy = sheet;
    Table from_copy = {};
    matchElement(copy, from_copy, kSpan);
    EXPECT_STREQ(from_copy[0][CSS::COLOR], "f");
    // Compares addresses: the text "f" alone would not tell which sheet the entry came from. The
    // "#a" rule was parsed last, so it is the back of the rules.
    EXPECT_EQ(from_copy[0][CSS::COLOR], copy.rules.back().declarations->at(CSS::COLOR).c_str());
}

// 300 rules ".zN p", 190 nested divs with six classes each and 300 paragraphs: every rule meets
// every paragraph, and every ancestor carries classes. The page must load (its cost is measured
// in bench/css_match.cpp); the innermost paragraphs take the last rule whose class an ancestor has.
TEST(CSSMatch, HostileSheetOverADeepTreeLoads)
{
    std::string html = "<html><head><style>";
    // The colour carries the rule number, 100000 + i, so the dump shows which rule won. The rules
    // weigh the same, 257, and the last matching one therefore decides.
    for (int i = 0; i < 300; ++i)
        html += ".z" + std::to_string(i) + " p{color:#" + std::to_string(100000 + i) + "}";
    html += "</style></head><body>";
    for (int d = 0; d < 190; ++d) {
        html += "<div class='";
        // 190 * 6 = 1140 class slots run through z0 to z289 almost four times. z289 first appears
        // at d = 48, k = 1, since 48 * 6 + 1 = 289.
        for (int k = 0; k < 6; ++k)
            html += "z" + std::to_string((d * 6 + k) % 290) + " ";
        html += "'>";
    }
    for (int i = 0; i < 300; ++i)
        html += "<p>x</p>";
    html += "</body></html>";
    ASSERT_GT(html.size(), 12000u);

    StubBackend engine(240, 320);
    engine.load(html, ".", false);
    const std::string dump = dumpBlockTree(engine);
    // z289 is carried, z290..z299 are not: the colour of .z289 p is #100289
    EXPECT_NE(dump.find("100289"), std::string::npos);
    EXPECT_EQ(dump.find("100299"), std::string::npos);
}

} // namespace qorhtml
