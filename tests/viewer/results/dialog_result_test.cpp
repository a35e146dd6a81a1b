/*
 * Checks how the answers of a dialog become one JSON form and how that form is read back. Exit
 * texts of scripts and action texts turn into an object with a result code, plus a url for a load;
 * texts that are no such command give no object. The other tests take such results apart into a
 * code, named values, a url with its query, and a message. Most tests are tables whose failures
 * name the case by its index.
 */
#include "viewer/results/dialog_result.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace panelscope;

namespace {

using Values = std::map<std::string, std::string>;

std::string dumped(const std::optional<qoripc::JSObject>& result)
{
    return result ? result->dump() : "none";
}

// A text that does not parse fails the test but does not end it, since a function returning a
// value cannot use the ASSERT macros; the caller goes on with whatever the object holds.
qoripc::JSObject parsed(const char* text)
{
    qoripc::JSObject value;
    EXPECT_GE(value.parse(text), 0) << text;
    return value;
}

TEST(DialogResult, CodeOfAResult)
{
    struct Case {
        const char* json;
        int want;
    };
    // Only numbers count as codes: the strings "3" and "7" give 0, as does a missing result. A
    // number too large for an int is held at the largest one, so 1e12 gives 2147483647.
    const Case cases[] = {
        {"5", 5},
        {"-304", -304},
        {"{\"result\":-200,\"url\":\"x\"}", -200},
        {"{\"result\":\"7\"}", 0},
        {"{\"value\":{}}", 0},
        {"\"3\"", 0},
        {"1e12", 2147483647},
        {"[1]", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(result_code(parsed(cases[i].json)), cases[i].want) << "case " << i;
}

TEST(DialogResult, ScriptExitTexts)
{
    struct Case {
        const char* exit;
        const char* want;
    };
    // A word that is no number still makes a result, with code 0, but a missing or a second
    // argument makes none.
    const Case cases[] = {
        {"return 5", "{\"result\":5}"},
        {"  return\t-3 ", "{\"result\":-3}"},
        {"return abc", "{\"result\":0}"},
        {"return 99999999999", "{\"result\":2147483647}"},
        {"load next.html?a=1", "{\"result\":-200,\"url\":\"next.html?a=1\"}"},
        {"return", "none"},
        {"return 1 2", "none"},
        {"load", "none"},
        {"jump 3", "none"},
        {"", "none"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dumped(script_exit_result(cases[i].exit)), cases[i].want) << "case " << i;
}

TEST(DialogResult, ActionTexts)
{
    struct Case {
        const char* action;
        const char* want;
    };
    // Action texts are read more loosely than exit texts: -7abc counts as -7. Just one blank after
    // the command is dropped, so the second blank of "loadwait  x.html" stays in the url.
    const Case cases[] = {
        {" return 3 ", "{\"result\":3}"},
        {"returnwait 3", "{\"result\":3}"},
        {"load x.html", "{\"result\":-200,\"url\":\"x.html\"}"},
        {"loadwait  x.html", "{\"result\":-200,\"url\":\" x.html\"}"},
        {"return", "none"},
        {"returnx 3", "none"},
        {"focus next", "none"},
        {"return -7abc", "{\"result\":-7}"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dumped(action_result(cases[i].action)), cases[i].want) << "case " << i;
}

// A local action carries the values only when some input has a name (an object, maybe empty).
TEST(DialogResult, LocalActionsCarryTheValues)
{
    struct Case {
        const char* action;
        const char* values; // JSON, "" for null
        const char* want;
    };
    const Case cases[] = {
        {"return 0", "{\"amount\":\"1250\",\"tip\":\"5\"}",
         "{\"result\":0,\"value\":{\"amount\":\"1250\",\"tip\":\"5\"}}"},
        {"load n.html", "{}", "{\"result\":-200,\"url\":\"n.html\",\"value\":{}}"},
        {"return 2", "", "{\"result\":2}"},
        {"focus next", "{\"a\":\"1\"}", "none"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // An empty string stands for a default JSObject, which adds no "value" member; "{}" is
        // parsed into an object and is carried along even though it is empty.
        const qoripc::JSObject values = *cases[i].values ? parsed(cases[i].values) : qoripc::JSObject();
        EXPECT_EQ(dumped(local_dialog_result(cases[i].action, values)), cases[i].want) << "case " << i;
    }
}

TEST(DialogResult, ValuesAndQuery)
{
    // Merging replaces a, adds n and o, and leaves keep alone. Values that are not strings are
    // stored as their JSON text.
    Values values{{"a", "old"}, {"keep", "k"}};
    merge_result_values(parsed("{\"result\":1,\"value\":{\"a\":\"new\",\"n\":12,\"o\":{\"x\":true}}}"),
                        values);
    EXPECT_EQ(values, (Values{{"a", "new"}, {"keep", "k"}, {"n", "12"}, {"o", "{\"x\":true}"}}));

    // Names and values are split at "=" before the percent escapes are decoded, so x%3Dy arrives
    // whole as x=y. The piece c has no "=" and stores nothing.
    Values query{{"a", "0"}};
    EXPECT_EQ(take_url_query("next.html?a=1&b=x%3Dy&c", query), "next.html");
    EXPECT_EQ(query, (Values{{"a", "1"}, {"b", "x=y"}}));
    Values none;
    EXPECT_EQ(take_url_query("plain.html", none), "plain.html");
    // The empty pieces around the "&" signs are passed over, but "=v" has its "=" and is stored
    // under the empty name.
    EXPECT_EQ(take_url_query("q.html?&=v&", none), "q.html");
    EXPECT_EQ(none, (Values{{"", "v"}}));
}

TEST(DialogResult, TerminalUrlsStayBelowTheRoot)
{
    struct Case {
        const char* dialog;
        const char* basedir;
        bool want;
    };
    // The url is taken relative to the dialog's directory and may climb as long as it ends below
    // the root: from /d/app/sub, ../x.html is /d/app/x.html, but ../../x.html is /d/x.html and is
    // refused. Absolute paths and drive letters are refused too.
    const Case cases[] = {
        {"next.html", "/d/app", true},         {"sub/next.html", "/d/app", true},
        {"../app/x.html", "/d/app/sub", true}, {"../x.html", "/d/app/sub", true},
        {"../../x.html", "/d/app/sub", false}, {"/etc/passwd", "/d/app", false},
        {"../x.html", "/d/app", false},        {"C:/x.html", "/d/app", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(terminal_url_allowed(cases[i].dialog, cases[i].basedir, "/d/app"), cases[i].want)
            << "case " << i;
    EXPECT_FALSE(terminal_url_allowed("x.html", "/d", "")) << "no root: nothing is allowed";
}

TEST(DialogResult, ResultMessages)
{
    struct Case {
        const char* json;
        const char* want;
    };
    // Text that is no JSON and an object without a result both show -15. The url is shown with the
    // code -200, not by its mere presence, as the fourth case has one and prints none.
    const Case cases[] = {
        {"5", "Result: 5\n"},
        {"None", "Result: -15\n"},
        {"-16", "Result: -16\n"},
        {"{\"url\":\"x\"}", "Result: -15\n"},
        {"{\"result\":-200,\"url\":\"n.html\"}", "Result: -200\n\nload URL: n.html"},
        {"{\"result\":2,\"value\":{\"a\":\"1\",\"b\":7}}", "Result: 2\n\nValues:\na=1\nb=7\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(result_message(cases[i].json), cases[i].want) << "case " << i;
}

} // namespace
