/*
 * Checks how CSSValue turns text into a unit, number, level and pixels, resolves percentages
 * against a base size and scales pixels by a zoom. The tables feed each row through the call under
 * test, after parse where percentages need a parsed number, and a shared helper compares the four
 * fields and names the failing row. The scaling table sets the fields by hand instead.
 */
#include "common/css/css_value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace qorhtml {
namespace {

// The brace lists below follow this order: {2, 50, 2, 150} means unit 2, number 50, level 2 and
// 150 pixels.
struct Parsed {
    int unit, number, level, pixels;
};

void expectValue(const CSSValue& v, const Parsed& want, size_t i)
{
    EXPECT_EQ(v.unit, want.unit) << "case " << i;
    EXPECT_EQ(v.number, want.number) << "case " << i;
    EXPECT_EQ(v.level, want.level) << "case " << i;
    EXPECT_EQ(v.pixels, want.pixels) << "case " << i;
}

TEST(CSSValue, Parse)
{
    struct Case {
        const char* text;
        int defaultUnit;
        Parsed want;
    };
    // The default unit counts only where the text names none: with default 3, "10" gets unit 3 but
    // "10px" gets 1. A percentage keeps 0 pixels until it is resolved.
    const Case cases[] = {
        {"50%", 1, {2, 50, 2, 0}},
        {"10px", 1, {1, 10, 2, 10}},
        {"10", 1, {1, 10, 2, 10}},
        {"10em", 1, {1, 10, 2, 10}},
        {"10", 3, {3, 10, 2, 10}},
        {"10px", 3, {1, 10, 2, 10}},
        {"auto", 1, {1, 0, 2, 0}},
        {"-5px", 1, {1, 0, 2, 0}}, // no sign: no digit read, and '-' is no unit
        {".5px", 1, {1, 0, 2, 0}},
        {" 5px", 1, {1, 0, 2, 0}},
        {"12.5px", 1, {1, 12, 2, 12}},
        {"5p", 1, {1, 5, 2, 5}},
        {"5p", 2, {2, 5, 2, 0}},
        {"", 1, {1, 0, 2, 0}},
        {"007px", 1, {1, 7, 2, 7}},
        // A digit run beyond 32 bits saturates instead of overflowing.
        {"99999999999999999999px", 1, {1, INT_MAX, 2, INT_MAX}},
        {"2147483647%", 1, {2, INT_MAX, 2, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSSValue v;
        // Level 0 and 77 pixels appear in no expected row, so a parse that left either field
        // untouched would fail.
        v.level = 0;
        v.pixels = 77;
        v.parse(cases[i].text, cases[i].defaultUnit);
        expectValue(v, cases[i].want, i);
    }
}

TEST(CSSValue, DefaultIsUnset)
{
    expectValue(CSSValue(), {0, 0, 2, 0}, 0);
}

TEST(CSSValue, ResolvePercent)
{
    struct Case {
        const char* text;
        SizeRequest base;
        Parsed want;
    };
    // Only percentages take over the base's level: "10" against level 0 keeps 2. For 200% of
    // 2000000000 the result, 4000000000, passes INT_MAX and is cut to it.
    const Case cases[] = {
        {"50%", {2, 300}, {2, 50, 2, 150}},
        {"50%", {1, 300}, {2, 50, 1, 150}},
        {"50%", {0, 300}, {2, 50, 0, 150}}, // no limit: counts as no pixels
        {"50%", {5, 300}, {2, 50, 2, 150}}, // modes above 2 are stored as 2
        {"33%", {2, 100}, {2, 33, 2, 33}},
        {"33%", {2, 101}, {2, 33, 2, 33}},    // 33.33 truncates
        {"50%", {2, -301}, {2, 50, 2, -150}}, // toward zero
        {"10px", {2, 300}, {1, 10, 2, 10}},   // lengths are left alone
        {"10", {0, 300}, {1, 10, 2, 10}},
        // 64-bit intermediate, saturated: no overflow for extreme numbers and bases.
        {"2147483647%", {2, INT_MAX}, {2, INT_MAX, 2, INT_MAX}},
        {"2147483647%", {2, INT_MIN}, {2, INT_MAX, 2, INT_MIN}},
        {"200%", {2, 2000000000}, {2, 200, 2, INT_MAX}},
        {"100%", {2, 2000000000}, {2, 100, 2, 2000000000}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSSValue v;
        v.parse(cases[i].text, 1);
        v.resolve_percent(cases[i].base);
        expectValue(v, cases[i].want, i);
    }
}

TEST(CSSValue, ResolvePercent4)
{
    CSSValue values[4];
    const char* texts[4] = {"10%", "20px", "30%", "auto"};
    for (int i = 0; i < 4; ++i)
        values[i].parse(texts[i], 1);
    // Mixed units in one call: 10% and 30% of 200 become 20 and 60, while 20px and auto keep their
    // parsed pixels.
    resolve_percent4(values, {2, 200});
    EXPECT_EQ(values[0].pixels, 20);
    EXPECT_EQ(values[1].pixels, 20);
    EXPECT_EQ(values[2].pixels, 60);
    EXPECT_EQ(values[3].pixels, 0);
}

TEST(CSSValue, Scaled)
{
    struct Case {
        int level, pixels;
        float zoom;
        int want;
    };
    const Case cases[] = {
        {2, 3, 1.0f, 3},
        {2, 3, 1.5f, 5},   // 4.5 rounds away from zero
        {2, 1, 1.5f, 2},   // 1.5 likewise
        {2, 5, 1.5f, 8},   // 7.5
        {2, -3, 1.5f, -5}, // -4.5 away from zero
        {1, 10, 1.5f, 15},
        {0, 10, 1.5f, 0}, // no pixel value
        {2, 0, 1.5f, 0},
        {2, INT_MAX, 2.0f, INT_MAX}, // saturates
        {2, INT_MIN, 2.0f, INT_MIN},
        {2, 10, NAN, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSSValue v;
        // Set by hand because the table needs levels 0 and 1 and negative pixels, while parse
        // yields level 2 and turns "-5px" into 0 pixels.
        v.unit = 1;
        v.level = cases[i].level;
        v.pixels = cases[i].pixels;
        EXPECT_EQ(v.scaled(cases[i].zoom), cases[i].want) << "case " << i;
    }
}

} // namespace
} // namespace qorhtml
