// What the text field shows: masks, amounts with separators, password characters and the reveal,
// the placeholder and its colour, and the visual order of prefix, value and postfix, checked
// against FriBidi's own command-line tool.
#include "gui/textinput/text_display.h"
#include "gui/textinput/text_input_state.h"
#include "support/test_support.h"
#include "text_field_harness.h"

#include "common/base/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qorgui::TextInputState;
using qortest::TextFieldHarness;

// The field keeps code points, so carets in these tests count characters and not UTF-8 bytes.
std::u32string u32(const std::string& utf8)
{
    return qorhtml::utf8ToUcs4(utf8);
}

std::string utf8(const std::u32string& text)
{
    return qorhtml::ucs4ToUtf8(text);
}

// Hebrew alef, bet, gimel, dalet.
const std::string kAlef = "\xD7\x90", kBet = "\xD7\x91", kGimel = "\xD7\x92", kDalet = "\xD7\x93";

TEST(TextDisplay, ApplyMask)
{
    // The caret goes in as an index into the value and comes out as an index into the shown text,
    // in front of the character it stood before. In 12-34 caret 2 stands before the 3 and becomes
    // 3, past the dash; in 12-__ no third character exists, so it stays at 2. With right fill the
    // free places come first, so caret 0 of 12 becomes 3 in __-12. A caret of -1 is left alone.
    struct Case {
        const char* mask;
        const char* value;
        int caret;
        bool right_fill;
        const char* shown;
        int caret_after;
    } cases[] = {
        {"**-**", "1234", 2, false, "12-34", 3},
        {"**-**", "12", -1, true, "__-12", -1},
        {"**/**", "12", -1, false, "12/__", -1},
        {"**-**", "12", 0, true, "__-12", 3},
        {"**-**", "12", 2, false, "12-__", 2},
        {"**-**", "123456", 4, false, "12-34", 5}, // surplus characters are not shown
        {"(***) ***", "12", 1, false, "(12_) ___", 2},
        {"(***) ***", "1234", 4, true, "(__1) 234", 9},
        {"**", "", 0, false, "__", 0},
        {"", "12", 1, false, "", 1},
        {"--", "12", 0, false, "--", 2}, // no places: the caret passes both
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        // apply_mask overwrites the caret it is given, so it gets a copy of the table's value.
        int caret = cases[i].caret;
        // The value comes before the mask in this call, the reverse of the table's columns.
        const std::u32string shown =
            qorgui::apply_mask(u32(cases[i].value), u32(cases[i].mask), caret, cases[i].right_fill);
        EXPECT_EQ(cases[i].shown, utf8(shown)) << "case " << i;
        EXPECT_EQ(cases[i].caret_after, caret) << "case " << i;
    }
}

TEST(TextDisplay, Amounts)
{
    // The text holds digits without a point, and precision says how many of the last ones are
    // decimals: 5 with precision 2 is padded to 0,05. Groups of three are counted outwards from
    // the decimal separator on both sides, so 1234567890 with precision 7 splits into 123 and
    // 456'789'0.
    struct Case {
        const char* text;
        int precision;
        const char* thousands;
        const char* decimal;
        const char* shown;
    } cases[] = {
        {"1234567", 2, ".", ",", "12.345,67"},
        {"5", 2, ".", ",", "0,05"},
        {"1234567", 0, ".", ",", "1.234.567"},
        {"1234567", 6, ".", ",", "1,234.567"},
        {"", 2, "", ",", "0,00"},
        {"", 0, "", ".", "0"},
        {"1234567", 2, "", ".", "12345.67"},
        {"123456", 0, ".", ",", "123.456"},
        {"1234567890", 7, "'", ".", "123.456'789'0"},
        {"12", 3, "\xC2\xA0", ",", "0,012"},
        {"0012a3", 2, ".", ",", "1,23"}, // leading zeros, then other characters go
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.input_mode = TextInputState::MODE_NUMBER;
        h.field.precision = cases[i].precision;
        h.field.set_separators(cases[i].thousands, cases[i].decimal);
        // Assigning the text directly leaves the leading zeros and the letter of the last case for
        // the display code to drop.
        h.field.text = u32(cases[i].text);
        EXPECT_EQ(cases[i].shown, h.shown()) << "case " << i;
    }
    // an empty decimal separator is a point
    TextFieldHarness h;
    h.field.set_separators(",", "");
    EXPECT_EQ(U".", h.field.decimal_separator);
}

TEST(TextDisplay, AmountCaret)
{
    // In an amount the cursor counts digits from the right end, not from the left. Cursor 3 of
    // 1234567 has 5, 6 and 7 behind it, so the front ends in 12.34; cursor 2 equals the precision
    // and stops before the comma.
    struct Case {
        int cursor;
        const char* front;
    } cases[] = {
        {2, "EUR 12.345"}, // typing the integer part: right of its last digit
        {0, "EUR 12.345,67"}, {1, "EUR 12.345,6"},
        {3, "EUR 12.34"},     {5, "EUR 12"},            // before the group separator, not after it
        {7, "EUR "},          {-1, "EUR 12.345,67 ok"}, // all decimals typed: after the postfix
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.input_mode = TextInputState::MODE_NUMBER;
        h.field.precision = 2;
        h.field.set_separators(".", ",");
        h.field.prefix = U"EUR ";
        h.field.postfix = U" ok";
        h.field.text = U"1234567";
        h.field.cursor = cases[i].cursor;
        const qorgui::DisplayLines lines = h.field.display_lines();
        // The caret must not influence the whole line, so it is the same for each cursor.
        EXPECT_EQ("EUR 12.345,67 ok", lines.whole) << "case " << i;
        EXPECT_EQ(cases[i].front, lines.front) << "case " << i;
        EXPECT_FALSE(lines.placeholder) << "case " << i;
    }
}

TEST(TextDisplay, TypedAmountsShowAsTheyAreTyped)
{
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_NUMBER;
    h.field.precision = 2;
    h.field.max_length = 10;
    h.field.set_separators(".", ",");
    // No decimal key is set, so each digit shifts in from the right: after 123 the amount is 1,23.
    h.field.set_value("");
    h.type_each("1234567");
    EXPECT_EQ("12.345,67", h.shown());
}

TEST(TextDisplay, Passwords)
{
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_PASSWORD;
    h.field.set_value("abcdefghijkl");
    EXPECT_EQ("************", h.shown());
    // The readable character is the one before the caret, not the last of the text. set_value left
    // the caret at the end, hence the l; with the caret at 5 it is the e, and at 0 there is none.
    h.field.reveal_last = true;
    EXPECT_EQ("***********l", h.shown());
    h.field.cursor = 5;
    EXPECT_EQ("****e*******", h.shown());
    h.field.cursor = 0;
    EXPECT_EQ("************", h.shown());
    // a masked password
    h.field.set_value("1234");
    h.field.reveal_last = false;
    h.field.set_mask("**-**", 0);
    // An unfilled place would show as '_', so these stars are the four hidden characters and not
    // the mask itself.
    EXPECT_EQ("**-**", h.shown());
    h.field.reveal_last = true;
    EXPECT_EQ("**-*4", h.shown());
    std::string front;
    h.field.display_text(front, h.field.cursor);
    EXPECT_EQ("**-*4", front);
}

TEST(TextDisplay, MasksAndFixesInTheLine)
{
    TextFieldHarness h;
    h.field.set_mask("**/**", 0);
    h.field.set_value("12");
    EXPECT_EQ("12/__", h.shown());
    // Only the flag changes; the value is laid out afresh at each display, so it needs no new
    // set_value.
    h.field.right_fill = true;
    EXPECT_EQ("__/12", h.shown());
    h.field.prefix = U"Date ";
    h.field.postfix = U" !";
    const qorgui::DisplayLines lines = h.field.display_lines();
    EXPECT_EQ("Date __/12 !", lines.whole);
    // The caret is behind the 2, the last character of the value, so the front has everything but
    // the postfix.
    EXPECT_EQ("Date __/12", lines.front);
}

TEST(TextDisplay, Placeholder)
{
    // an all-zero amount is empty: the placeholder shows
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_NUMBER;
    h.field.precision = 2;
    h.field.set_placeholder("Amount");
    h.field.text = U"000";
    // This call also changes the field: it empties the all-zero text, which the check on the text
    // below relies on. value() still reports 0 afterwards.
    qorgui::DisplayLines lines = h.field.display_lines();
    EXPECT_TRUE(lines.placeholder);
    EXPECT_EQ("Amount", lines.whole);
    EXPECT_EQ("", lines.front);
    EXPECT_EQ(U"", h.field.text);
    EXPECT_EQ("0", h.field.value());
    // without one the zeros show
    h.field.set_placeholder("");
    h.field.set_separators("", ",");
    lines = h.field.display_lines();
    EXPECT_FALSE(lines.placeholder);
    EXPECT_EQ("0,00", lines.whole);
    // a right-to-left placeholder in visual order
    TextFieldHarness r;
    r.field.rtl = true;
    // The letters run from right to left, but the digits of the number keep their order, so 12
    // ends up at the left and is not turned into 21.
    r.field.set_placeholder(kAlef + kBet + " 12");
    EXPECT_EQ("12 " + kBet + kAlef, r.field.display_lines().whole);
}

TEST(TextDisplay, PlaceholderColour)
{
    // FLTK takes a colour with zero upper 24 bits as an index into its colour map, otherwise those
    // bits are red, green and blue. Each channel is the mean of text and widget, rounded down:
    // 0x20 and 0x60 give 0x40. A black result is returned as index 56, because an RGB value of
    // zero would read as index 0.
    struct Case {
        uint32_t text;
        uint32_t widget;
        uint32_t shown;
    } cases[] = {
        {56, 255, 0x7F7F7F00}, // black on the colour map's white
        {0xFF000000, 0x0000FF00, 0x7F007F00},
        {0x20406000, 0x60402000, 0x40404000},
        {56, 0, 56}, // black on black stays black
        {0xFFFFFF00, 255, 0xFFFFFF00},
        {0x01010100, 0x00000000, 56}, // halves round down to black
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].shown, qorgui::placeholder_color(cases[i].text, cases[i].widget)) << "case " << i;
}

TEST(TextDisplay, CaretInRightToLeftLines)
{
    // The caret is a logical index, while front is what is drawn to its left. The letters alef,
    // bet, gimel are drawn as gimel, bet, alef, so caret 1, just after alef, has gimel and bet to
    // its left. In the mixed line caret 5 is the end of bet, which is the left edge of the Hebrew
    // run, so only the Latin part remains.
    struct Case {
        std::string text;
        bool rtl;
        int caret;
        std::string front;
    } cases[] = {
        {"abc", false, 1, "a"},
        {"abc", true, 1, "a"},
        {kAlef + kBet + kGimel, true, 0,
         kGimel + kBet + kAlef}, // start of a right-to-left line: its right end
        {kAlef + kBet + kGimel, true, 3, ""},
        {kAlef + kBet + kGimel, true, 1, kGimel + kBet},
        {"ab " + kAlef + kBet, false, 4, "ab " + kBet},
        {"ab " + kAlef + kBet, false, 5, "ab "},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.rtl = cases[i].rtl;
        h.field.set_value(cases[i].text);
        std::string front;
        h.field.display_text(front, cases[i].caret);
        EXPECT_EQ(cases[i].front, front) << "case " << i;
    }
}

// The whole line of each field is the line FriBidi's tool shows for prefix + value + postfix.
TEST(TextDisplay, VisualOrderMatchesTheFribidiTool)
{
    // The logical line is written out by hand, with mask places and password stars filled in, so
    // the expected result does not depend on the field's own code. The mode is cast to
    // TextInputState::Mode below, so 1 has to remain the password mode.
    struct Case {
        std::string prefix, value, postfix, mask;
        int mode;
        std::string logical; // the line the field shows, in logical order
    } cases[] = {
        {"Name: ", kAlef + kBet + kGimel, " ok", "", 0, "Name: " + kAlef + kBet + kGimel + " ok"},
        {kAlef + kBet + ": ", "abc 12", "", "", 0, kAlef + kBet + ": abc 12"},
        {"", "12.50", " " + kGimel + kDalet, "", 0, "12.50 " + kGimel + kDalet},
        {"", kAlef + kBet + kGimel + kDalet, "", "**-**", 0, kAlef + kBet + "-" + kGimel + kDalet},
        {"", "12", " " + kAlef, "**/**", 0, "12/__ " + kAlef},
        {kDalet + kGimel + " ", "secret", "", "", 1, kDalet + kGimel + " ******"},
        {"x ", kAlef + " 42 " + kBet, " y", "", 0, "x " + kAlef + " 42 " + kBet + " y"},
    };
    for (const char* direction : {"--ltr", "--rtl"}) {
        std::string input;
        for (const Case& c : cases)
            input += c.logical + "\n";
        // All cases go through one run per direction. Padding or line breaking would add blanks or
        // lines that the field does not produce, so both are turned off. The direction is given
        // explicitly, to match the field's rtl flag instead of being guessed from the text.
        qortest::ProcessResult r = qortest::runCommand(
            std::string("fribidi --nopad --nobreak --clean --reordernsm --charset UTF-8 ") + direction,
            input);
        ASSERT_EQ(0, r.status) << "fribidi (libfribidi-bin) must be installed";
        const std::vector<std::string> expected = qortest::splitLines(r.out);
        // Results are matched to cases by position, so a differing line count must stop the test
        // before the loop indexes the table.
        ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), expected.size()) << direction;
        for (size_t i = 0; i < expected.size(); ++i) {
            TextFieldHarness h;
            h.field.input_mode = static_cast<TextInputState::Mode>(cases[i].mode);
            h.field.rtl = std::string(direction) == "--rtl";
            h.field.prefix = u32(cases[i].prefix);
            h.field.postfix = u32(cases[i].postfix);
            if (!cases[i].mask.empty())
                h.field.set_mask(cases[i].mask, 0);
            h.field.set_value(cases[i].value);
            EXPECT_EQ(expected[i], h.shown()) << direction << " case " << i;
        }
    }
}

} // namespace
