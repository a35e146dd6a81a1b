// The wire form of every request kind, the result of a reply, and what the log may show of them.
#include "service/request_builders.h"

#include "ipc/json.h"
#include "service/log_redact.h"
#include "service/properties.h"
#include "service/ui_region.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qorgui;

namespace {

// Properties with every default (no terminal, no gui.ini).
UIProperties defaults()
{
    UIProperties p(0);
    // The path is emptied whatever the constructor put there, because a path that is not empty
    // becomes a "region_path" member and would break the goldens of the plain form and the plain
    // cancel.
    p.region_path.clear();
    return p;
}

// Moves fields off their defaults so that the optional members turn up in the "form with
// everything" golden. The fields set up to the keymap all appear there; those set after it must
// stay out, so a member that starts to leak into the form makes the comparison fail.
UIProperties everythingSet()
{
    UIProperties p = defaults();
    // A negative value is still sent, while the 0 that the odd properties use leaves the member
    // out: the builder tells zero from non-zero here, not positive from the rest.
    p.pwd_show_char = -1;
    p.pin_interchar_timeout = 5;
    p.css = "/c/app.css";
    p.update_events = p.statistics = p.circular_menu = p.touch_action_beep = p.input_error_beep = true;
    p.restricted = p.pin_auto_enter = p.pin_clear_all = true;
    p.region_path = "1/2";
    p.header_fields = "X-A";
    p.restrict2dir = "/apps/";
    p.appdir = "/apps/one";
    // Sent as upper-case hexadecimal text without a prefix, so 255 becomes "FF". The odd
    // properties' -1 becomes "FFFFFFFF", the same bits read as an unsigned 32-bit number.
    p.scroll_color = 255;
    p.keymap = "1=a\n";
    // never sent
    p.app_mode = p.keep_display = true;
    p.print_dir = "/print";
    p.print_css = "p.css";
    p.file_prefix = "pre";
    p.language = "en";
    p.resource_path = "/res";
    p.default_path = "/def";
    return p;
}

// The members of every request written in byte order of their names, whatever the order of building.
TEST(RequestBuilders, GoldenJsonOfEveryRequestKind)
{
    const UIProperties plain = defaults();
    const UIProperties full = everythingSet();
    UIProperties odd = defaults();
    // Below zero counts as not set: the golden of this form has no "pin_interchar_timeout",
    // whereas the 5 of the full properties is written.
    odd.pin_interchar_timeout = -3;
    odd.scroll_color = -1;
    odd.pwd_show_char = 0;
    const UIRegion regions[] = {{1, 0, 0, -1, 40, 0}, {2, 0, 40, -1, -1, 3}};
    // Six different numbers, so that two swapped fields would show in the golden: id 9, left 1,
    // top 2, right 3, bottom 4, flags 5.
    const UIRegion old[] = {{9, 1, 2, 3, 4, 5}};
    // A layout carries "keep_display" and "region_path" even when they are false and empty, as the
    // rows with the plain properties show; these two values prove that they come from the
    // properties and are not constants.
    UIProperties layoutProps = defaults();
    layoutProps.keep_display = true;
    layoutProps.region_path = "7";

    struct Case {
        const char* name;
        Request request;
        const char* golden;
    };
    const Case cases[] = {
        {"form with defaults", formRequest("", "<p>Hi</p>", 3, plain, "/pages", {}),
         R"({"action":"form","basedir":"/pages","decimal_separator":",","default_font":"times",)"
         R"("default_font_size":12,"gui_extensions":"zangui.js","keymap":"","password_char":42,"pin_algorithm":10,)"
         R"("pin_auto_enter":0,"pin_bypass_key":0,"pin_clear_all":0,"reg_id":3,"scroll_color":"60",)"
         R"("scroll_display":1000,"text":"<p>Hi</p>","thousands_separator":".","timeout":-1,"zoom_max":400})"},
        {"form with everything",
         formRequest("<style>p{}</style>", "caf\xC3\xA9 \"q\" \\ \x01\n</p>", -1, full, "/pages",
                     {{"pin", "1234"}, {"amount", "1,00"}}),
         R"({"action":"form","appdir":"/apps/one","basedir":"/pages","circular_menu":true,"css":"/c/app.css",)"
         R"("decimal_separator":",","default_font":"times","default_font_size":12,"gui_extensions":"zangui.js",)"
         R"("head":"<style>p{}</style>","header_fields":"X-A","input_error_beep":true,"keymap":"1=a\n",)"
         R"("password_char":42,"pin_algorithm":10,"pin_auto_enter":1,"pin_bypass_key":0,"pin_clear_all":1,)"
         R"("pin_interchar_timeout":5,"pwd_show_char":-1,"reg_id":-1,"region_path":"1/2","restrict2dir":"/apps/",)"
         R"("restricted":true,"scroll_color":"FF","scroll_display":1000,"statistics":true,)"
         "\"text\":\"caf\xC3\xA9 \\\"q\\\" \\\\ \\u0001\\n</p>\","
         R"("thousands_separator":".","timeout":-1,"touch_action_beep":true,"update_events":true,)"
         R"("value":{"amount":"1,00","pin":"1234"},"zoom_max":400})"},
        {"form leaving out what is 0 or below", formRequest("", "", 0, odd, "", {}),
         R"({"action":"form","basedir":"","decimal_separator":",","default_font":"times","default_font_size":12,)"
         R"("gui_extensions":"zangui.js","keymap":"","password_char":42,"pin_algorithm":10,"pin_auto_enter":0,)"
         R"("pin_bypass_key":0,"pin_clear_all":0,"reg_id":0,"scroll_color":"FFFFFFFF","scroll_display":1000,)"
         R"("text":"","thousands_separator":".","timeout":-1,"zoom_max":400})"},
        {"cancel", cancelRequest(4, &plain), R"({"action":"cancel","reg_id":4})"},
        {"cancel with a region path", cancelRequest(4, &full),
         R"({"action":"cancel","reg_id":4,"region_path":"1/2"})"},
        {"cancel without properties", cancelRequest(-1, nullptr), R"({"action":"cancel","reg_id":-1})"},
        {"layout without regions", layoutRequest(nullptr, 0, nullptr, 0, plain),
         R"({"action":"layout","keep_display":false,"region_path":""})"},
        {"layout", layoutRequest(regions, 2, nullptr, 0, layoutProps),
         R"({"action":"layout","keep_display":true,"region":[{"bottom":40,"flags":0,"id":1,"left":0,"right":-1,)"
         R"("top":0},{"bottom":-1,"flags":3,"id":2,"left":0,"right":-1,"top":40}],"region_path":"7"})"},
        {"atomic layout with no old regions", layoutRequest(regions, 1, old, 0, plain),
         R"({"action":"atomic_layout","keep_display":false,"region":[{"bottom":40,"flags":0,"id":1,"left":0,)"
         R"("right":-1,"top":0}],"region_path":""})"},
        {"atomic layout", layoutRequest(nullptr, 0, old, 1, plain),
         R"({"action":"atomic_layout","keep_display":false,"oldreg":[{"bottom":4,"flags":5,"id":9,"left":1,)"
         R"("right":3,"top":2}],"region_path":""})"},
        {"info", infoRequest(), R"({"action":"info"})"},
        {"html2png", html2pngRequest(240, 80, "", "<b>x</b>", plain, "/pages", {{"a", "1"}}),
         R"({"action":"html2png","basedir":"/pages","decimal_separator":",","default_font":"times",)"
         R"("default_font_size":12,"gui_extensions":"zangui.js","height":80,"keymap":"","password_char":42,)"
         R"("pin_algorithm":10,"pin_auto_enter":0,"pin_bypass_key":0,"pin_clear_all":0,"scroll_color":"60",)"
         R"("scroll_display":1000,"text":"<b>x</b>","thousands_separator":".","timeout":-1,"value":{"a":"1"},)"
         R"("width":240,"zoom_max":400})"},
    };
    // Whole strings are compared, so the order of members, the spacing and the number format are
    // all part of what is checked.
    for (const Case& c : cases)
        EXPECT_EQ(c.request.dump(), c.golden) << c.name;
}

// The members of a display's properties are written once per properties object and spliced into
// each request; every set drops them, and a copy writes its own.
TEST(RequestBuilders, PropertyMembersAreWrittenOnceUntilASet)
{
    UIProperties p = defaults();
    const Request first = formRequest("", "a", 1, p, "/a", {});
    const Request second = html2pngRequest(2, 3, "", "b", p, "/b", {});
    // Stops here on null, since two null pointers would compare equal on the next line and hide
    // that nothing was shared.
    ASSERT_TRUE(first.properties);
    EXPECT_EQ(first.properties.get(), second.properties.get());

    struct Case {
        const char* name;
        std::function<void(UIProperties&)> set;
        const char* member; // what the next request then carries
    };
    // The rows run in turn on the same properties and build on each other: the timeout of 30 set
    // by the first is what the language and gui.ini rows look for. A refused set returns -6 and
    // leaves "zoom_max" at 400, yet it drops the written members like an accepted one.
    const Case cases[] = {
        {"integer", [](UIProperties& q) { EXPECT_EQ(q.setInt(0, 30), 0); }, R"("timeout":30)"},
        {"string", [](UIProperties& q) { EXPECT_EQ(q.setString(2000, ";"), 0); },
         R"("decimal_separator":";")"},
        {"refused value", [](UIProperties& q) { EXPECT_EQ(q.setInt(18, 5), -6); }, R"("zoom_max":400)"},
        {"language", [](UIProperties& q) { q.setLanguage("zz"); }, R"("timeout":30)"},
        {"gui.ini", [](UIProperties& q) { q.readIni(); }, R"("timeout":30)"},
    };
    for (const Case& c : cases) {
        // Keeps a reference to the old members, not just their address; once freed, that address
        // could be given to the new ones and the comparison below would fail by chance.
        const auto before = formRequest("", "x", 1, p, "/", {}).properties;
        c.set(p);
        const Request after = formRequest("", "x", 1, p, "/", {});
        EXPECT_NE(after.properties.get(), before.get()) << c.name;
        EXPECT_NE(after.dump().find(c.member), std::string::npos) << c.name << ": " << after.dump();
    }

    // a copy starts without them: it may be changed before its first request
    UIProperties copy = p;
    // Assigned straight to the field, with no setter to drop anything. The new path can reach the
    // request only if the copy did not take over the members already written for the original.
    copy.region_path = "9/1";
    const Request copied = formRequest("", "x", 1, copy, "/", {});
    EXPECT_NE(copied.properties.get(), formRequest("", "x", 1, p, "/", {}).properties.get());
    EXPECT_NE(copied.dump().find(R"("region_path":"9/1")"), std::string::npos) << copied.dump();
}

// A reply counts as a number either bare or in its "result" member. Fractions are cut towards
// zero, so 2.9 gives 2 and -2.9 gives -2, and 1e300 is held at the largest int. A result of
// another type, a missing one, an array, or text that does not parse gives -15.
TEST(RequestBuilders, TheResultOfAReply)
{
    struct Case {
        const char* reply;
        int result;
    };
    const Case cases[] = {
        {"5", 5},
        {"-14", -14},
        {"2.9", 2},
        {R"({"result":5})", 5},
        {R"({"result":2.9})", 2},
        {R"({"result":-2.9})", -2},
        {R"({"result":-200,"url":"next.html"})", -200},
        {R"({"result":1e300})", 2147483647},
        {R"({"result":"5"})", -15},
        {R"({"result":true})", -15},
        {R"({"result":null})", -15},
        {R"({"value":{"a":"1"}})", -15},
        {"[5]", -15},
        {"\"5\"", -15},
        {"true", -15},
        {"not json", -15},
        {"", -15},
    };
    for (const Case& c : cases) {
        qoripc::JSObject reply;
        // The outcome of the parse is not looked at: for "not json" and the empty text, the object
        // left behind must itself lead to -15.
        reply.parse(c.reply);
        EXPECT_EQ(replyResult(reply), c.result) << c.reply;
    }
}

// What a log line may show of a request or reply: never the entries of "value".
TEST(LogRedaction, ValuesShowOnlyTheirLength)
{
    // A std::string, not a C string, because one row has a zero byte in the middle and its tail
    // must reach the function.
    struct Case {
        std::string text;
        std::string logged;
    };
    // A string entry is measured without its quotes, so "10,00" is 5 bytes; other entries by their
    // JSON text, so 17 is 2 bytes and the nested card object is 14. Text that is not one JSON
    // value from end to end is replaced as a whole: the row with the zero byte counts 12 + 1 + 24
    // = 37 bytes, which shows that the length does not stop at that byte.
    const Case cases[] = {
        {R"({"action":"form","reg_id":1,"value":{"pin":"1234","amount":"10,00"}})",
         R"({"action":"form","reg_id":1,"value":{"amount":"<5 bytes>","pin":"<4 bytes>"}})"},
        {R"({"result":-303,"value":{"n":17,"card":{"pan":"4111"}}})",
         R"({"result":-303,"value":{"card":"<14 bytes>","n":"<2 bytes>"}})"},
        {R"({"result":0,"value":"1234"})", R"({"result":0,"value":"<4 bytes>"})"},
        {R"({"result":0})", R"({"result":0})"},
        {"5", "5"},
        {"-14", "-14"},
        {R"( {"value":{}} )", R"({"value":{}})"},
        {"return 1234", "<11 bytes, not JSON>"},
        {R"({"value":{"pin":"1234"}} trailing 1234)", "<38 bytes, not JSON>"},
        {std::string(R"({"result":0})") + '\0' + R"({"value":{"pin":"1234"}})", "<37 bytes, not JSON>"},
        {"", "<0 bytes, not JSON>"},
    };
    for (const Case& c : cases) {
        const std::string logged = redactForLog(c.text);
        EXPECT_EQ(logged, c.logged) << c.text;
        // Checked apart from the expected text, so that a wrong expectation in the table cannot
        // let the PIN through.
        EXPECT_EQ(logged.find("1234"), std::string::npos) << c.text;
    }
}

} // namespace
