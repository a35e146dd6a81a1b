/*
 * Pins down the exact text the formatter produces, for the printf directives and for its
 * additions: amounts (%b), dumps (%m), byte counts after '[' and the escaping %S and %C of HTML
 * mode. Most tests are tables passed to check(), which sends each row through run(); there a
 * TableArgs supplies the arguments and records wrong types, extra reads and leftovers. The later
 * tests use real variadic lists, because only those show a read of the wrong size. Each call must
 * replace the output string and return its new length.
 */
#include "common/base/format.h"

#include "common/base/format_args.h"
#include "format_table_args.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

using namespace qortest;
using qorhtml::kFormatHtml;
using qorhtml::kFormatPlain;

namespace {

// Amounts hold one digit in each half byte, and a leading D half marks a negative one: D0 05 has
// the digits 005 and prints as -0.05 with two decimals.
const unsigned char kAmount1234[] = {0x00, 0x12, 0x34};
const unsigned char kMinus005[] = {0xD0, 0x05};
const unsigned char kZero[] = {0x00, 0x00};
const unsigned char kMinus123[] = {0xD1, 0x23};
const unsigned char kDump[] = {0x01, 0xAB, 0x00, 0xFF};
const unsigned char kLetters[] = {0x0A, 0xBC, 0xDE};
// The other 30 bytes are zero, so the digits are 1234 followed by zeros.
const unsigned char kLong[32] = {0x12, 0x34};

// Formats through the table of arguments, checking that every argument is read once with its type.
std::string run(int mode, const char* format, std::vector<FormatArg> args, std::string& errors)
{
    TableArgs table(std::move(args));
    // The old content must be gone afterwards; a formatter that appended would fail every row.
    std::string out = "previous content";
    const int length = qorhtml::formatWithArgs(mode, out, format, table);
    // This assignment clears what an earlier run left in the caller's string, so one string can
    // serve several runs.
    errors = table.errors();
    if (table.leftover())
        errors += std::to_string(table.leftover()) + " argument(s) never read; ";
    // The length counts bytes, embedded zeros included: "[%c]" with 0 must return 3.
    if (length != static_cast<int>(out.size()))
        errors += "returned length " + std::to_string(length) + "; ";
    return out;
}

struct Case {
    int mode;
    const char* format;
    std::vector<FormatArg> args;
    std::string want;
};

void check(const std::vector<Case>& cases)
{
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string errors;
        // run() fills errors, so the text must be compared first and the errors in a separate
        // statement after it.
        EXPECT_EQ(run(c.mode, c.format, c.args, errors), c.want) << "case " << i << ": " << c.format;
        EXPECT_EQ(errors, "") << "case " << i << ": " << c.format;
    }
}

TEST(Format, TextAndPercent)
{
    // In "%%%d%%" the first pair gives a percent sign, %d gives 5 and the last pair another sign.
    // In "%%d" the pair is used up, so the d is plain text and reads no argument.
    check({
        {kFormatPlain, "", {}, ""},
        {kFormatPlain, "no directives here", {}, "no directives here"},
        {kFormatPlain, "100%% sure %%d", {}, "100% sure %d"},
        {kFormatPlain, "%%%d%%", {argInt(5)}, "%5%"},
        // an unfinished directive at the end appends nothing and reads nothing
        {kFormatPlain, "ab%", {}, "ab"},
        {kFormatPlain, "ab%-0", {}, "ab"},
        {kFormatPlain, "ab%*.*[*", {}, "ab"},
        {kFormatPlain, "ab%5.3l", {}, "ab"},
    });
}

TEST(Format, Integers)
{
    // Zeros go between sign and digits: -42 in width 5 needs two of them and gives -0042. A '-'
    // flag cancels them, and a width smaller than the text cuts nothing. In the "%lld" row the
    // only argument, 3, must reach the second directive, which proves that the first read none. %p
    // prints capitals without a 0x prefix.
    check({
        {kFormatPlain, "%5d", {argInt(-42)}, "  -42"},
        {kFormatPlain, "%05d", {argInt(-42)}, "-0042"},
        {kFormatPlain, "%-5d|", {argInt(42)}, "42   |"},
        {kFormatPlain, "%-05d|", {argInt(42)}, "42   |"},
        {kFormatPlain, "%2d", {argInt(-42)}, "-42"},
        {kFormatPlain, "%i %d", {argInt(INT_MIN), argInt(INT_MAX)}, "-2147483648 2147483647"},
        {kFormatPlain, "%.5d", {argInt(7)}, "7"}, // precision is ignored
        {kFormatPlain, "%u", {argUnsigned(4294967295u)}, "4294967295"},
        {kFormatPlain, "%06u", {argUnsigned(42)}, "000042"},
        {kFormatPlain, "%o", {argUnsigned(8)}, "10"},
        {kFormatPlain, "%x %X", {argUnsigned(0xBEEF), argUnsigned(0xBEEF)}, "beef BEEF"},
        {kFormatPlain, "%08x", {argUnsigned(0xBEEF)}, "0000beef"},
        // the length letters change nothing: %ld reads an int, %lu an unsigned
        {kFormatPlain, "%ld %lu", {argInt(-5), argUnsigned(7)}, "-5 7"},
        {kFormatPlain, "%lx|%lX", {argUnsigned(255), argUnsigned(255)}, "ff|FF"},
        {kFormatPlain, "%hd %hu", {argInt(-3), argUnsigned(3)}, "-3 3"},
        {kFormatPlain, "%hld", {argInt(12)}, "12"},
        {kFormatPlain, "%05ld|%-4li|", {argInt(-42), argInt(7)}, "-0042|7   |"},
        {kFormatPlain, "%p", {argPointer(reinterpret_cast<const void*>(uintptr_t{0xABC}))}, "ABC"},
        {kFormatPlain, "%06p", {argPointer(reinterpret_cast<const void*>(uintptr_t{0xABC}))}, "000ABC"},
        {kFormatPlain, "%*d|%-*d|", {argInt(6), argInt(42), argInt(4), argInt(1)}, "    42|1   |"},
        {kFormatPlain, "%*d|", {argInt(-4), argInt(1)}, "1|"}, // a negative width pads nothing
        // only one 'l' is skipped: the second is an unknown letter and the 'd' is text
        {kFormatPlain, "%lld|%d", {argInt(3)}, "ld|3"},
    });
}

TEST(Format, Floats)
{
    // 2.375 and 2.5 are exact in binary, so they are true ties and round to the even digit, 2.38
    // and 2. Minus infinity has four characters, so width 6 adds two zeros after the sign. In the
    // row with two billion decimals, "1." and 61 zeros fill the 63 bytes and the exponent is lost;
    // the '|' after it shows that formatting goes on.
    check({
        {kFormatPlain, "%f", {argDouble(1.5)}, "1.500000"},
        {kFormatPlain, "%.2f|%.0f", {argDouble(2.375), argDouble(2.5)}, "2.38|2"},
        {kFormatPlain, "%08.3f", {argDouble(-1.5)}, "-001.500"},
        {kFormatPlain, "%-8.1f|", {argDouble(-1.5)}, "-1.5    |"},
        {kFormatPlain, "%e", {argDouble(12345.678)}, "1.234568e+04"},
        {kFormatPlain, "%.2e", {argDouble(-0.000125)}, "-1.25e-04"},
        {kFormatPlain, "%g %g", {argDouble(0.0001), argDouble(1e20)}, "0.0001 1e+20"},
        {kFormatPlain, "%lf", {argDouble(0.25)}, "0.250000"},
        {kFormatPlain, "%.*f", {argInt(3), argDouble(3.14159)}, "3.142"},
        {kFormatPlain, "%06f", {argDouble(-HUGE_VAL)}, "-00inf"}, // the formatter pads, not printf
        // a text beyond the 64-byte buffer keeps its first 63 bytes
        {kFormatPlain,
         "%.*f|",
         {argInt(5000), argDouble(1e300)},
         "100000000000000005250476025520442024870446858110815915491585411|"},
        {kFormatPlain, "%.2000000000e|", {argDouble(1.0)}, "1." + std::string(61, '0') + "|"},
    });
}

TEST(Format, CharactersAndTexts)
{
    // Precision cuts before escaping, so "%.2S" of a<b keeps two source characters and can't split
    // an entity. Width also counts source characters: one '<' in width 5 gets four blanks,
    // although its entity is four characters long. A null pointer becomes a marker text, which %S
    // escapes like any other. The row with a zero character needs the explicit length 3, or the
    // wanted string would end at the zero.
    check({
        {kFormatPlain, "%c%c", {argInt('o'), argInt('k')}, "ok"},
        {kFormatPlain, "%5c|%-3c|", {argInt('x'), argInt('y')}, "    x|y  |"},
        {kFormatPlain, "%05c", {argInt('x')}, "    x"}, // zero-pad is ignored
        {kFormatPlain, "%c", {argInt(0x141)}, "A"},     // the low byte
        {kFormatPlain, "[%c]", {argInt(0)}, std::string("[\0]", 3)},
        {kFormatPlain, "%s", {argText("abc")}, "abc"},
        {kFormatPlain, "%.3s", {argText("abcde")}, "abc"},
        {kFormatPlain, "%.0s|", {argText("abcde")}, "|"},
        {kFormatPlain, "%4.0s|", {argText("abcde")}, "    |"},
        {kFormatPlain, "%6s|%-6s|", {argText("ab"), argText("cd")}, "    ab|cd    |"},
        {kFormatPlain, "%06s", {argText("ab")}, "    ab"},
        {kFormatPlain, "%s", {argText(nullptr)}, "<null>"},
        {kFormatPlain, "%.*s|", {argInt(2), argText("abc")}, "ab|"},
        {kFormatPlain, "%s", {argText("<&>")}, "<&>"},
        // %S and %C are no conversions in plain mode: the letter, and no argument
        {kFormatPlain, "%S|%s", {argText("a")}, "S|a"},
        {kFormatPlain, "%5C|%d", {argInt(7)}, "C|7"},
        {kFormatPlain, "%*S|%d", {argInt(7)}, "S|7"},
        {kFormatHtml, "%S", {argText("<b>")}, "&lt;b&gt;"},
        {kFormatHtml, "%s", {argText("<b>")}, "<b>"},
        {kFormatHtml, "%5S|", {argText("<")}, "    &lt;|"}, // padded as if unescaped
        {kFormatHtml, "%.2S|", {argText("a<b")}, "a&lt;|"},
        {kFormatHtml, "%S", {argText(nullptr)}, "&lt;null&gt;"},
        {kFormatHtml, "%C%-3C|", {argInt('a'), argInt('&')}, "a&amp;  |"},
        {kFormatHtml, "%S", {argText("a\nb")}, "a<br>b"},
    });
}

TEST(Format, UnknownLetters)
{
    // An unknown letter is printed alone: its flags, width, precision and count are dropped. Each
    // row with a later %d shows that no argument was used up, as the single number must arrive
    // there. In "%[5]" the 5 is the count and the bracket is the unknown letter.
    check({
        {kFormatPlain, "%y", {}, "y"},
        {kFormatPlain, "%-05.3[2y|%d", {argInt(1)}, "y|1"},
        {kFormatPlain, "%*.*y|%d", {argInt(3)}, "y|3"}, // unknown letters read no '*' argument
        {kFormatPlain, "%5%", {}, "%"},
        {kFormatPlain, "%Lf", {}, "Lf"},
        {kFormatPlain, "%n|%d", {argInt(2)}, "n|2"},
        {kFormatPlain, "%[5]", {}, "]"},
    });
}

TEST(Format, Amounts)
{
    // The count after '[' is in bytes and the precision places the separator: 00 12 34 with two
    // decimals loses its leading zeros and gives 12.34. Zero padding stands before the minus sign
    // (000-1.23), unlike %d. A count of zero or less has no digits, so without decimals nothing is
    // printed. 31 bytes make 62 digits and fit; 32 do not. An overflow or a null block must still
    // use up its argument, or the following %s would get the wrong one. With 40 bytes asked of a
    // 32-byte array, overflow must be decided before reading.
    check({
        {kFormatPlain, "%.2[3b", {argBytes(kAmount1234)}, "12.34"},
        {kFormatPlain, "%,2[3b", {argBytes(kAmount1234)}, "12,34"},
        {kFormatPlain, "%.2[2b", {argBytes(kMinus005)}, "-0.05"},
        {kFormatPlain, "%[2b", {argBytes(kZero)}, "0"},
        {kFormatPlain, "%08.2[2b", {argBytes(kMinus123)}, "000-1.23"},
        {kFormatPlain, "%8.2[2b|", {argBytes(kMinus123)}, "   -1.23|"},
        {kFormatPlain, "%-8.2[2b|", {argBytes(kMinus123)}, "-1.23   |"},
        {kFormatPlain, "%[3b", {argBytes(kAmount1234)}, "1234"},
        {kFormatPlain, "%.4[2b", {argBytes(kMinus005)}, "-0.0005"},
        {kFormatPlain, "%.2[2b", {argBytes(kZero)}, "0.00"},
        {kFormatPlain, "%.[2b", {argBytes(kZero)}, "0"},
        {kFormatPlain, "%,[2b", {argBytes(kMinus123)}, "-123"},
        {kFormatPlain, "%.1[3b", {argBytes(kLetters)}, "ABCD.E"}, // letter nibbles stay letters
        {kFormatPlain, "%[1b", {argBytes(kMinus005)}, "-0"},
        {kFormatPlain, "%[b|", {argBytes(kZero)}, "|"},
        {kFormatPlain, "%5[b|", {argBytes(kZero)}, "     |"},
        {kFormatPlain, "%.2[b|", {argBytes(kZero)}, "0.00|"},
        {kFormatPlain, "%.2[*b", {argInt(3), argBytes(kAmount1234)}, "12.34"},
        {kFormatPlain, "%*.*[*b", {argInt(7), argInt(1), argInt(2), argBytes(kMinus123)}, "  -12.3"},
        {kFormatPlain, "%[*b|", {argInt(-4), argBytes(kZero)}, "|"},
        // the largest amounts that fit, and the first that do not
        {kFormatPlain, "%[31b", {argBytes(kLong)}, "1234" + std::string(58, '0')},
        {kFormatPlain, "%.1[31b", {argBytes(kLong)}, "1234" + std::string(57, '0') + ".0"},
        {kFormatPlain, "%.60[1b", {argBytes(kZero)}, "0." + std::string(60, '0')},
        {kFormatPlain, "%[32b|%s", {argBytes(kLong), argText("next")}, "<OVERFLOW>|next"},
        {kFormatPlain, "%.61[1b|%s", {argBytes(kZero), argText("next")}, "<OVERFLOW>|next"},
        {kFormatPlain, "%20[40b|", {argBytes(kLong)}, "<OVERFLOW>|"}, // no padding
        // a null block prints "<null>" instead of being read
        {kFormatPlain, "%8.2[2b|%s", {argBytes(nullptr), argText("next")}, "<null>|next"},
        {kFormatPlain, "%.2[0b|", {argBytes(nullptr)}, "0.00|"},
    });
}

TEST(Format, Dumps)
{
    // Each byte gives two digits, and the width counts digits: 2 bytes in width 10 get six blanks.
    // With a count of -1, L is -2, so width 4 pads 4 - (-2) = 6 blanks; with -2 it pads 8. A null
    // block with a count of 0 is not reported, since there is nothing to read from it.
    check({
        {kFormatPlain, "%[4m", {argBytes(kDump)}, "01AB00FF"},
        {kFormatPlain, "%10[2m|", {argBytes(kDump)}, "      01AB|"},
        {kFormatPlain, "%-6[2m|", {argBytes(kDump)}, "01AB  |"},
        {kFormatPlain, "%06[2m|", {argBytes(kDump)}, "  01AB|"}, // spaces only
        {kFormatPlain, "%.3[1m", {argBytes(kDump)}, "01"},       // precision ignored
        {kFormatPlain, "%4[m|", {argBytes(kDump)}, "    |"},
        {kFormatPlain, "%[*m|", {argInt(2), argBytes(kDump)}, "01AB|"},
        // a negative count prints nothing, but its padding still counts L = 2 x count
        {kFormatPlain, "%4[*m|", {argInt(-1), argBytes(kDump)}, "      |"},
        {kFormatPlain, "%-4[*m|", {argInt(-2), argBytes(kDump)}, "        |"},
        {kFormatPlain, "%8[2m|%s", {argBytes(nullptr), argText("next")}, "<null>|next"},
        {kFormatPlain, "%2[0m|", {argBytes(nullptr)}, "  |"},
    });
}

TEST(Format, LongDumpComesInFull)
{
    // 100 bytes make 200 digits, far beyond the 63 characters at which a float is cut, so a dump
    // must not share that limit. Multiplying by 7 and keeping the low byte varies both digits.
    unsigned char bytes[100];
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    // the dump is in capitals
    std::string want = qortest::hexBytes(bytes, sizeof bytes);
    // toupper() is defined only for unsigned char values and EOF, hence the inner cast.
    for (char& c : want)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string errors;
    EXPECT_EQ(run(kFormatPlain, "%[100m", {argBytes(bytes)}, errors), want);
    EXPECT_EQ(errors, "");
}

TEST(Format, HugeWidthsAreBounded)
{
    // a pad is cut at 65536 characters, however wide the directive asks
    std::string errors;
    // The first width is INT_MAX and the second has 20 digits, too many for a 64-bit integer, so
    // reading the number must not wrap. The limit holds for the blanks alone: the text still
    // follows all 65536 of them.
    const std::string out =
        run(kFormatPlain, "%2147483647d|%99999999999999999999s", {argInt(1), argText("x")}, errors);
    EXPECT_EQ(errors, "");
    // A plain comparison keeps a failure from printing some 131000 characters; the size is enough
    // to judge by.
    EXPECT_TRUE(out == std::string(65536, ' ') + "1|" + std::string(65536, ' ') + "x")
        << "size " << out.size();
    // Twice INT_MIN does not fit an int. Without a width this must add nothing, although 0 - L
    // would be a huge positive number.
    EXPECT_EQ(run(kFormatPlain, "%[*m|", {argInt(INT_MIN), argBytes(kDump)}, errors),
              "|"); // no width, no pad
    // With width 1 the same count asks for 1 + 2^32 blanks, which the limit cuts to 65536.
    const std::string padded = run(kFormatPlain, "%1[*m|", {argInt(INT_MIN), argBytes(kDump)}, errors);
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(padded == std::string(65536, ' ') + "|") << "size " << padded.size();
}

TEST(Format, NullFormatAndReplacedOutput)
{
    std::string out = "old";
    // A null format counts as an empty one: the result is 0 and the old content is still removed.
    EXPECT_EQ(qorhtml::format(out, nullptr), 0);
    EXPECT_EQ(out, "");
    out = "old";
    EXPECT_EQ(qorhtml::format(out, "%s-%d", "new", 3), 5);
    EXPECT_EQ(out, "new-3");
    out = "old";
    // The returned length is measured after escaping, so one '<' counts as 4.
    EXPECT_EQ(qorhtml::formatHtml(out, "%S", "<"), 4);
    EXPECT_EQ(out, "&lt;");
}

// Unchecked variadic entry, so that the additions (%b, %m, '[') can be passed real arguments.
int formatVar(int mode, std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = qorhtml::vformat(mode, out, format, args);
    va_end(args);
    return length;
}

int formatHtmlVar(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = qorhtml::formatHtmlV(out, format, args);
    va_end(args);
    return length;
}

// Real argument lists: a directive that read a wrong size would shift the text argument after
// it (on 32-bit targets) or garble the value (on 64-bit ones).
TEST(Format, ArgumentListsKeepEveryArgumentInPlace)
{
    // The pointer is only printed as a number and must never be dereferenced.
    const void* pointer = reinterpret_cast<const void*>(uintptr_t{0x1234});
    std::string out;
    struct Case {
        int length;
        std::string out;
        std::string want;
    };
    std::vector<Case> cases;
    // The lambda copies out, which it holds by reference. The formatting call is an argument of
    // add(), so it has finished before the copy is made, and each case keeps its own text.
    auto add = [&](int length, const std::string& want) { cases.push_back({length, out, want}); };
    add(formatVar(kFormatPlain, out, "%d|%s", -7, "end"), "-7|end");
    add(formatVar(kFormatPlain, out, "%ld|%s", -70000000, "end"), "-70000000|end");
    add(formatVar(kFormatPlain, out, "%lu|%s", 4000000000u, "end"), "4000000000|end");
    add(formatVar(kFormatPlain, out, "%u|%x|%s", 4000000000u, 255u, "end"), "4000000000|ff|end");
    add(formatVar(kFormatPlain, out, "%p|%s", pointer, "end"), "1234|end");
    add(formatVar(kFormatPlain, out, "%f|%s", 0.5, "end"), "0.500000|end");
    add(formatVar(kFormatPlain, out, "%c%d|%s", 'A', 1, "end"), "A1|end");
    add(formatVar(kFormatPlain, out, "%*.*f|%s", 6, 1, 2.25, "end"), "   2.2|end");
    add(formatVar(kFormatPlain, out, "%.2[3b|%s", kAmount1234, "end"), "12.34|end");
    // The pointer to the block must be used up even though nothing of it is printed.
    add(formatVar(kFormatPlain, out, "%[32b|%s", kLong, "end"), "<OVERFLOW>|end");
    add(formatVar(kFormatPlain, out, "%[*m|%s", 2, kDump, "end"), "01AB|end");
    // In plain mode %S and %C read nothing, so "end" is the first argument and belongs to %s.
    add(formatVar(kFormatPlain, out, "%S%C|%s", "end"), "SC|end");
    add(formatHtmlVar(out, "%S%C|%s", "<", '>', "end"), "&lt;&gt;|end");
    // Mixing integers, doubles and pointers in one long list uses both register kinds and the
    // stack on common 64-bit targets, so a wrong type or size at one place spoils a later value.
    add(formatVar(kFormatPlain, out, "%d %f %ld %s %p %u %.1[2b %c %lx %e|%s", 1, 2.0, 3, "four", pointer, 5u,
                  kMinus123, '6', 7u, 8.0, "end"),
        "1 2.000000 3 four 1234 5 -12.3 6 7 8.000000e+00|end");
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].out, cases[i].want) << "case " << i;
        EXPECT_EQ(cases[i].length, static_cast<int>(cases[i].want.size())) << "case " << i;
    }
}

// Callers pass an int for %ld and an unsigned for %lu (JSON integers are 32-bit): the 'l' reads
// exactly what %d and %u read, on 64-bit hosts as on 32-bit ARM, where a long is 32 bits anyway.
TEST(Format, LengthLettersReadTheSameAsWithout)
{
    const int signedValues[] = {-42, -1, 0, 1, INT_MIN, INT_MAX, -70000000};
    // Values with the top bit set matter most: read as signed and widened, 2147483648 would print
    // as a different number.
    const unsigned unsignedValues[] = {0u, 1u, 255u, 2147483648u, 0xDEADBEEFu, 4294967295u};
    struct Case {
        const char* withLetter;
        const char* without;
    };
    // The first string carries the length letter and the second does not; both get the same value,
    // and the "end" behind it reveals a read of the wrong size.
    const Case signedCases[] = {
        {"%ld|%s", "%d|%s"}, {"%li|%s", "%i|%s"}, {"%hld|%s", "%d|%s"}, {"%08ld|%s", "%08d|%s"}};
    const Case unsignedCases[] = {{"%lu|%s", "%u|%s"},
                                  {"%lx|%s", "%x|%s"},
                                  {"%lX|%s", "%X|%s"},
                                  {"%lo|%s", "%o|%s"},
                                  {"%hlu|%s", "%u|%s"}};
    std::string got, want;
    for (size_t i = 0; i < std::size(signedCases); ++i)
        for (int v : signedValues) {
            formatVar(kFormatPlain, got, signedCases[i].withLetter, v, "end");
            formatVar(kFormatPlain, want, signedCases[i].without, v, "end");
            EXPECT_EQ(got, want) << "case " << i << " value " << v;
        }
    for (size_t i = 0; i < std::size(unsignedCases); ++i)
        for (unsigned v : unsignedValues) {
            formatVar(kFormatPlain, got, unsignedCases[i].withLetter, v, "end");
            formatVar(kFormatPlain, want, unsignedCases[i].without, v, "end");
            EXPECT_EQ(got, want) << "case " << i << " value " << v;
        }
    // the values a caller following the format's own rule gets, not their 64-bit reinterpretation
    formatHtmlVar(got, "%ld %li %lu %lx", -42, -42, 4294967254u, 0xFFFFFFD6u);
    // 4294967254 is 2^32 - 42 and 0xFFFFFFD6 has the same bits, so one pattern is printed as
    // signed, unsigned and hex.
    EXPECT_EQ(got, "-42 -42 4294967254 ffffffd6");
    qorhtml::formatHtml(got, "%ld", -42);
    EXPECT_EQ(got, "-42");
}

} // namespace
