/*
 * Runs short scripts and checks what they print, what they hand to exit and what they pass on to
 * the host. Notifications and log records go to callbacks installed by the fixture, which write
 * lines into the shared list seen. Language and printer calls go through a table of hooks given to
 * the single run, which write into a Recorder. The list must be emptied before each run, and a
 * Recorder must outlive the table that points to it.
 */
#include "js_run.h"
#include "script/jsproc.h"
#include "template/ext_context.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Props = qortest::JsProps;
using Outcome = qortest::JsOutcome;
using qortest::runScript;

// What the sinks and hooks received, one line each.
std::vector<std::string> seen;

int notifySink(void*, const char* to, const char* notification, const char* parameter, unsigned flags,
               const char* appId)
{
    seen.push_back(std::string("notify ") + to + " " + notification + " " + parameter + " " +
                   std::to_string(flags) + " " + appId);
    // Differs from the -12 of a refused call, so a printed 7 proves that the sink's own result
    // reached the script.
    return 7;
}

void logAtSink(void*, const std::string* appId, int level, const std::vector<std::string>* texts)
{
    std::string line = "log " + (appId ? *appId : std::string("-")) + " " + std::to_string(level);
    for (const std::string& t : *texts)
        line += " [" + t + "]";
    seen.push_back(line);
}

class JsApi : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        js::setNotifyCallback(notifySink, nullptr);
        js::setLogAtCallback(logAtSink, nullptr);
    }
    void TearDown() override
    {
        // The callbacks are taken out again so that scripts run by other tests do not write into
        // this list.
        js::setNotifyCallback(nullptr, nullptr);
        js::setLogAtCallback(nullptr, nullptr);
    }
};

TEST_F(JsApi, NotificationsAndLogRecords)
{
    struct Case {
        const char* code;
        const char* out;
        std::vector<std::string> seen;
    };
    // A result of -12 with nothing seen means the sink was never called, as for an undefined
    // parameter or a null receiver. Flags left out arrive as 0. Levels 9 and -1 leave no record,
    // and the texts end at the first undefined, which drops 'more'. Objects are logged as JSON and
    // errors by their message. Once its own message is deleted, an error inherits the empty one of
    // its prototype, hence []; a message set to undefined is logged as that word.
    const Case cases[] = {
        {"print(notify('to', 'N', {a: 1}, 3))", "7", {"notify to N {\"a\":1} 3 app"}},
        {"print(notify('to', 'N', {}))", "7", {"notify to N {} 0 app"}},
        {"print(notify('to', 'N', undefined, 1))", "-12", {}},
        {"print(notify(null, 'N', {}, 1))", "-12", {}},
        {"print(JSON.stringify(notifyAndWait('to', 'N', {}, 0, 'x')))", "{\"result\":-12}", {}},
        {"log.logAt(6, 'text', undefined, 'more')", "", {"log app 6 [text]"}},
        {"log.logAt(9, 'text')", "", {}},
        {"log.logAt(-1, 'text')", "", {}},
        {"log.logAt(3, 'a', 'b', 'c')", "", {"log app 3 [a] [b] [c]"}},
        {"log.info({k: [1, 2]}, 'd')", "", {"log app 6 [{\"k\":[1,2]}] [d]"}},
        {"log.debug('x')", "", {"log app 7 [x]"}},
        {"log.error(new TypeError('broken'), 'name', 'msg')", "", {"log app 3 [broken] [name] [msg]"}},
        {"var e = new Error('m'); delete e.message; log.error(e, 'n')", "", {"log app 3 [] [n]"}},
        {"var e = new Error('m'); e.message = undefined; log.error(e, 'n')",
         "",
         {"log app 3 [undefined] [n]"}},
        {"log.info('caf\\u00e9')", "", {"log app 6 [caf\xc3\xa9]"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        seen.clear();
        // The hb_appId property is where the "app" in the expected lines comes from.
        Outcome r = runScript(cases[i].code, {{"hb_appId", "app"}});
        EXPECT_TRUE(r.ok) << "case " << i << ": " << r.err;
        EXPECT_EQ(r.out, cases[i].out) << "case " << i;
        EXPECT_EQ(seen, cases[i].seen) << "case " << i;
    }
    js::setNotifyCallback(nullptr, nullptr);
    js::setLogAtCallback(nullptr, nullptr);
    seen.clear();
    // Without sinks notify must give -12, and a log call must leave no trace.
    Outcome none = runScript("print(notify('to', 'N', {}, 0)); log.info('x')");
    EXPECT_EQ(none.out, "-12");
    EXPECT_TRUE(seen.empty());
}

TEST_F(JsApi, ExitValues)
{
    struct Case {
        const char* code;
        const char* exitText;
    };
    // The value is turned into text as a script would do it, except that undefined gives an empty
    // text. The surrogate pair is one character and must come out as a single UTF-8 sequence of
    // four bytes, not as two halves.
    const Case cases[] = {{"exit()", ""},
                          {"exit(undefined)", ""},
                          {"exit(0)", "0"},
                          {"exit(12.5)", "12.5"},
                          {"exit('ok')", "ok"},
                          {"exit({})", "[object Object]"},
                          {"exit('\\ud83d\\ude00')", "\xf0\x9f\x98\x80"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Outcome r = runScript(cases[i].code);
        EXPECT_TRUE(r.ok) << "case " << i;
        EXPECT_EQ(r.exitText, cases[i].exitText) << "case " << i;
    }
}

// A hook table that records every call and answers from fixed values.
struct Recorder {
    std::vector<std::string> calls;
    std::string language = "de";
};

Recorder* rec(void* user)
{
    // Valid only because the table's user field holds the address of a Recorder.
    return static_cast<Recorder*>(user);
}

std::string joinProps(const std::map<std::string, std::string>& values)
{
    std::string text;
    // The map is sorted by key, so the text does not depend on the order in which the script named
    // the properties.
    for (const auto& [k, v] : values)
        text += k + "=" + v + ";";
    return text;
}

qorhtml::ExtContext recordingTable(int version, Recorder& recorder, bool printing)
{
    // The empty braces leave every hook unset that is not assigned below, so without printing the
    // table offers no printer hooks.
    qorhtml::ExtContext ext{};
    ext.version = version;
    ext.user = &recorder;
    // The hooks capture nothing and reach their state through the user pointer alone.
    ext.setLanguage = [](void* u, const std::string& code) {
        rec(u)->calls.push_back("setLanguage " + code);
        return code == "xx" ? -1 : 0;
    };
    ext.getLanguage = [](void* u) {
        rec(u)->calls.push_back("getLanguage");
        return rec(u)->language;
    };
    ext.getText = [](void* u, const std::string& key, const std::string& fallback) {
        rec(u)->calls.push_back("getText " + key + " " + fallback);
        return key == "hello" ? std::string("Gr\xc3\xbc\xc3\x9f Gott") : fallback;
    };
    if (printing) {
        ext.printHTML = [](void* u, const std::string& html, const std::map<std::string, std::string>& v,
                           bool l) {
            rec(u)->calls.push_back("printHTML " + html + " " + joinProps(v) +
                                    (l ? " landscape" : " portrait"));
            return 0;
        };
        ext.printURL = [](void* u, const std::string& url, const std::map<std::string, std::string>& v,
                          bool l) {
            rec(u)->calls.push_back("printURL " + url + " " + joinProps(v) +
                                    (l ? " landscape" : " portrait"));
            return -23;
        };
        ext.getPrinterProperty = [](void* u, const char* name, int* value) {
            rec(u)->calls.push_back(std::string("getPrinterProperty ") + name);
            // For another name the value stays untouched and an error is returned, which the
            // script sees as null.
            if (std::string(name) != "PIXEL_WIDTH")
                return -21;
            *value = 384;
            return 0;
        };
        ext.getHTML = [](void* u, const std::string& html, const std::map<std::string, std::string>& v,
                         std::string& out) {
            rec(u)->calls.push_back("getHTML " + html + " " + joinProps(v));
            out = "<html>" + html + "\xc3\xa9</html>";
            return 0;
        };
        ext.getHTMLURL = [](void* u, const std::string& url, const std::map<std::string, std::string>&,
                            std::string& out) {
            rec(u)->calls.push_back("getHTMLURL " + url);
            // The page is filled in although the call fails, to show that the script is given both
            // the result -5 and the html.
            out = "page";
            return -5;
        };
    }
    return ext;
}

TEST_F(JsApi, LanguageHooks)
{
    Recorder recorder;
    qorhtml::ExtContext ext = recordingTable(4, recorder, false);
    Outcome r = runScript(
        "print(lang.getText('hello', 'x'), '|', lang.getText('missing'), '|', lang.getLanguage(), '|',"
        "lang.setLanguage('fr'), lang.setLanguage('xx'), '|', lang.getText('k\\u00e9', 'd'))",
        {}, &ext);
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "Gr\xc3\xbc\xc3\x9f Gott|undefined|de|0-1|d");
    // A fallback left out reaches the hook as the text "undefined". The hook returns it for an
    // unknown key, so the script prints that word too.
    std::vector<std::string> want{"getText hello x", "getText missing undefined",
                                  "getLanguage",     "setLanguage fr",
                                  "setLanguage xx",  "getText k\xc3\xa9 d"};
    EXPECT_EQ(recorder.calls, want);
    // The table's version is 4, yet printer must be missing because its hooks are unset. print
    // puts nothing between its arguments, so the three type names run together.
    Outcome globals = runScript("print(typeof lang, typeof printer, typeof fs)", {}, &ext);
    EXPECT_EQ(globals.out, "objectundefinedundefined");
}

TEST_F(JsApi, PrinterHooksByTableVersion)
{
    struct Case {
        int version;
        const char* out;
        std::vector<std::string> calls;
    };
    // The number 1 arrives as the text "1" in the properties and as landscape in the last
    // argument, while null properties arrive as an empty map.
    const char* code =
        "print(printer.printHTML('<b>x</b>', {a: 1, b: 'c'}, 1), '|',"
        "printer.printURL('r.html', null, 0), '|', printer.getProperty('PIXEL_WIDTH'), '|',"
        "printer.getProperty('OTHER'), '|', JSON.stringify(printer.getHTML('h', {k: 'v'})), '|',"
        "JSON.stringify(printer.getHTMLURL('u', {})))";
    // Both tables have the getHTML and getHTMLURL hooks set. Under version 1 they must not be
    // called even so: the script gets -20 and the recorder sees four calls instead of six.
    const Case cases[] = {
        {1,
         "0|-23|384|null|{\"result\":-20}|{\"result\":-20}",
         {"printHTML <b>x</b> a=1;b=c; landscape", "printURL r.html  portrait",
          "getPrinterProperty PIXEL_WIDTH", "getPrinterProperty OTHER"}},
        {2,
         "0|-23|384|null|{\"result\":0,\"html\":\"<html>h\xc3\xa9</"
         "html>\"}|{\"result\":-5,\"html\":\"page\"}",
         {"printHTML <b>x</b> a=1;b=c; landscape", "printURL r.html  portrait",
          "getPrinterProperty PIXEL_WIDTH", "getPrinterProperty OTHER", "getHTML h k=v;", "getHTMLURL u"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Recorder recorder;
        qorhtml::ExtContext ext = recordingTable(cases[i].version, recorder, true);
        Outcome r = runScript(code, {}, &ext);
        EXPECT_TRUE(r.ok) << "case " << i << ": " << r.err;
        EXPECT_EQ(r.out, cases[i].out) << "case " << i;
        EXPECT_EQ(recorder.calls, cases[i].calls) << "case " << i;
    }
}

} // namespace
