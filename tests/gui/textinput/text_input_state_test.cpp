// Editing rules of the text field: results of the editing keys, refused input and its tone, held
// keys, amounts typed digit by digit, set_value and set_mask, the password reveal on a manual clock.
#include "common/base/encoding.h"
#include "gui/textinput/keymap.h"
#include "gui/textinput/text_input_state.h"
#include "text_field_harness.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <string>

namespace {

using qorgui::TextInputState;
using qortest::TextFieldHarness;

std::string utf8(const std::u32string& text)
{
    return qorhtml::ucs4ToUtf8(text);
}

TEST(TextInputState, RefusedInputBeepsOncePerEvent)
{
    struct Case {
        const char* allowed;
        int max_length;
        const char* before;
        const char* typed;
        bool beep_on_error;
        const char* after;
        int beeps;
    } cases[] = {
        {"", 3, "abc", "d", true, "abc", 1},  // full field
        {"", 3, "abc", "d", false, "abc", 0}, // full field, no tone wanted
        {"abc", 0, "", "xyz", true, "", 1},   // three refused characters, one tone
        {"abc", 0, "", "xay", true, "a", 1},  // the allowed one is kept
        {"abc", 0, "", "ab", true, "ab", 0},  // all allowed
        {"", 0, "ab", "cd", true, "abcd", 0}, // no limit
        {"", 3, "ab", "cd", true, "abcd", 0}, // room left: the whole event goes in
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.set_keymap("", cases[i].allowed);
        h.field.max_length = cases[i].max_length;
        h.field.beep_on_error = cases[i].beep_on_error;
        h.field.set_value(cases[i].before);
        const qorgui::KeyResult r = h.type(cases[i].typed);
        EXPECT_EQ(1, r.handled) << "case " << i;
        EXPECT_EQ(cases[i].after, h.field.value()) << "case " << i;
        EXPECT_EQ(cases[i].beeps, h.beeps) << "case " << i;
        EXPECT_EQ(std::string(cases[i].before) != cases[i].after, r.changed) << "case " << i;
    }
}

TEST(TextInputState, EditingKeys)
{
    struct Case {
        const char* before;
        int caret;
        bool append_only;
        int key;
        int handled;
        const char* after;
        int caret_after;
    } cases[] = {
        {"", 0, false, FL_BackSpace, 0, "", 0},
        {"abc", 0, false, FL_BackSpace, 1, "abc", 0},
        {"abc", 2, false, FL_BackSpace, 1, "ac", 1},
        {"abc", 1, false, FL_Delete, 1, "ac", 1},
        {"abc", 3, false, FL_Delete, 1, "abc", 3},
        {"abc", 2, false, FL_Home, 1, "abc", 0},
        {"abc", 1, false, FL_End, 1, "abc", 3},
        {"abc", 2, false, FL_Left, 1, "abc", 1},
        {"abc", 0, false, FL_Left, 1, "abc", 0},
        {"abc", 2, false, FL_Right, 1, "abc", 3},
        {"abc", 3, false, FL_Right, 1, "abc", 3},
        {"abc", 1, false, FL_Up, 1, "abc", 1},
        {"abc", 1, false, FL_Down, 1, "abc", 1},
        // append-only: Home and Left stay, End still works
        {"abc", 1, true, FL_Home, 1, "abc", 1},
        {"abc", 1, true, FL_Left, 1, "abc", 1},
        {"abc", 1, true, FL_End, 1, "abc", 3},
        // keys for the dialog
        {"abc", 1, false, FL_Escape, 0, "abc", 1},
        {"abc", 1, false, FL_F + 1, 0, "abc", 1},
        {"abc", 1, false, FL_F_Last, 0, "abc", 1},
        {"abc", 1, false, FL_Enter, 0, "abc", 1},
        {"abc", 1, false, FL_Tab, 0, "abc", 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.set_value(cases[i].before);
        h.field.set_cursor(cases[i].caret, true);
        h.field.append_only = cases[i].append_only;
        const qorgui::KeyResult r = h.key(cases[i].key);
        EXPECT_EQ(cases[i].handled, r.handled) << "case " << i;
        EXPECT_EQ(cases[i].after, h.field.value()) << "case " << i;
        EXPECT_EQ(cases[i].caret_after, h.field.cursor) << "case " << i;
        EXPECT_TRUE(r.redraw) << "case " << i;
        EXPECT_FALSE(r.beep) << "case " << i;
    }
}

TEST(TextInputState, EnterAsksForTheCallbackOnlyWhenThereIsOne)
{
    TextFieldHarness h;
    h.field.set_value("12");
    EXPECT_EQ(0, h.key(FL_KP_Enter).handled);
    EXPECT_EQ(0, h.callbacks);
    h.has_callback = true;
    const qorgui::KeyResult r = h.key(FL_Enter);
    EXPECT_EQ(1, r.handled);
    EXPECT_TRUE(r.run_callback);
    EXPECT_EQ(1, h.callbacks);
    // the same in an amount
    h.field.input_mode = TextInputState::MODE_NUMBER;
    EXPECT_EQ(1, h.key(FL_KP_Enter).handled);
    EXPECT_EQ(2, h.callbacks);
}

TEST(TextInputState, HeldKeysKeepCharactersOut)
{
    TextFieldHarness h;
    h.down.insert(FL_Enter);
    EXPECT_EQ(0, h.key(FL_Enter).handled);
    EXPECT_EQ(FL_Enter, h.field.held_keys[0]);
    // a character while Enter is down is not taken, and makes no tone
    h.field.beep_on_error = true;
    const qorgui::KeyResult refused = h.type("5");
    EXPECT_EQ(0, refused.handled);
    EXPECT_FALSE(refused.beep);
    EXPECT_EQ("", h.field.value());
    // keys that are no characters still work
    EXPECT_EQ(1, h.key(FL_Home).handled);
    // once Enter is up the character goes in
    h.down.clear();
    EXPECT_EQ(1, h.type("5").handled);
    EXPECT_EQ("5", h.field.value());
    EXPECT_EQ(0, h.field.held_keys[0]);
    // the same rule in an amount
    TextFieldHarness n;
    n.field.input_mode = TextInputState::MODE_NUMBER;
    n.down.insert(FL_BackSpace);
    n.key(FL_BackSpace);
    EXPECT_EQ(0, n.type("7").handled);
    n.down.clear();
    n.type("7");
    EXPECT_EQ("7", n.field.value());
}

TEST(TextInputState, HeldKeysFillThreeEntriesAndOverwriteTheLast)
{
    TextFieldHarness h;
    h.field.set_value("abc");
    for (int key : {FL_Left, FL_Right, FL_Up, FL_Down})
        h.down.insert(key);
    h.key(FL_Left);
    h.key(FL_Right);
    h.key(FL_Up);
    h.key(FL_Down);
    EXPECT_EQ(FL_Left, h.field.held_keys[0]);
    EXPECT_EQ(FL_Right, h.field.held_keys[1]);
    EXPECT_EQ(FL_Down, h.field.held_keys[2]);
    // a key the field does not use is not recorded
    h.down.clear();
    h.key(FL_Tab);
    EXPECT_EQ(0, h.field.held_keys[0]);
    EXPECT_EQ(0, h.field.held_keys[1]);
    EXPECT_EQ(0, h.field.held_keys[2]);
}

TEST(TextInputState, AmountWithoutDecimalKey)
{
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_NUMBER;
    h.field.precision = 2;
    h.type_each("007");
    EXPECT_EQ(U"7", h.field.text);
    EXPECT_EQ(1, h.key(FL_BackSpace).handled);
    EXPECT_EQ(U"0", h.field.text);
    EXPECT_EQ(0, h.key(FL_BackSpace).handled);
    EXPECT_EQ(U"0", h.field.text);
    // the digits shift in from the right: 1, 2, 5, 0 is 12.50
    h.type_each("1250");
    EXPECT_EQ(U"1250", h.field.text);
    EXPECT_EQ("12.50", h.shown());
    // non-digits are refused, digits beyond max_length are lost
    h.field.beep_on_error = true;
    h.field.max_length = 5;
    EXPECT_EQ(1, h.type("a").handled);
    EXPECT_EQ(1, h.beeps);
    h.type("9");
    h.type("8");
    EXPECT_EQ(U"12509", h.field.text);
    EXPECT_EQ(2, h.beeps);
}

TEST(TextInputState, AmountWithDecimalKey)
{
    const int kDecimal = '.';
    struct Case {
        const char* keys; // '.' is the decimal key, 'b' BackSpace
        int max_length;
        const char* text;
        int cursor;
        int beeps;
    } cases[] = {
        {"12.5", 0, "1250", 0, 0},
        {"1234", 5, "12300", 2, 1}, // 1234.00 needs 6 characters: the 4 goes again
        {"1.234", 0, "124", -1, 0}, // a third decimal overwrites the last
        {"1.2", 0, "120", 0, 0},
        {".5", 0, "50", 0, 0},
        {"12.5b", 0, "1200", 1, 0},
        {"12.5bb", 0, "100", 2, 0}, // back in the integer part its last digit goes
        {"b", 0, "", 2, 0},         // nothing to remove
        {".b", 0, "", 2, 0},        // the decimal step back to the integer part
        {"12..", 0, "1200", 1, 0},  // a second decimal key does nothing
        {"123.45", 5, "12345", -1, 0},
        {"123.456", 5, "12346", -1, 0},
        {"12345.6", 5, "12360", 0, 2},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.input_mode = TextInputState::MODE_NUMBER;
        h.field.precision = 2;
        h.field.decimal_key = kDecimal;
        h.field.max_length = cases[i].max_length;
        h.field.beep_on_error = true;
        h.field.set_value("");
        for (const char* k = cases[i].keys; *k; ++k) {
            if (*k == 'b')
                h.key(FL_BackSpace);
            else
                h.type(std::string(1, *k));
        }
        EXPECT_EQ(cases[i].text, utf8(h.field.text)) << "case " << i;
        EXPECT_EQ(cases[i].cursor, h.field.cursor) << "case " << i;
        EXPECT_EQ(cases[i].beeps, h.beeps) << "case " << i;
    }
}

TEST(TextInputState, AmountKeys)
{
    struct Case {
        int key;
        int handled;
        bool recorded;
    } cases[] = {
        {FL_Home, 1, true},    {FL_Left, 1, true}, {FL_Up, 1, true},     {FL_Right, 1, true},
        {FL_Down, 1, true},    {FL_End, 1, true},  {FL_Escape, 0, true}, {FL_F + 3, 0, true},
        {FL_Delete, 0, false}, {FL_Tab, 0, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.input_mode = TextInputState::MODE_NUMBER;
        h.field.precision = 2;
        h.field.set_value("123");
        h.down.insert(cases[i].key);
        EXPECT_EQ(cases[i].handled, h.key(cases[i].key).handled) << "case " << i;
        EXPECT_EQ(U"123", h.field.text) << "case " << i;
        EXPECT_EQ(cases[i].recorded ? cases[i].key : 0, h.field.held_keys[0]) << "case " << i;
    }
    // a decimal key on a function key is recorded, a plain one is not
    TextFieldHarness f;
    f.field.input_mode = TextInputState::MODE_NUMBER;
    f.field.precision = 2;
    f.field.decimal_key = FL_F + 2;
    f.field.set_value("");
    f.down.insert(FL_F + 2);
    EXPECT_EQ(1, f.key(FL_F + 2).handled);
    EXPECT_EQ(1, f.field.cursor);
    EXPECT_EQ(FL_F + 2, f.field.held_keys[0]);
}

TEST(TextInputState, SetValueCutsAndReports)
{
    TextFieldHarness h;
    h.field.max_length = 4;
    EXPECT_TRUE(h.field.set_value("12345"));
    EXPECT_EQ("1234", h.field.value());
    EXPECT_EQ(4, h.field.cursor);
    EXPECT_FALSE(h.field.set_value("1234"));
    EXPECT_FALSE(h.field.set_value("12345678"));
    EXPECT_TRUE(h.field.clear_value());
    EXPECT_EQ("", h.field.value());
    // an empty amount reports 0; its caret goes to the integer part
    h.field.input_mode = TextInputState::MODE_NUMBER;
    EXPECT_EQ("0", h.field.value());
    h.field.precision = 2;
    h.field.decimal_key = '.';
    h.field.set_value("5");
    EXPECT_EQ(2, h.field.cursor);
    h.field.decimal_key = 0;
    h.field.set_value("5");
    EXPECT_EQ(0, h.field.cursor);
}

TEST(TextInputState, BrokenUtf8IsDecodedWithinItsBytes)
{
    struct Case {
        std::string bytes;
        std::u32string text;
    } cases[] = {
        {"ab\xE2\x82", U"ab"}, // a cut final sequence is dropped
        {"\xC3", U""},
        {"\xF0\x9F\x98", U""},
        {"a\xC3\xA4", U"a\u00E4"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        // exactly sized heap copies, so that a read past the end is seen
        h.field.set_value(std::string(cases[i].bytes.data(), cases[i].bytes.size()));
        EXPECT_EQ(cases[i].text, h.field.text) << "case " << i;
        TextFieldHarness t;
        t.type(cases[i].bytes);
        EXPECT_EQ(cases[i].text, t.field.text) << "case " << i;
        TextFieldHarness m;
        m.field.set_keymap(qorgui::kDefaultKeyMap, "");
        m.type(cases[i].bytes);
    }
}

TEST(TextInputState, SetMaskCountsPlaces)
{
    struct Case {
        const char* mask;
        int max;
        int max_length;
    } cases[] = {
        {"**-**", 0, 4}, {"**-**", 3, 3}, {"**-**", 9, 4}, {"--", 0, 0}, {"", 5, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.max_length = 77;
        h.field.set_mask(cases[i].mask, cases[i].max);
        EXPECT_EQ(cases[i].max_length, h.field.max_length) << "case " << i;
    }
    // a longer text is cut, and the caret stays inside it
    TextFieldHarness h;
    h.field.set_value("123456");
    h.field.set_mask("**-**", 0);
    EXPECT_EQ("1234", h.field.value());
    EXPECT_EQ(4, h.field.cursor);
    h.type("9");
    EXPECT_EQ("1234", h.field.value());
    // a mask without places leaves the text
    TextFieldHarness k;
    k.field.set_value("123456");
    k.field.set_mask("--", 0);
    EXPECT_EQ("123456", k.field.value());
}

TEST(TextInputState, CaretSetFromOutsideIsKeptInsideTheText)
{
    TextFieldHarness h;
    h.field.set_value("ab");
    h.field.cursor = 40;
    h.type("c");
    EXPECT_EQ("abc", h.field.value());
    h.field.cursor = -3;
    h.key(FL_BackSpace);
    EXPECT_EQ("abc", h.field.value());
    EXPECT_EQ(0, h.field.cursor);
}

TEST(TextInputState, MoveCursor)
{
    TextFieldHarness h;
    h.field.set_value("abc");
    h.field.pending_keys = U"2";
    h.field.move_cursor(-4);
    EXPECT_EQ(0, h.field.cursor);
    EXPECT_EQ(U"", h.field.pending_keys);
    h.field.move_cursor(9);
    EXPECT_EQ(3, h.field.cursor);
    h.field.append_only = true;
    h.field.move_cursor(1);
    EXPECT_EQ(3, h.field.cursor);
    h.field.input_mode = TextInputState::MODE_NUMBER;
    h.field.precision = 2;
    h.field.move_cursor(5);
    EXPECT_EQ(2, h.field.cursor);
}

TEST(TextInputState, ComposeReplacesTheCharacterBeforeTheCaret)
{
    TextFieldHarness h;
    h.field.set_value("a^");
    qorgui::KeyEvent event;
    event.key = 'e';
    event.text = "\xC3\xAA";
    event.is_char = true;
    event.compose_delete = true;
    h.field.handle_key(event);
    EXPECT_EQ("a\xC3\xAA", h.field.value());
}

TEST(TextInputState, PasswordRevealOnTheManualClock)
{
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_PASSWORD;
    h.field.reveal_ms = 1000;
    h.type("a");
    h.type("b");
    EXPECT_EQ("*b", h.shown());
    h.advance(999);
    EXPECT_EQ("*b", h.shown());
    h.advance(1);
    EXPECT_EQ("**", h.shown());
    // a key that is no character ends it at once
    h.type("c");
    EXPECT_EQ("**c", h.shown());
    EXPECT_EQ(1, h.key(FL_Left).handled);
    EXPECT_FALSE(h.timer_armed);
    EXPECT_EQ("***", h.shown());
    // so does a pointer press
    h.key(FL_End);
    h.type("d");
    EXPECT_EQ("***d", h.shown());
    h.press(5);
    EXPECT_FALSE(h.timer_armed);
    EXPECT_EQ("****", h.shown());
    // without reveal_ms nothing is readable
    TextFieldHarness q;
    q.field.input_mode = TextInputState::MODE_PASSWORD;
    q.field.password_char = 0x25CF;
    q.type("x");
    EXPECT_EQ("\xE2\x97\x8F", q.shown());
    EXPECT_FALSE(q.timer_armed);
}

TEST(TextInputState, ReadOnlyTakesNothing)
{
    TextFieldHarness h;
    h.field.set_value("ab");
    h.field.read_only = true;
    EXPECT_EQ(0, h.type("c").handled);
    EXPECT_EQ(0, h.key(FL_BackSpace).handled);
    EXPECT_EQ("ab", h.field.value());
}

} // namespace
