/*
 * Checks font matching from its parts up to the whole: the similarity of two names, the distance
 * between two styles, the alias table, and then match_font, which uses them to pick a face. The
 * last two tests run it on a hand-written list and on faces scanned from real files. Both sort
 * their faces first, because equal scores go to the earlier face and the expected picks depend on
 * that order.
 */
#include "prt/font_match.h"

#include "prt/font_fixtures.h"
#include "prt/font_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace qorprt {
namespace {

TEST(FontMatch, NameSimilarity)
{
    struct Case {
        std::string a;
        std::string b;
        int want;
    };
    // The score adds up the length of the common start of every pair of words, one from each name.
    // "dejavu sans" against "dejavu sans mono" gives 6 + 4 = 10, and "a a" against "a a a" has six
    // pairs of 1 each. Identical texts skip the sum and give INT_MAX, even when both are empty.
    const Case cases[] = {
        {"dejavu sans", "dejavu sans mono", 10},
        {"dejavu sans", "dejavu sans", INT_MAX},
        {"", "", INT_MAX},
        {"times", "times new roman", 5},
        {"times", "times default", 5},
        {"sans serif", "serif sans", 4 + 1 + 1 + 5}, // every pair of words counts
        {"abc abd", "ab", 2 + 2},
        {"arial", "dejavu sans", 0}, // first letters differ
        {"  mono\t", "mono", 4},     // not equal texts, one equal word
        {"a", "", 0},
        {"Sans", "sans", 0}, // compared as given
        {"a a", "a a a", 6},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(font_name_similarity(cases[i].a, cases[i].b), cases[i].want) << "case " << i;
        // The score must not depend on which name comes first.
        EXPECT_EQ(font_name_similarity(cases[i].b, cases[i].a), cases[i].want) << "case " << i << " reversed";
    }
}

TEST(FontMatch, SimilarityOfLongNamesStopsBelowEqual)
{
    // 60,000 x 60,000 word pairs: far beyond an int, and only as costly as the two names
    std::string a;
    std::string b;
    for (int i = 0; i < 60000; ++i) {
        a += "a ";
        b += "ab ";
    }
    // Each pair shares one letter, so the plain sum would be 3,600,000,000. It stops one short of
    // INT_MAX because that value is kept for identical names.
    EXPECT_EQ(font_name_similarity(a, b), INT_MAX - 1);
}

TEST(FontMatch, StyleDistance)
{
    struct Case {
        unsigned requested;
        unsigned face;
        int want;
    };
    // A style word holds the weight in its third hex digit, the width in the second and italic in
    // the lowest bit. A weight or width of 0 counts as normal, that is 4 or 5. Italic mismatch
    // costs 100, each weight rank 10 and each width rank 1. The ranks leave a gap on both sides of
    // normal: weights 3 and 5 are each two ranks away from 4, hence 20.
    const Case cases[] = {
        {0x700, 0x700, 0},
        {0x700, 0, 40}, // bold: rank 8 against normal rank 4
        {0x1, 0, 100},
        {0x701, 0x700, 100},
        {0x701, 0, 140},
        {0x500, 0, 20},
        {0x300, 0, 20},
        {0x400, 0, 0},
        {0x100, 0x900, 100},
        {0x50, 0, 0},
        {0x10, 0, 5},
        {0x90, 0, 5},
        {0x40, 0x60, 4},
        {0x941, 0x110, 3 + 100 + 10 * 10}, // width ranks 3 and 0, italic, weight ranks 10 and 0
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(font_style_distance(cases[i].requested, cases[i].face), cases[i].want) << "case " << i;
}

TEST(FontMatch, Aliases)
{
    const std::vector<FontAlias>& aliases = font_aliases();
    ASSERT_EQ(aliases.size(), 7u);
    EXPECT_EQ(aliases[0].name, "serif");
    EXPECT_EQ(aliases[3].name, "times default");
    EXPECT_EQ(aliases[3].target, "dejavu serif");
    EXPECT_EQ(aliases[6].target, "dejavu sans mono");
    // Repeated calls must return the same table, not a fresh copy.
    EXPECT_EQ(&font_aliases(), &aliases);
}

// Takes its list by value, so the tables below can be written in any order and still be const once
// sorted.
std::vector<FontFace> sorted(std::vector<FontFace> faces)
{
    sort_font_faces(faces);
    return faces;
}

TEST(FontMatch, MatchingTable)
{
    const std::vector<FontFace> dejavu = sorted({
        {"dejavu sans", 0, "sans.ttf", 0},
        {"dejavu sans", 0x700, "sans-bold.ttf", 0},
        {"dejavu sans", 0x701, "sans-bold-oblique.ttf", 0},
        {"dejavu sans mono", 0, "mono.ttf", 0},
        {"dejavu sans mono", 0x700, "mono-bold.ttf", 0},
        {"dejavu serif", 0, "serif.ttf", 0},
        {"dejavu serif", 0x700, "serif-bold.ttf", 0},
        {"times new roman", 0, "times.ttf", 0},
        {"dejavu sans", 0x40, "sans-condensed.ttf", 0},
    });
    const std::vector<FontFace> noDejavu = sorted({
        {"qor serif", 0, "qserif.ttf", 0},
        {"qor sans", 0, "qsans.ttf", 0},
        {"qor mono", 0, "qmono.ttf", 0},
    });
    struct Case {
        const std::vector<FontFace>* faces;
        std::string family;
        unsigned style;
        std::string want;
    };
    // The family is settled before the style. A request for 0x10 on "dejavu sans" then compares
    // width ranks: the condensed face is 3 away and the normal one 5, so condensed wins. Names
    // here match without regard to case, although the similarity function itself compares letters
    // as given.
    const Case cases[] = {
        // 5/13 for the alias "times default" beats 5/15 for "times new roman"
        {&dejavu, "times", 0, "serif.ttf"},
        {&dejavu, "Times New Roman", 0, "times.ttf"},
        {&dejavu, "dejavu sans", 0x700, "sans-bold.ttf"}, // distance 0 beats 40
        {&dejavu, "dejavu sans", 0, "sans.ttf"},
        {&dejavu, "DejaVu Sans", 0x600, "sans-bold.ttf"},
        {&dejavu, "dejavu sans", 0x1, "sans-bold-oblique.ttf"}, // italic outweighs the weight: 40 against 100
        {&dejavu, "dejavu sans mono", 0x701, "mono-bold.ttf"},  // no italic face: the nearest weight
        {&dejavu, "dejavu sans", 0x40, "sans-condensed.ttf"},
        {&dejavu, "dejavu sans", 0x10, "sans-condensed.ttf"},
        {&dejavu, "sans", 0, "sans.ttf"},
        {&dejavu, "mono", 0x700, "mono-bold.ttf"},
        {&dejavu, "courier", 0, "mono.ttf"}, // "courier default"
        {&dejavu, "arial", 0x700, "sans-bold.ttf"},
        {&dejavu, "serif", 0, "serif.ttf"},
        {&dejavu, "wingdings", 0, "sans.ttf"}, // nothing similar: the first family of the list
        {&dejavu, "", 0, "sans.ttf"},
        // the alias leads to "dejavu sans", and the family most like that is chosen
        {&noDejavu, "helvetica", 0, "qsans.ttf"},
        {&noDejavu, "qor", 0, "qmono.ttf"}, // equal scores: the first in the list
        {&noDejavu, "times", 0, "qserif.ttf"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The result is a position in the list passed in, so it has to be applied to that same
        // list.
        const auto pick = match_font(*cases[i].faces, font_aliases(), cases[i].family, cases[i].style);
        ASSERT_TRUE(pick.has_value()) << "case " << i;
        EXPECT_EQ((*cases[i].faces)[*pick].path, cases[i].want) << "case " << i << " " << cases[i].family;
    }
    // With no faces there is nothing to fall back on, so the result is empty, even for a family
    // the aliases know.
    EXPECT_FALSE(match_font({}, font_aliases(), "dejavu sans", 0).has_value());
    // without aliases "times" goes to the family that shares the word
    const auto plain = match_font(dejavu, {}, "times", 0);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(dejavu[*plain].path, "times.ttf");
}

TEST(FontMatch, MatchingScannedFixtures)
{
    const auto fixtures = test::makeFontFixtures();
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    std::vector<FontFace> withDejavu = scan_font_dirs(library, {fixtures->scan});
    std::vector<FontFace> others = scan_font_dirs(library, {fixtures->others});
    // The library can go before matching starts, since match_font works only from the names,
    // styles and paths already in the list.
    FT_Done_FreeType(library);
    sort_font_faces(withDejavu);
    sort_font_faces(others);

    struct Case {
        const std::vector<FontFace>* faces;
        std::string family;
        unsigned style;
        std::string file;
        int index;
    };
    // "plain" gets a bold face for a normal request because that family has no other. For 0x401 no
    // italic exists, so the normal face at distance 100 beats the bold one at 140.
    const Case cases[] = {
        {&withDejavu, "times", 0, "scan/collection.ttc", 2},
        {&withDejavu, "times new roman", 0x700, "scan/renamed/times.ttf", 0},
        {&withDejavu, "dejavu sans", 0x700, "scan/collection.ttc", 1},
        {&withDejavu, "dejavu sans", 0x401, "scan/collection.ttc", 0},
        {&withDejavu, "plain", 0, "scan/renamed/NOOS2.TTF", 0},
        {&withDejavu, "mono", 0, "scan/sub/deeper/mono.ttf", 0},
        {&others, "helvetica", 0x700, "others/sans.ttf", 0},
        {&others, "times", 0, "others/serif.ttf", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto pick = match_font(*cases[i].faces, font_aliases(), cases[i].family, cases[i].style);
        ASSERT_TRUE(pick.has_value()) << "case " << i;
        const FontFace& face = (*cases[i].faces)[*pick];
        // Both sides are resolved because the scan may have reached a file through a linked
        // folder, which gives it a different spelling.
        EXPECT_EQ(test::realPath(face.path), test::realPath(fixtures->dir.path() + "/" + cases[i].file))
            << "case " << i;
        // Faces of a collection share one path, so only the index tells them apart.
        EXPECT_EQ(face.index, cases[i].index) << "case " << i;
    }
}

} // namespace
} // namespace qorprt
