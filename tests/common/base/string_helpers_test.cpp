/*
 * Runs the string helpers over tables of inputs and compares the results with literal
 * expectations. The splitting tests fill a vector that already holds an entry, so a helper that
 * appended instead of replacing would fail. The integer test checks each row through both call
 * forms and then against C's strtol, so the table itself is verified too. Table loops print the
 * row index on failure, counted from zero.
 */
#include "common/base/string_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace qorhtml;

namespace {

using Parts = std::vector<std::string>;

// Separators are counted, not words: the three commas in "a, b,," give four parts, the last two
// empty, and an empty text still gives one empty part. Trimming applies to each part after the
// cut.
TEST(Split, Cases)
{
    struct Case {
        std::string text;
        char separator;
        bool trim;
        Parts want;
    };
    const Case cases[] = {
        {"a, b,,", ',', true, {"a", "b", "", ""}},
        {"a, b,,", ',', false, {"a", " b", "", ""}},
        {"", ',', true, {""}},
        {",", ',', false, {"", ""}},
        {" x \t", ';', true, {"x"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Parts parts = {"stale"};
        split(parts, cases[i].text, cases[i].separator, cases[i].trim);
        EXPECT_EQ(parts, cases[i].want) << "case " << i;
    }
}

// Unlike split, runs of white space count as one gap and produce no empty entries, so empty or
// blank text leaves the vector empty.
TEST(SplitWords, Cases)
{
    struct Case {
        std::string text;
        Parts want;
    };
    const Case cases[] = {
        {"  a \t bc\n\vd\f\r", {"a", "bc", "d"}},
        {"", {}},
        {" \n ", {}},
        {"one", {"one"}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Parts words = {"stale"};
        splitWords(words, cases[i].text);
        EXPECT_EQ(words, cases[i].want) << "case " << i;
    }
}

// A closing quote ends its token even with no blank after it, so 'b c'd yields "b c" and then "d".
// An empty pair of quotes is the one way here to get an empty token.
TEST(SplitQuoted, Cases)
{
    struct Case {
        std::string text;
        Parts want;
    };
    const Case cases[] = {
        {"a 'b c'd \"\"", {"a", "b c", "d", ""}},
        {"\"open to end", {"open to end"}},
        {"x\"y z\"", {"x\"y", "z\""}}, // a quote inside a plain token is no quote
        {"'it\"s' \"a'b\"", {"it\"s", "a'b"}},
        {"  ", {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Parts tokens = {"stale"};
        splitQuoted(tokens, cases[i].text);
        EXPECT_EQ(tokens, cases[i].want) << "case " << i;
    }
}

TEST(Trim, Cases)
{
    EXPECT_EQ(trim(" \t\r\n\v\fa b\n "), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xa0x\xa0"), "\xa0x\xa0"); // only ASCII white space
    // Only the ASCII letters change; the two bytes of the UTF-8 capital after the hyphen stay as
    // they are.
    EXPECT_EQ(toLower("AbC-\xC3\x89"), "abc-\xC3\x89");
}

// The one reading of a leading decimal integer: what atoi reads, saturated at the int range, and
// whether it had to saturate (the viewer's files take such a number as none). Every case also reads
// as C's strtol clamped to int does, which the engine's attribute numbers were read with.
TEST(AtoiSaturated, Cases)
{
    struct Case {
        const char* text;
        int want;
        bool beyond;
    } cases[] = {
        {"42", 42, false},
        {" \t-17x", -17, false},
        {"\n\v\f\r 5", 5, false},
        {"+8", 8, false},
        {"-0", 0, false},
        {"", 0, false},
        {"x1", 0, false},
        {"- 1", 0, false},
        {"+-3", 0, false},
        {"  +", 0, false},
        {"0x10", 0, false},
        {"12abc", 12, false},
        {"1e5", 1, false},
        {"3.9", 3, false},
        {"\xA0"
         "5",
         0, false},
        {"000000000000000000000042", 42, false},
        {"2147483647", INT_MAX, false},
        {"2147483648", INT_MAX, true},
        {"-2147483648", INT_MIN, false},
        {"-2147483649", INT_MIN, true},
        {"4294967296", INT_MAX, true},
        {"-99999999999999999999", INT_MIN, true},
        {"99999999999999999999999999999999x", INT_MAX, true},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const char* text = cases[i].text;
        EXPECT_EQ(cases[i].want, atoiSaturated(text)) << "case " << i;
        // Starts as the opposite of the expected flag, so a call that never writes it fails in
        // either direction.
        bool beyond = !cases[i].beyond;
        EXPECT_EQ(cases[i].want, atoiSaturated(text, &beyond)) << "case " << i;
        EXPECT_EQ(cases[i].beyond, beyond) << "case " << i;
        // strtol saturates at the range of long, which may be wider than int, so its result is
        // clamped again before the comparison.
        const long long strtolClamped =
            std::clamp<long long>(std::strtol(text, nullptr, 10), INT_MIN, INT_MAX);
        EXPECT_EQ(strtolClamped, cases[i].want) << "case " << i;
    }
}

TEST(GetEnv, SetUnsetAndNull)
{
    setenv("QOR_BASE_TEST_VAR", "value", 1);
    unsetenv("QOR_BASE_TEST_UNSET");
    std::string value = "old";
    EXPECT_TRUE(getEnv("QOR_BASE_TEST_VAR", value));
    EXPECT_EQ(value, "value");
    // Reset so that the two failing calls below can show they leave the caller's string untouched.
    value = "old";
    EXPECT_FALSE(getEnv("QOR_BASE_TEST_UNSET", value));
    EXPECT_FALSE(getEnv(nullptr, value));
    EXPECT_EQ(value, "old");
    EXPECT_EQ(getUnsupportedInt(), 0);
}

} // namespace
