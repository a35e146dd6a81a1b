/*
 * Converts text between UTF-8, CESU-8, UCS-4 and UTF-16 and pins down what happens to malformed
 * input, which differs by direction. Going to UTF-8 from CESU-8, or to wide text, drops broken
 * sequences, while going to CESU-8 writes a fixed marker in their place. Surrogates need the most
 * care: CESU-8 and UTF-16 use a pair for characters above U+FFFF, where UTF-8 uses one four-byte
 * sequence. Where a converter also has an output-parameter form, it is run on a string with old
 * content, which must be replaced.
 */
#include "common/base/encoding.h"

#include <gtest/gtest.h>

#include <string>

using namespace qorhtml;

namespace {

struct Case {
    std::string in;
    std::string want;
};

// The pair in the second row follows from 0x1F600 - 0x10000 = 0xF600: the upper ten bits 0x3D give
// 0xD83D (ED A0 BD), the lower ten 0x200 give 0xDE00 (ED B8 80). Literals are split after some
// escapes because a hex escape would otherwise take a following "A" or "B" as another digit.
TEST(Cesu8ToUtf8, Cases)
{
    const Case cases[] = {
        {"abc", "abc"},
        {"\xED\xA0\xBD\xED\xB8\x80", "\xF0\x9F\x98\x80"}, // surrogate pair: U+1F600
        {"\xC0\x80", ""},                                 // overlong
        {"\x80"
         "A",
         "A"}, // stray continuation byte
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xED\xB8\x80", "\xED\xB8\x80"}, // lone low surrogate is kept
        {"\xED\xA0\xBD"
         "A"
         "B",
         "B"},                // high surrogate eats what follows
        {"\xED\xA0\xBD", ""}, // high surrogate at the end
        {"\xED\xA0\xBD\xC3\xA9x", "x"},
        {"\xE2\x82", ""}, // input ends inside the sequence
        {"\xE2"
         "A",
         "A"}, // second byte no continuation
        {"\xE2\x82"
         "A",
         "A"},                                            // later continuation byte missing
        {"\xF8\x88\x80\x80\x80", "\xF8\x88\x80\x80\x80"}, // five-byte form written back
        {"\xFE\x80\x80\x80\x80\x80", ""},                 // 0xFE: six-byte lead with no payload bit, overlong
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cesu8ToUtf8(cases[i].in), cases[i].want) << "case " << i;
        std::string out = "stale";
        cesu8ToUtf8(out, cases[i].in);
        EXPECT_EQ(out, cases[i].want) << "case " << i;
    }
}

TEST(Utf8ToCesu8, Cases)
{
    // Stands in for a malformed sequence as a whole, not for each byte: the two bytes C0 80 and
    // the three of a cut-off four-byte form each give it once.
    const std::string bad = "\xED\xAE\xBF\xED\xBF\xBF";
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},
        {"\xC3", bad},                  // lone lead byte at the end
        {std::string("a\0b", 3), "ab"}, // zero byte dropped
        {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {"\xED\xA0\xBD", "\xED\xA0\xBD"}, // surrogates pass through
        {"\x80", bad},
        {"\xC0\x80"
         "x",
         bad + "x"},
        {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF"}, // U+10FFFF
        {"\xF0\x90\x80", bad},                            // truncated four-byte form
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(utf8ToCesu8(cases[i].in), cases[i].want) << "case " << i;
        std::string out = "stale";
        utf8ToCesu8(out, cases[i].in);
        EXPECT_EQ(out, cases[i].want) << "case " << i;
    }
}

// Takes values of each UTF-8 length from one to four bytes, with the first and last code points
// above U+FFFF, which must split into surrogates and join again. A lone high surrogate would not
// survive this trip, since cesu8ToUtf8 drops it.
TEST(Cesu8, RoundTripsEveryPlane)
{
    for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        const std::string utf8 = ucs4ToUtf8(std::u32string(1, c));
        EXPECT_EQ(cesu8ToUtf8(utf8ToCesu8(utf8)), utf8) << "U+" << std::hex << uint32_t(c);
    }
}

TEST(Ucs4, Cases)
{
    struct UcsCase {
        std::string utf8;
        std::u32string ucs4;
    };
    const UcsCase cases[] = {
        {"", U""},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600"},
        {std::string("\0", 1), std::u32string(1, U'\0')},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(utf8ToUcs4(cases[i].utf8), cases[i].ucs4) << "case " << i;
        EXPECT_EQ(ucs4ToUtf8(cases[i].ucs4), cases[i].utf8) << "case " << i;
    }
}

// Complete characters before the cut are kept; only the unfinished tail goes.
TEST(Ucs4, TruncatedFinalSequenceIsDropped)
{
    EXPECT_EQ(utf8ToUcs4("ab\xE2\x82"), U"ab");
    EXPECT_EQ(utf8ToUcs4("\xF0"), U"");
    EXPECT_EQ(utf8ToUcs4("x\xC3"), U"x");
}

// Bounds the size alone, not the bytes written: 64 values may take at most 256 bytes, so a five-
// or six-byte form for such values would fail.
TEST(Ucs4, ValuesBeyondUnicodeFitTheBuffer)
{
    const std::u32string points(64, char32_t(0xFFFFFFFFu));
    const std::string utf8 = ucs4ToUtf8(points);
    EXPECT_LE(utf8.size(), points.size() * 4);
}

// The five-byte form decodes to 0x200000, which no surrogate pair can express, so it is dropped
// here although cesu8ToUtf8 writes it back.
TEST(Wide, Utf8ToWide)
{
    struct WideCase {
        std::string utf8;
        std::u16string wide;
    };
    const WideCase cases[] = {
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // zero kept
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // surrogate pair
        {"\x80"
         "x\xC0\x80",
         u"x"}, // malformed dropped
        {"\xF8\x88\x80\x80\x80"
         "y",
         u"y"}, // above U+10FFFF dropped
        {"\xE2\x82", u""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(utf8ToWide(cases[i].utf8), cases[i].wide) << "case " << i;
}

// Unpaired halves are not dropped: each becomes its own three-byte sequence, and the unit after a
// lone high half is kept. Only a high half directly followed by a low one joins into four bytes.
TEST(Wide, Utf16ToUtf8)
{
    struct WideCase {
        std::u16string wide;
        std::string utf8;
    };
    const WideCase cases[] = {
        {u"abc", "abc"},
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"}, // lone high surrogate
        {std::u16string(1, char16_t(0xDE00)) + u"a", "\xED\xB8\x80"
                                                     "a"},
        {std::u16string(1, char16_t(0xD83D)) + u"a", "\xED\xA0\xBD"
                                                     "a"}, // high surrogate without its low half
        {std::u16string(2, char16_t(0xDE00)), "\xED\xB8\x80\xED\xB8\x80"}, // two low halves stay apart
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(utf16ToUtf8(cases[i].wide), cases[i].utf8) << "case " << i;
    EXPECT_EQ(utf16ToUtf8(u"x\u00E9"), "x\xC3\xA9");
    // A null pointer reads as empty text.
    EXPECT_EQ(utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

} // namespace
