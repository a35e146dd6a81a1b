// Font matching on synthetic font lists and on the list the toolkit reports under the test
// display (tests/data/fonts/fltk-fonts.txt), without a display.
#include "gui/widgets/font_match.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using qorgui::FontMatcher;
using qorgui::make_font_list;

constexpr unsigned kItalic = 1;
unsigned weight(int w)
{
    return unsigned(w) << 8;
}
unsigned width(int w)
{
    return unsigned(w) << 4;
}

TEST(FontMatchTest, ParsesToolkitNames)
{
    struct Case {
        const char* name;
        bool kept;
        const char* family;
        int style;
    };
    const Case cases[] = {
        {"DejaVu Sans", true, "dejavu sans", 0},
        {"DejaVu Sans bold italic", true, "dejavu sans", 1 | 7 << 8},
        {"DejaVu Sans Condensed bold", true, "dejavu sans", 3 << 4 | 7 << 8},
        {"DejaVu Sans Light", true, "dejavu sans", 3 << 8},
        {"Foo Semi-Condensed Semi-Bold", true, "foo", 4 << 4 | 6 << 8},
        {"Foo Ultra-Expanded Black Italic", true, "foo", 1 | 9 << 4 | 9 << 8},
        {"Foo Expanded Extra-Light", true, "foo", 7 << 4 | 2 << 8},
        {"Foo Extra-Bold", true, "foo", 8 << 8},
        {"Foo Thin Medium", true, "foo medium", 1 << 8}, // the first weight word of the order wins
        {"Foo Italic Italic", true, "foo italic", 1},    // only the first occurrence goes
        {"Boldface", true, "boldface", 0},               // whole words only
        {"bold", true, "", 7 << 8},                      // the lone word gives the empty family
        {"bold italic", true, "", 1 | 7 << 8},
        {"", true, "", 0},
        {"Foo Light Bold", false, "", 0}, // a bold synthesised from a light face
        {"foo light bold italic", false, "", 0},
        {"Foo  Sans", true, "foo  sans", 0},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto e = qorgui::parse_font_name(cases[i].name, int(i));
        ASSERT_EQ(e.has_value(), cases[i].kept) << "case " << i;
        if (!e)
            continue;
        EXPECT_EQ(e->family, cases[i].family) << "case " << i;
        EXPECT_EQ(e->style, cases[i].style) << "case " << i;
        EXPECT_EQ(e->font, int(i)) << "case " << i;
    }
}

TEST(FontMatchTest, ListIsSortedByFamilyThenStyle)
{
    const auto list =
        make_font_list({"zeta bold", "Alpha italic", "zeta", "alpha", "Beta light bold", "beta"});
    std::vector<std::string> got;
    for (const auto& e : list)
        got.push_back(e.family + ":" + std::to_string(e.style) + ":" + std::to_string(e.font));
    EXPECT_EQ(got,
              (std::vector<std::string>{"alpha:0:3", "alpha:1:1", "beta:0:5", "zeta:0:2", "zeta:1792:0"}));
}

TEST(FontMatchTest, Similarity)
{
    struct Case {
        const char* request;
        const char* name;
        int want;
    };
    const Case cases[] = {
        {"arial", "arial", INT_MAX},
        {"", "", INT_MAX},
        {"times", "times new roman", 5},
        {"times", "times default", 5},
        {"dejavu sans", "dejavu sans mono", 10},
        {"dejavu sans", "dejavu serif", 6 + 1},
        {"sa", "sans", 2},
        {"sans", "serif", 1},
        {"x", "", 0},
        {"", "sans", 0},
        {"a a", "a", 2},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(qorgui::font_name_similarity(cases[i].request, cases[i].name), cases[i].want)
            << "case " << i;
}

// The toolkit's display name of the font a request resolves to, from a list of names.
std::string resolve(FontMatcher& m, const std::vector<std::string>& names, const std::string& family,
                    unsigned style)
{
    const int font = m.find(family, style);
    return font >= 0 && std::size_t(font) < names.size() ? names[font] : "font " + std::to_string(font);
}

TEST(FontMatchTest, MatchesFamiliesAndFaces)
{
    const std::vector<std::string> arial = {"arial", "arial bold", "arial italic", "arial bold italic"};
    const std::vector<std::string> serifs = {"times new roman", "dejavu serif", "dejavu serif bold"};
    const std::vector<std::string> sans = {"dejavu sans", "dejavu sans bold", "dejavu sans mono",
                                           "courier new"};
    const std::vector<std::string> upright = {"foo", "foo bold", "foo light", "bar italic"};
    const std::vector<std::string> lone = {"bold", "zed"};
    const std::vector<std::string> equal = {"ab y", "ab x"};
    const std::vector<std::string> ties = {"foo semi-bold", "foo extra-light"};
    struct Case {
        const std::vector<std::string>* names;
        const char* family;
        unsigned style;
        const char* want;
    };
    const Case cases[] = {
        {&arial, "Arial", 0, "arial"},
        {&arial, "ARIAL", weight(7), "arial bold"},
        // weight 6 maps to 7 against bold's 8 (10) and regular's 4 (30)
        {&arial, "arial", weight(6), "arial bold"},
        {&arial, "arial", weight(4), "arial"},
        {&arial, "arial", kItalic | weight(7), "arial bold italic"},
        {&arial, "arial", kItalic, "arial italic"},
        // italic costs 100, a weight step 10: a family without italics gives the nearest weight
        {&upright, "foo", kItalic | weight(7), "foo bold"},
        {&upright, "foo", kItalic | weight(2), "foo light"},
        {&upright, "foo", kItalic, "foo"},
        // times new roman scores 5/15, the alias times default 5/13: dejavu serif, exactly
        {&serifs, "times", 0, "dejavu serif"},
        {&serifs, "Times", weight(7), "dejavu serif bold"},
        // no helvetica: through helvetica default to dejavu sans
        {&sans, "helvetica", 0, "dejavu sans"},
        {&sans, "mono", 0, "dejavu sans mono"},
        // courier new scores 7/11, above the alias courier default's 7/15
        {&sans, "courier", 0, "courier new"},
        {&sans, "dejavu", 0, "dejavu sans"},
        // equal scores: the first in list order (sorted, not as reported)
        {&equal, "ab", 0, "ab x"},
        // equal distances (weight 2 maps to 1, 6 to 7: both 30 from 4): the first in list order
        {&ties, "foo", 0, "foo extra-light"},
        // nothing resembles the request: the first family of the sorted list
        {&sans, "qqq", 0, "courier new"},
        {&sans, "", 0, "courier new"},
        // the empty family of a lone "bold" scores only against the empty request
        {&lone, "", 0, "bold"},
        {&lone, "b", 0, "bold"},
        {&lone, "zed", 0, "zed"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        FontMatcher m(make_font_list(*cases[i].names));
        EXPECT_EQ(resolve(m, *cases[i].names, cases[i].family, cases[i].style), cases[i].want)
            << "case " << i;
    }
}

TEST(FontMatchTest, LightBoldFacesAreAbsent)
{
    const std::vector<std::string> names = {"foo light bold", "foo", "foo light"};
    FontMatcher m(make_font_list(names));
    EXPECT_EQ(m.list().size(), 2u);
    EXPECT_EQ(resolve(m, names, "foo", weight(7)), "foo");
}

TEST(FontMatchTest, CacheKeysAndLimit)
{
    FontMatcher empty;
    EXPECT_EQ(empty.find("anything", 0), 0);
    EXPECT_EQ(empty.cache_size(), 0u);

    FontMatcher m(make_font_list({"alpha", "alpha bold", "beta"}));
    // decoration bits are part of the key but not of the match
    const int plain = m.find("alpha", weight(7));
    EXPECT_EQ(m.find("Alpha", weight(7) | 0x2), plain);
    EXPECT_EQ(m.find("alpha", weight(7) | 0x80000000u), plain);
    EXPECT_EQ(m.cache_size(), 3u);
    // a request that differs only in case shares the key
    EXPECT_EQ(m.find("ALPHA", weight(7)), plain);
    EXPECT_EQ(m.cache_size(), 3u);

    m.clear_cache();
    for (int i = 0; i < 257; ++i)
        m.find("family " + std::to_string(i), 0);
    EXPECT_EQ(m.cache_size(), 257u);
    m.find("family 0", 0); // cached: no change
    EXPECT_EQ(m.cache_size(), 257u);
    m.find("one more", 0);
    EXPECT_EQ(m.cache_size(), 1u);
}

// The names the toolkit reports on the test display (checked against the live list by the X
// suite), matched as the dialog widget will ask.
TEST(FontMatchTest, ToolkitListOfTheTestDisplay)
{
    const std::vector<std::string> names =
        qortest::splitLines(qortest::readFile(qortest::sourcePath("tests/data/fonts/fltk-fonts.txt")));
    ASSERT_GT(names.size(), 16u);
    FontMatcher m(make_font_list(names));
    struct Case {
        const char* family;
        unsigned style;
        const char* want;
    };
    const Case cases[] = {
        {"DejaVu Sans", 0, "DejaVu Sans"},
        {"dejavu sans", weight(7), "DejaVu Sans bold"},
        {"DejaVu Sans", kItalic | weight(7), "DejaVu Sans bold italic"},
        {"DejaVu Sans", width(3), "DejaVu Sans Condensed"},
        {"DejaVu Sans", weight(3), "DejaVu Sans Light"},
        {"DejaVu Sans", weight(2), "DejaVu Sans Light"},
        {"DejaVu Serif", kItalic, "DejaVu Serif italic"},
        {"DejaVu Sans Mono", weight(7), "DejaVu Sans Mono bold"},
        {"times", 0, "DejaVu Serif"},
        {"Helvetica", weight(7), "DejaVu Sans bold"},
        {"arial", 0, "DejaVu Sans"},
        {"Courier", kItalic, "DejaVu Sans Mono italic"},
        // the toolkit's own generic names match exactly before any alias
        {"sans", 0, "sans"},
        {"serif", weight(7), "serif bold"},
        {"monospace", 0, "mono"},
        {"Zapf Dingbats", 0, "zapf dingbats"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(resolve(m, names, cases[i].family, cases[i].style), cases[i].want) << "case " << i;
}

} // namespace
