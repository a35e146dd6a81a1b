/*
 * Checks parse_color, which turns CSS colour text into a 0xRRGGBBAA number, and blend_color, which
 * mixes two such numbers by a percentage. Each test walks a table of inputs and expected results,
 * and EXPECT_EQ lets the walk go on after a mismatch, so one run lists the failing rows. Many
 * unreadable texts yield opaque black, 0x000000FF, the same value as the name black.
 */
#include "common/css/css_color.h"

#include <gtest/gtest.h>

#include <string>

namespace qorhtml {
namespace {

TEST(CssColor, ParseColor)
{
    struct Case {
        std::string in;
        uint32_t want;
    };
    // A short form doubles its digits: #ABC becomes AA BB CC with alpha FF, and a fourth digit is
    // the alpha. Percentages truncate, so 50% of 255 gives 127, 0x7F. Names match without case but
    // not with a space beside them.
    const Case cases[] = {
        {"#0f0", 0x00FF00FF},
        {"#ABC", 0xAABBCCFF},
        {"#1234", 0x11223344},
        {"#ff0000", 0xFF0000FF},
        {"#00ff0080", 0x00FF0080},
        {"#12", 0x000000FF},
        {"#123456789", 0x000000FF},
        {"#fg0", 0x0000FFFF},
        {"#xyz", 0x000000FF},
        {"", 0x000000FF},
        {"RGB(255, 0, 0)", 0xFF0000FF},
        {"rgb( 10 , 20 , 30 )", 0x0A141EFF},
        {"rgb(50%,0,0)", 0x7F0000FF},
        {"rgb(0,100%,0)", 0x00FF00FF},
        {"rgb(300,-5,0)", 0xFFFF00FF},
        {"rgb(99999999999999999999,0,-99999999999999999999)", 0xFF00FFFF},
        {"rgb(99999999999%,0,0)", 0xFF0000FF},
        {"rgb(1,2)", 0x000000FF},
        {"rgb(1,2,3", 0x000000FF},
        {"rgb(1,2,3,4)", 0x010203FF},
        {"rgba(1,2,3,4)", 0x000000FF},
        {"Red", 0xFF0000FF},
        {" red", 0x000000FF},
        {"red ", 0x000000FF},
        {"transparent", 0x00000000},
        {"aqua", 0x00FFFFFF},
        {"cyan", 0x00FFFFFF},
        {"black", 0x000000FF},
        {"blue", 0x0000FFFF},
        {"fuchsia", 0xFF00FFFF},
        {"magenta", 0xFF00FFFF},
        {"gray", 0x808080FF},
        {"green", 0x008000FF},
        {"lime", 0x00FF00FF},
        {"maroon", 0x800000FF},
        {"navy", 0x000080FF},
        {"olive", 0x808000FF},
        {"orange", 0xFFA500FF},
        {"purple", 0x800080FF},
        {"silver", 0xC0C0C0FF},
        {"teal", 0x008080FF},
        {"white", 0xFFFFFFFF},
        {"yellow", 0xFFFF00FF},
        {"grey", 0x000000FF},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(parse_color(cases[i].in), cases[i].want) << "case " << i << " " << cases[i].in;
}

TEST(CssColor, BlendColor)
{
    struct Case {
        uint32_t first, second;
        unsigned percent;
        uint32_t want;
    };
    // Bytes, alpha included, are weighted separately and truncated: at 60 percent 255 * 40 / 100 =
    // 102, 0x66, and at 33 percent 10 * 67 / 100 gives 6.
    const Case cases[] = {
        {0xFFFFFFFF, 0x000000FF, 60, 0x666666FF},  {0x12345678, 0x9ABCDEF0, 0, 0x12345678},
        {0x12345678, 0x9ABCDEF0, 100, 0x9ABCDEF0}, {0x00000000, 0xFFFFFFFF, 50, 0x7F7F7F7F},
        {0x0A0A0A0A, 0x00000000, 33, 0x06060606},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(blend_color(cases[i].first, cases[i].second, cases[i].percent), cases[i].want)
            << "case " << i;
}

} // namespace
} // namespace qorhtml
