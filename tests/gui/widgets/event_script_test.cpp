// The event scripts that tools play: every step form, key names and characters, and malformed
// scripts.
#include "gui/widgets/event_script.h"

#include <FL/Enumerations.H>

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = qorgui::ScriptEvent::Kind;

// A step as text: "press 1 2", "key 0x61 'a' 0", "wait 5".
std::string describe(const qorgui::ScriptEvent& e)
{
    // Only the prefix with the hex key goes through this buffer. The text is appended as a
    // std::string, so its length doesn't matter here.
    char key[32];
    switch (e.kind) {
    case Kind::Press:
        return "press " + std::to_string(e.x) + " " + std::to_string(e.y);
    case Kind::Drag:
        return "drag " + std::to_string(e.x) + " " + std::to_string(e.y);
    case Kind::Release:
        return "release " + std::to_string(e.x) + " " + std::to_string(e.y);
    case Kind::Key:
        std::snprintf(key, sizeof key, "key 0x%x '", e.key);
        // The state is printed in decimal, so FLTK's shift bit, 0x10000, appears in the expected
        // steps as 65536.
        return key + e.text + "' " + std::to_string(e.state);
    case Kind::Wait:
        return "wait " + std::to_string(e.ms);
    }
    return "?";
}

// Joining the steps into one string checks their number and order along with their fields. For
// "text Ab 1" that means four key steps: the capital keeps the key of the small letter, 0x61, and
// differs by its text 'A' and state 65536, while the space is a key of its own.
TEST(EventScript, Steps)
{
    struct Case {
        const char* script;
        const char* want; // the steps, one per line
    };
    const Case cases[] = {
        {"press 120 300; drag 120 250 ;release 120 200", "press 120 300\ndrag 120 250\nrelease 120 200\n"},
        {"  press -5  7 ;; ", "press -5 7\n"},
        {"", ""},
        {"wait 0; wait 60000", "wait 0\nwait 60000\n"},
        {"key Enter; key Return; key KP_Enter", "key 0xff0d '\r' 0\nkey 0xff0d '\r' 0\nkey 0xff8d '\r' 0\n"},
        {"key Tab; key Escape; key BackSpace; key Delete",
         "key 0xff09 '\t' 0\nkey 0xff1b '\x1b' 0\nkey 0xff08 '\b' 0\nkey 0xffff '\x7f' 0\n"},
        {"key Left; key Page_Down; key F1; key F12",
         "key 0xff51 '' 0\nkey 0xff56 '' 0\nkey 0xffbe '' 0\nkey 0xffc9 '' 0\n"},
        {"key KP_5; key space; key 2; key a; key A",
         "key 0xffb5 '5' 0\nkey 0x20 ' ' 0\nkey 0x32 '2' 0\nkey 0x61 'a' 0\nkey 0x61 'A' 65536\n"},
        {"key \xC3\xA9", "key 0xe9 '\xC3\xA9' 0\n"},
        {"text Ab 1", "key 0x61 'A' 65536\nkey 0x62 'b' 0\nkey 0x20 ' ' 0\nkey 0x31 '1' 0\n"},
        {"text \xE2\x82\xAC", "key 0x20ac '\xE2\x82\xAC' 0\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string error;
        const auto events = qorgui::parse_event_script(cases[i].script, error);
        // This must be an ASSERT, because the loop below dereferences the result.
        ASSERT_TRUE(events) << "case " << i << ": " << error;
        std::string got;
        for (const qorgui::ScriptEvent& e : *events)
            got += describe(e) + "\n";
        EXPECT_EQ(got, cases[i].want) << "case " << i;
    }
}

// One bad step refuses the whole script, as in "press 1 2; zap", where the first step is valid.
// Step names are case-sensitive, a wait of 60001 is one past the longest accepted above, and a
// lone \xC3 is an incomplete UTF-8 sequence.
TEST(EventScript, MalformedScriptsAreRefused)
{
    const char* const cases[] = {
        "press 1",  "press 1 2 3", "press x 2", "press 1 100001", "drag",           "jump 1 2",  "key",
        "key Nope", "key F13",     "key F0",    "key ab",         "key \xC3",       "text",      "text \xC3",
        "wait -1",  "wait 60001",  "wait 1.5",  "wait",           "press 1 2; zap", "PRESS 1 2",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string error;
        EXPECT_FALSE(qorgui::parse_event_script(cases[i], error)) << "case " << i << ": " << cases[i];
        // Compares just the 10 characters of the prefix, so the rest of the message can change
        // freely.
        EXPECT_EQ(error.compare(0, 10, "bad event "), 0) << "case " << i << ": " << error;
    }
}

} // namespace
