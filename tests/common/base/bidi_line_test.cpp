// Bidirectional lines: visual order and index maps of mixed Hebrew, Arabic, Latin and digit text,
// shaping, removal of the directional controls; FriBidi's own command-line tool as the oracle.
#include "common/base/bidi_line.h"
#include "common/base/encoding.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qorhtml::BidiLine;

std::u32string u32(const std::string& utf8)
{
    return qorhtml::utf8ToUcs4(utf8);
}

std::string utf8(const std::u32string& text)
{
    return qorhtml::ucs4ToUtf8(text);
}

std::string joined(const std::vector<int>& values)
{
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "," : "") + std::to_string(values[i]);
    return out;
}

// Hebrew alef, bet, gimel, dalet.
const std::string kAlef = "\xD7\x90", kBet = "\xD7\x91", kGimel = "\xD7\x92", kDalet = "\xD7\x93";

TEST(BidiLine, VisualOrderAndMaps)
{
    struct Case {
        std::string text;
        bool rtl;
        std::string visual;
        std::string map; // logical index at each visual position
    } cases[] = {
        {"abc", false, "abc", "0,1,2"},
        {"ab " + kAlef + kBet, false, "ab " + kBet + kAlef, "0,1,2,4,3"},
        // digits after Hebrew run with it, in their own order
        {"a " + kAlef + kBet + " 12", false, "a 12 " + kBet + kAlef, "0,1,5,6,4,3,2"},
        {kAlef + kBet + " ab", true, "ab " + kBet + kAlef, "3,4,2,1,0"},
        {kAlef + " 12", true, "12 " + kAlef, "2,3,1,0"},
        // the object placeholder takes the direction of its surroundings
        {kAlef + "\xEE\x80\x81" + kBet, false, kBet + "\xEE\x80\x81" + kAlef, "2,1,0"},
        {std::string("a\xEE\x80\x81") + "b", true, std::string("a\xEE\x80\x81") + "b", "0,1,2"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        BidiLine line(u32(cases[i].text), cases[i].rtl);
        EXPECT_EQ(cases[i].visual, utf8(line.visual())) << "case " << i;
        EXPECT_TRUE(line.whole_line) << "case " << i;
        std::vector<int> map(line.visual_map.begin(), line.visual_map.end());
        EXPECT_EQ(cases[i].map, joined(map)) << "case " << i;
    }
}

TEST(BidiLine, ControlsGoSoftHyphensAndZeroWidthSpacesStay)
{
    struct Case {
        std::string text;
        std::string kept;
        std::string index_map;
    } cases[] = {
        {"", "", ""},
        // LRE, PDF, RLM only: nothing is left
        {"\xE2\x80\xAA\xE2\x80\xAC\xE2\x80\x8F", "", ""},
        {"a\xE2\x80\x8E"
         "b\xE2\x80\x8F"
         "c",
         "abc", "0,2,4"},
        {"a\xC2\xAD"
         "b\xE2\x80\x8B"
         "c",
         "a\xC2\xAD"
         "b\xE2\x80\x8B"
         "c",
         "0,1,2,3,4"},
        // an isolate around a word: the controls go, the word stays
        {"x\xE2\x81\xA7"
         "ab\xE2\x81\xA9"
         "y",
         "xaby", "0,2,3,5"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        BidiLine line(u32(cases[i].text), false);
        EXPECT_EQ(cases[i].kept, utf8(line.text)) << "case " << i;
        EXPECT_EQ(cases[i].index_map, joined(line.index_map)) << "case " << i;
        EXPECT_EQ(line.text.size(), line.levels.size()) << "case " << i;
        EXPECT_EQ(line.text.size(), line.types.size()) << "case " << i;
    }
}

TEST(BidiLine, ArabicComesOutInPresentationForms)
{
    // lam, alef: one ligature (U+FEFB, isolated lam-alef); the filler FriBidi leaves beside it goes
    BidiLine ligature(u32("\xD9\x84\xD8\xA7"), true);
    EXPECT_EQ(std::u32string(1, char32_t(0xFEFB)), ligature.text);
    // seen, lam, meem: initial, medial and final forms
    BidiLine word(u32("\xD8\xB3\xD9\x84\xD9\x85"), true);
    EXPECT_EQ((std::u32string{0xFEB3, 0xFEE0, 0xFEE2}), word.text);
    EXPECT_EQ((std::u32string{0xFEE2, 0xFEE0, 0xFEB3}), word.visual());
}

TEST(BidiLine, RangesAndIndices)
{
    // logical: a b space alef bet, LTR
    BidiLine line(u32("ab " + kAlef + kBet), false);
    std::u32string out;
    std::vector<int> map;
    line.visual_range(out, map, 2, 3);
    EXPECT_EQ(" " + kBet + kAlef, utf8(out));
    EXPECT_EQ("2,4,3", joined(map));
    EXPECT_FALSE(line.whole_line);
    // a negative start shortens the range; a range past the end is cut
    line.visual_range(out, map, -2, 4);
    EXPECT_EQ("ab", utf8(out));
    line.visual_range(out, map, 4, 100);
    EXPECT_EQ(kBet, utf8(out));
    line.visual_range(out, map, 5, 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(map.empty());
    // indices reorder the whole paragraph again
    EXPECT_EQ(4, line.logical_index(3));
    EXPECT_TRUE(line.whole_line);
    EXPECT_EQ(0, line.logical_index(-1));
    EXPECT_EQ(5, line.logical_index(5));
    bool rtl = true;
    EXPECT_EQ(4, line.visual_index(3, rtl));
    EXPECT_TRUE(rtl);
    EXPECT_EQ(1, line.visual_index(1, rtl));
    EXPECT_FALSE(rtl);
    // past the end after a final right-to-left character: that character's own position
    EXPECT_EQ(3, line.visual_index(9, rtl));
    EXPECT_FALSE(rtl);

    BidiLine latin(u32("ab"), false);
    EXPECT_EQ(2, latin.visual_index(2, rtl)); // after the last character
    BidiLine hebrew(u32(kAlef + kBet), true);
    EXPECT_EQ(2, hebrew.logical_index(-1));
    EXPECT_EQ(0, hebrew.logical_index(2));
    BidiLine empty(u32(""), false);
    rtl = true;
    EXPECT_EQ(0, empty.visual_index(0, rtl));
    EXPECT_TRUE(rtl); // not touched
    empty.visual_range(out, map, 0, 5);
    EXPECT_TRUE(out.empty());
}

// FriBidi's command-line tool reorders the same lines (without bracket pairs, which it resolves with
// the newer rules, and with the ligature filler taken out as the line does).
TEST(BidiLine, MatchesTheFribidiTool)
{
    const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
    const std::vector<std::string> lines = {
        "abc " + kAlef + kBet + kGimel + " 123", kAlef + kBet + " 42 " + kGimel + kDalet,
        "Total: " + kAlef + kBet + " 12.50 EUR", arabic + " 2024 abc",
        "x " + arabic + " " + kAlef + " y",      kDalet + " - " + kGimel + ", ab cd: 1/2",
    };
    for (const char* direction : {"--ltr", "--rtl"}) {
        std::string input;
        for (const std::string& line : lines)
            input += line + "\n";
        qortest::ProcessResult r = qortest::runCommand(
            std::string("fribidi --nopad --nobreak --clean --reordernsm --charset UTF-8 ") + direction,
            input);
        ASSERT_EQ(0, r.status) << "fribidi (libfribidi-bin) must be installed";
        std::vector<std::string> expected = qortest::splitLines(r.out);
        ASSERT_EQ(lines.size(), expected.size()) << direction;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::u32string oracle = u32(expected[i]);
            oracle.erase(std::remove(oracle.begin(), oracle.end(), char32_t(0xFEFF)), oracle.end());
            BidiLine line(u32(lines[i]), std::string(direction) == "--rtl");
            EXPECT_EQ(utf8(oracle), utf8(line.visual())) << direction << " line " << i;
        }
    }
}

// Everything a BidiLine answers, in one string, so that two lines compare at once.
std::string everything(BidiLine& line)
{
    std::string out = "text " + utf8(line.text) + " types";
    for (uint32_t t : line.types)
        out += " " + std::to_string(t);
    out += " levels";
    for (signed char l : line.levels)
        out += " " + std::to_string(l);
    out += " max " + std::to_string(line.max_level) + " resolved " + std::to_string(line.resolved_direction);
    out += " index " + joined(line.index_map);
    const int n = line.size();
    std::u32string visual;
    std::vector<int> map;
    for (int start = -1; start <= n; ++start)
        for (int length = 0; length <= n + 1 - start; ++length) {
            line.visual_range(visual, map, start, length);
            out += " [" + utf8(visual) + "|" + joined(map) + "]";
        }
    out += " visual " + utf8(line.visual());
    for (int v = -1; v <= n; ++v)
        out += " l" + std::to_string(line.logical_index(v));
    for (int l = -1; l <= n + 1; ++l) {
        bool rtl = true;
        out += " v" + std::to_string(line.visual_index(l, rtl)) + (rtl ? "r" : "");
    }
    return out;
}

// Plain left-to-right text skips FriBidi; whatever path a text takes, the answers are FriBidi's.
TEST(BidiLine, PlainTextShortcutGivesWhatFriBidiGives)
{
    struct Case {
        std::string text;
        bool rtl;
        bool plain;
    } cases[] = {
        {"abc", false, true},
        {"Total 12.50 EUR, by weight: 1,5 kg (net) [x] -3% +4 #7 $8", false, true},
        {"soft\xC2\xAD"
         "hyphen zero\xE2\x80\x8B"
         "width",
         false, true},
        {"object \xEE\x80\x81 and break \xEE\x80\x80 marks", false, true},
        {"caf\xC3\xA9 e\xCC\x81 \xCE\xB1\xCE\xB2 \xD0\xB4\xD0\xB0 \xE2\x82\xAC 5 \xE2\x80\x94 \xE2\x80\xA6",
         false, true},
        {"\xCC\x81"
         "leading mark, tab\there, line\xE2\x80\xA8sep, para\xE2\x80\xA9sep",
         false, true},
        {"", false, false},
        {"abc", true, false},                                   // a right-to-left paragraph
        {"ab " + kAlef + kBet + " 12", false, false},           // Hebrew
        {"x \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 y", false, false}, // Arabic, shaped
        {"n \xD9\xA1\xD9\xA2 m", false, false},                 // Arabic-Indic digits (AN)
        {"a\xE2\x80\x8E"
         "b",
         false, false}, // LRM, removed
        {"a\xE2\x80\x8D"
         "b",
         false, false}, // ZWJ, a boundary neutral, removed
        {"a\xE2\x80\xAA"
         "b\xE2\x80\xAC"
         "c",
         false, false}, // LRE ... PDF
        {"a\xE2\x81\xA6"
         "b\xE2\x81\xA9",
         false, false},                             // LRI ... PDI
        {"\xE1\xA0\xA0\xE1\xA0\xA1", false, false}, // Mongolian joins: not a plain block
        {"\xEF\xBB\xBF"
         "bom",
         false, false}, // U+FEFF
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        BidiLine shortcut(u32(cases[i].text), cases[i].rtl);
        BidiLine full(u32(cases[i].text), cases[i].rtl, BidiLine::Resolution::kFull);
        EXPECT_EQ(cases[i].plain, shortcut.plain()) << "case " << i;
        EXPECT_FALSE(full.plain()) << "case " << i;
        EXPECT_EQ(everything(full), everything(shortcut)) << "case " << i;
    }
}

// Every character the shortcut takes, alone and between others, as FriBidi resolves it.
TEST(BidiLine, EveryPlainCharacterGivesWhatFriBidiGives)
{
    int plain = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if ((c >= 0x0590 && c < 0x1E00) || (c >= 0x2C00 && c < 0xE000) || c > 0xF8FF)
            continue;
        const std::u32string texts[] = {std::u32string(1, c),
                                        U"a" + std::u32string(1, c) + U"1 " + std::u32string(1, c) + U"b"};
        for (const std::u32string& text : texts) {
            BidiLine shortcut(text, false);
            BidiLine full(text, false, BidiLine::Resolution::kFull);
            plain += shortcut.plain() ? 1 : 0;
            const std::u32string visual = shortcut.visual();
            ASSERT_EQ(full.visual(), visual) << std::hex << "U+" << static_cast<uint32_t>(c);
            ASSERT_EQ(full.text, shortcut.text) << std::hex << "U+" << static_cast<uint32_t>(c);
            ASSERT_EQ(full.levels, shortcut.levels) << std::hex << "U+" << static_cast<uint32_t>(c);
            ASSERT_EQ(full.index_map, shortcut.index_map) << std::hex << "U+" << static_cast<uint32_t>(c);
            ASSERT_EQ(full.max_level, shortcut.max_level) << std::hex << "U+" << static_cast<uint32_t>(c);
        }
    }
    // most of those blocks take the shortcut
    EXPECT_GT(plain, 20000);
}

} // namespace
