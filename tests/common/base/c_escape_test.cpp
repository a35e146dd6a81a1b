/*
 * Tables pin down escaping and unescaping separately, then a round trip over all byte values shows
 * that the second undoes the first.
 */
#include "common/base/encoding.h"

#include <gtest/gtest.h>

using namespace qorhtml;

namespace {

struct Case {
    std::string in;
    std::string want;
};

TEST(CEscape, Cases)
{
    const Case cases[] = {
        {"\x01", "\\001"},
        {"\x1b", "\\033"},
        {std::string("\0", 1), "\\000"},
        {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
        {"\"'\\", "\\\"\\'\\\\"},
        {"\x7f\xc3\xa9 ok", "\x7f\xc3\xa9 ok"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cEscape(cases[i].in), cases[i].want) << "case " << i;
}

TEST(CUnescape, Cases)
{
    // An unknown escape keeps its letter, and a lone backslash at the end vanishes. "\x4142" is
    // 0x4142, cut to 0x42, "B"; octal stops after three digits, so "\1234" is 0123, "S", and then
    // "4". An 8 is no octal digit and ends the number.
    const Case cases[] = {
        {"\\x41\\101\\q\\", "AAq"},
        {"\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v"},
        {"\\\"\\'\\\\", "\"'\\"},
        {"\\x", std::string("\0", 1)}, // no digit: a zero byte
        {"\\x4142z", "Bz"},            // every digit counts, low 8 bits kept
        {"\\1234", "S4"},              // at most three octal digits
        {"\\777", "\xff"},
        {"\\08", std::string("\0"
                             "8",
                             2)},
        {"plain", "plain"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cUnescape(cases[i].in), cases[i].want) << "case " << i;
}

TEST(CEscape, RoundTripsEveryByte)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(cUnescape(cEscape(all)), all);
}

} // namespace
