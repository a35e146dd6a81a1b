// Multi-tap entry on the keypad: the timed, alpha and mixed modes on a manual wall clock, the mode
// key, caret moves between taps, injected keys, the allowed characters and the length limit.
#include "gui/textinput/keymap.h"
#include "gui/textinput/text_input_state.h"
#include "text_field_harness.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using qorgui::TextInputState;
using qortest::TextFieldHarness;

// Runs taps written as "key@ms" steps separated by blanks ("2@0 2@999 #@1200"); "H" is Home,
// "L" Left, "M" the mode key F11, a key without "@" comes at the time of the step before.
std::string run(TextFieldHarness& h, const std::string& steps)
{
    size_t at = 0;
    while (at < steps.size()) {
        size_t end = steps.find(' ', at);
        if (end == std::string::npos)
            end = steps.size();
        const std::string step = steps.substr(at, end - at);
        at = end + 1;
        const size_t time = step.find('@');
        if (time != std::string::npos)
            h.clock = std::stoi(step.substr(time + 1));
        const std::string key = step.substr(0, time);
        if (key == "H")
            h.key(FL_Home);
        else if (key == "L")
            h.key(FL_Left);
        else if (key == "M")
            h.key(FL_F + 11);
        else
            h.type(key);
    }
    return h.field.value();
}

TEST(Multitap, Modes)
{
    struct Case {
        const char* extra; // key map lines added to the viewer's own map
        const char* steps;
        const char* text;
    } cases[] = {
        // timed: the same key within 999 ms cycles, at 1000 ms it starts a new character
        {"", "2@0 2@500 2@1000", "c"},
        {"", "2@0 2@500 2@1000 2@2000", "ca"},
        {"", "2@0 2@999", "b"},
        {"", "2@0 2@1000", "aa"},
        {"", "2@0 2@999 2@1998", "c"},
        {"", "2@0 3@100 3@200", "ae"},
        {"", "0@0 0@100", " "},
        {"", "2@0 2@1 2@2 2@3 2@4 2@5 2@6 2@7", "a"}, // abc2ABC and round again
        {"", "1@0 1@10 1@20", "."},
        {"", "2@0 H@10 2@20", "aa"},      // Home between taps starts a new character
        {"", "2@0 2@10 H@20 2@30", "ab"}, // ... at the start
        {"", "2@0 2@10 L@20 2@30", "ab"}, // so does Left, before the b
        {"", "x@0 x@10", "xx"},           // a key outside the map types itself
        // alpha: only the mode key cycles
        {"mode=alpha 139", "2@0 2@10", "aa"},
        {"mode=alpha 139", "2@0 M@10", "b"},
        {"mode=alpha 139", "2@0 M@5000 M@9000", "c"},
        {"mode=alpha 139", "M@0", ""},
        {"mode=alpha 139", "2@0 H@10 M@20", "a"}, // Home forgot the key
        {"mode=alpha 139", "1@0 M@10", "z"},
        // mixed: both
        {"mode=mixed 139", "2@0 2@999", "b"},
        {"mode=mixed 139", "2@0 2@1000", "aa"},
        {"mode=mixed 139", "2@0 2@1000 M@5000", "ab"},
        {"mode=mixed 35", "2@0 2@999", "b"}, // 35 is no table key: no mode key
        // a mode key that is a character
        {"mode=alpha 35", "2@0 #@10", "b"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.set_keymap(std::string(qorgui::kDefaultKeyMap) + "\n" + cases[i].extra, "");
        EXPECT_EQ(cases[i].text, run(h, cases[i].steps)) << "case " << i << ": " << cases[i].steps;
    }
}

TEST(Multitap, CyclesAcrossTheWrapOfTheClock)
{
    TextFieldHarness h;
    h.field.set_keymap(qorgui::kDefaultKeyMap, "");
    h.clock = INT_MAX - 500;
    h.type("2");
    h.clock = static_cast<int>(static_cast<unsigned>(INT_MAX) + 499u); // 999 ms later, wrapped
    h.type("2");
    EXPECT_EQ("b", h.field.value());
    h.clock = static_cast<int>(static_cast<unsigned>(h.clock) + 1000u);
    h.type("2");
    EXPECT_EQ("ba", h.field.value());
}

TEST(Multitap, InjectedKeysBypassTheMap)
{
    TextFieldHarness h;
    h.field.set_keymap("2=abc\nmode=alpha 139", "");
    h.type("2", true);
    EXPECT_EQ("2", h.field.value());
    // the mode key does nothing but take the key
    h.type("2");
    EXPECT_EQ(1, h.key(FL_F + 11, true).handled);
    EXPECT_EQ("2a", h.field.value());
    // F10 with an entry for '*' is a '*', typed plainly when injected
    h.field.set_keymap("*=+-", "");
    h.key(FL_F + 10, true);
    EXPECT_EQ("2a*", h.field.value());
    h.key(FL_F + 10);
    EXPECT_EQ("2a*+", h.field.value());
    h.key(FL_F + 10);
    EXPECT_EQ("2a*-", h.field.value());
    // without an entry F11 stays a function key
    EXPECT_EQ(0, h.key(FL_F + 11).handled);
    EXPECT_EQ("2a*-", h.field.value());
}

TEST(Multitap, ModeKeyWhileAKeyIsHeld)
{
    TextFieldHarness h;
    h.field.set_keymap("2=abc\nmode=alpha 139", "");
    h.type("2");
    h.down.insert(FL_Enter);
    h.key(FL_Enter);
    EXPECT_EQ(0, h.key(FL_F + 11).handled);
    EXPECT_EQ("a", h.field.value());
    h.down.clear();
    // Enter forgot the last key but not the pending one, which the mode key cycles
    EXPECT_EQ(1, h.key(FL_F + 11).handled);
    EXPECT_EQ("b", h.field.value());
}

TEST(Multitap, CharactersKeepTheirLow16Bits)
{
    TextFieldHarness h;
    h.field.set_keymap("1=%C3%A4%F0%9F%98%80", "");
    h.type("1");
    ASSERT_EQ(1u, h.field.text.size());
    EXPECT_EQ(char32_t(0xE4), h.field.text[0]);
    h.type("1");
    EXPECT_EQ(char32_t(0xF600), h.field.text[0]);
    // the 16-bit character is not found again in the sequence: the cycle starts over
    h.type("1");
    EXPECT_EQ(char32_t(0xE4), h.field.text[0]);
    // a plain insertion keeps the whole character
    TextFieldHarness p;
    p.type("\xF0\x9F\x98\x80");
    EXPECT_EQ(U"\U0001F600", p.field.text);
}

TEST(Multitap, AllowedCharactersAndLimits)
{
    TextFieldHarness h;
    h.field.beep_on_error = true;
    h.field.set_keymap("2=abc2", "0123456789");
    h.type("2");
    h.type("2");
    EXPECT_EQ("22", h.field.value()); // a single character never cycles
    EXPECT_EQ(U"", h.field.pending_keys);
    h.type("x");
    EXPECT_EQ("22", h.field.value());
    EXPECT_EQ(1, h.beeps);

    TextFieldHarness full;
    full.field.beep_on_error = true;
    full.field.max_length = 1;
    full.field.set_keymap(qorgui::kDefaultKeyMap, "");
    full.type("2");
    full.type("2");
    EXPECT_EQ("b", full.field.value()); // the cycle replaces
    EXPECT_EQ(0, full.beeps);
    full.clock = 5000;
    full.type("2");
    EXPECT_EQ("b", full.field.value());
    EXPECT_EQ(1, full.beeps);
}

TEST(Multitap, PendingKeysFollowTheTyping)
{
    TextFieldHarness h;
    h.field.set_keymap("2=abc\n3=d\nmode=mixed 139", "");
    h.type("2");
    EXPECT_EQ(U"2", h.field.pending_keys);
    h.type("3");
    EXPECT_EQ(U"", h.field.pending_keys); // one character only
    h.type("2");
    h.key(FL_BackSpace);
    EXPECT_EQ(U"", h.field.pending_keys);
    EXPECT_EQ(0, h.field.last_tap_key);
}

TEST(Multitap, ChangedReportsEdits)
{
    TextFieldHarness h;
    h.field.set_keymap("2=abc\n3=aab\n4=x", "");
    EXPECT_TRUE(h.type("2").changed);
    EXPECT_TRUE(h.type("2").changed); // a cycle
    EXPECT_FALSE(h.key(FL_Home).changed);
    EXPECT_FALSE(h.key(FL_BackSpace).changed);
    h.key(FL_End);
    EXPECT_TRUE(h.type("3").changed);
    EXPECT_FALSE(h.type("3").changed); // a to a
    EXPECT_FALSE(h.type("3").changed); // the first a is found again: the b is never reached
    EXPECT_TRUE(h.key(FL_BackSpace).changed);
    h.field.max_length = 2;
    EXPECT_TRUE(h.type("4").changed);
    EXPECT_FALSE(h.type("4").changed); // full
    EXPECT_EQ("bx", h.field.value());
}

TEST(Multitap, PasswordRevealsTheTappedCharacter)
{
    TextFieldHarness h;
    h.field.input_mode = TextInputState::MODE_PASSWORD;
    h.field.reveal_ms = 1000;
    h.field.set_keymap(qorgui::kDefaultKeyMap, "");
    h.type("2");
    h.clock = 300;
    h.type("2");
    EXPECT_EQ("b", h.shown());
    EXPECT_TRUE(h.timer_armed);
    EXPECT_EQ(1300, h.timer_due);
    h.advance(1000);
    EXPECT_EQ("*", h.shown());
}

} // namespace
