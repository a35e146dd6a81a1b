/*
 * Runs tables of inputs through print_url_path and app_log_text and compares the exact results,
 * with two direct calls for notification_text. print_url_path gives a relative path with forward
 * slashes, or nothing when the path is refused; the other two build text blocks for the console.
 */
#include "viewer/files/print_url.h"
#include "viewer/results/script_log_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace panelscope;

namespace {

// Paths a script may print: below the print directory only.
TEST(PrintUrlPath, Table)
{
    struct Case {
        std::string in;
        std::optional<std::string> want;
    };
    // A backslash counts as a slash, so "..\x" is refused like "../x". What is refused is ".." as
    // a whole path component, hence "..a/b.." passes. The last input needs its explicit length, or
    // the string would end at the NUL.
    const std::vector<Case> cases = {
        {"r.html", "r.html"},    {"a\\b.html", "a/b.html"}, {"a/./b.html", "a/./b.html"},
        {"..a/b..", "..a/b.."},  {"c:x", std::nullopt},     {"Z:\\x", std::nullopt},
        {"/x", std::nullopt},    {"\\x", std::nullopt},     {"../x", std::nullopt},
        {"..\\x", std::nullopt}, {"a/../b", std::nullopt},  {"a/..", std::nullopt},
        {"..", std::nullopt},    {"", std::nullopt},        {std::string("a\0b", 3), std::nullopt},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(print_url_path(cases[i].in), cases[i].want) << "case " << i;
}

// The console blocks of application log records and notifications.
TEST(ScriptLogText, Blocks)
{
    struct Case {
        int level;
        std::vector<std::string> texts;
        std::string want;
    };
    // Level 3 labels its texts code, name and message; the other levels from 0 to 7 use message
    // and details and drop a third text.
    const std::vector<Case> cases = {
        {3,
         {"E42", "DISK", "full"},
         "Send APP_ERROR log:\n   error code: E42\n   error name: DISK\n   message: full\n\n"},
        {3, {"E42"}, "Send APP_ERROR log:\n   error code: E42\n\n"},
        {6, {"started", "v2"}, "Send APP_INFO log:\n   message: started\n   details: v2\n\n"},
        {0, {"down", "x", "y"}, "Send APP_EMERGENCY log:\n   message: down\n   details: x\n\n"},
        {7, {"dbg"}, "Send APP_DEBUG log:\n   message: dbg\n\n"},
        {8, {"beyond"}, "\n"},
        {-1, {"below"}, "\n"},
        {3, {}, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(app_log_text(cases[i].level, cases[i].texts), cases[i].want) << "case " << i;
    EXPECT_EQ(notification_text("host", "paid", "{\"a\":1}", 0x1f),
              "Send notification 'paid' to 'host'\nData: {\"a\":1}\nFlags: 0x1f\n");
    // Null pointers print as empty strings.
    EXPECT_EQ(notification_text(nullptr, nullptr, nullptr, 0),
              "Send notification '' to ''\nData: \nFlags: 0x0\n");
}

} // namespace
