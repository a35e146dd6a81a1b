/*
 * Scripts go through runScript, and each test compares parts of the returned outcome: success,
 * printed text, exit text, error text and the properties read back from ARGV. The fixture points
 * the log callback at one shared vector, so tests can also check what was logged; a test that
 * makes several runs has to empty it between them. The last two suites skip runScript and work on
 * Duktape heaps of their own, one to check how thrown codes become error objects, the other to
 * check the fatal error handler.
 */
#include "js_run.h"
#include "script/js_runtime.h"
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

// Lives at file scope because the callback is a plain function; SetUp empties it once per test, so
// tables with several runs clear it again for each row.
std::vector<std::string> logged;
void recordLog(void*, const char* text)
{
    logged.push_back(text);
}

class JsProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        logged.clear();
        js::setLogCallback(recordLog, nullptr);
    }
    // Removing the sink keeps runs in suites without this fixture from adding to the vector.
    void TearDown() override { js::setLogCallback(nullptr, nullptr); }
};

TEST_F(JsProc, ProgramsAndTheirResults)
{
    struct Case {
        const char* code;
        bool ok;
        const char* out;
        const char* exitText;
        const char* err; // exact text, or a prefix ending in "*"
    };
    const Case cases[] = {
        {"", true, "", "", ""},
        {"var x = 1;", true, "", "", ""},
        {"print('a', 1, null, undefined, true)", true, "a1nullundefinedtrue", "", ""},
        {"print('x<?js y?>'); print('<?js', '<?js')", true, "x&lt;?js y?>&lt;?js&lt;?js", "", ""},
        {"print('caf\\u00e9')", true, "caf\xc3\xa9", "", ""},
        {"print('a\\u0000b')", true, "a", "", ""},
        {"exit()", true, "", "", ""},
        {"exit(null)", true, "", "", ""},
        {"exit('done')", true, "", "done", ""},
        {"exit(0)", true, "", "0", ""},
        {"print('a'); exit('b'); print('c')", true, "a", "b", ""},
        {"try { exit('c') } catch (e) { print(e.message) }", true, "exit", "c", ""},
        {"syntax error (", false, "", "", "JavaScript compile failed: SyntaxError*"},
        {"print('kept'); throw new TypeError('bad')", false, "kept", "",
         "JavaScript execution failed: TypeError: bad"},
        {"throw 'text'", false, "", "", "JavaScript execution failed: text"},
        {"missing()", false, "", "", "JavaScript execution failed: ReferenceError*"},
        {"eval('1')", false, "", "", "JavaScript execution failed: Error: eval() is not allowed"},
        {"try { eval('print(1)') } catch (e) { print(e.message) }", true, "eval() is not allowed", "", ""},
        {"print(typeof lang, typeof fs, typeof printer, typeof Duktape.modSearch)", true,
         "undefinedundefinedundefinedundefined", "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        logged.clear();
        Outcome r = runScript(c.code);
        EXPECT_EQ(r.ok, c.ok) << "case " << i << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << "case " << i;
        EXPECT_EQ(r.exitText, c.exitText) << "case " << i;
        std::string want = c.err;
        // Engine errors are compared by prefix because the rest of the wording belongs to Duktape.
        // After the star is removed, only the first want.size() characters of the error are
        // compared; a shorter error text still fails.
        if (!want.empty() && want.back() == '*') {
            want.pop_back();
            EXPECT_EQ(r.err.compare(0, want.size(), want), 0) << "case " << i << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, want) << "case " << i;
        }
        // Every error text reaches the log sink, and nothing else does.
        if (r.err.empty())
            EXPECT_TRUE(logged.empty()) << "case " << i;
        else
            EXPECT_EQ(logged, std::vector<std::string>{r.err}) << "case " << i;
    }
}

TEST_F(JsProc, ConsoleLogHandsEachArgumentToTheSink)
{
    Outcome r = runScript("console.log('one', 2, {})");
    EXPECT_TRUE(r.ok);
    // Three arguments give three separate entries, each converted to a string, rather than one
    // joined line.
    EXPECT_EQ(logged, (std::vector<std::string>{"one", "2", "[object Object]"}));
    js::setLogCallback(nullptr, nullptr);
    // Without a sink, console.log must still succeed instead of failing the script.
    EXPECT_TRUE(runScript("console.log('nobody listens')").ok);
}

TEST_F(JsProc, AlertWritesToStandardErrorAsTheFormerBuiltIn)
{
    testing::internal::CaptureStderr();
    Outcome r = runScript("alert('a', 1, null)");
    // Fetching the text also ends the capture, so it comes before the expectations, whose own
    // messages may then reach the real stream.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(err, "a 1 null\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(JsProc, ArgvRoundTrip)
{
    const char kFace[] = "\xf0\x9f\x98\x80"; // U+1F600, a surrogate pair inside the engine
    // Covers a new number, a changed value, a deleted key and an attempt to overwrite hb_appId.
    // The face is one character of four UTF-8 bytes but two UTF-16 units, so doubling it gives a
    // script length of 4 and must come back as eight bytes.
    Outcome r = runScript("ARGV.added = 42; ARGV.a = ARGV.a + '!'; ARGV.face = ARGV.face + ARGV.face;"
                          "ARGV.hb_appId = 'other'; delete ARGV.gone; print(ARGV.face.length)",
                          {{"a", "1"}, {"gone", "x"}, {"face", kFace}, {"hb_appId", "app"}});
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "4");
    // The number returns as the string "42", "gone" is absent, and hb_appId still has the value it
    // had before the run.
    Props want{{"a", "1!"}, {"added", "42"}, {"face", std::string(kFace) + kFace}, {"hb_appId", "app"}};
    EXPECT_EQ(r.props, want);

    // Deleting hb_appId has no effect either: it is back in the properties after the run.
    Outcome removed = runScript("delete ARGV.hb_appId; ARGV.x = 'y'", {{"hb_appId", "app"}});
    EXPECT_TRUE(removed.ok);
    EXPECT_EQ(removed.props, (Props{{"hb_appId", "app"}, {"x", "y"}}));
}

TEST_F(JsProc, LosingArgvFailsWithOutOfMemory)
{
    struct Case {
        const char* code;
        Props props;
        Props want;
    };
    // When ARGV is no longer an object, the ordinary properties are dropped and only hb_appId
    // survives. The last row starts without one, so its result is empty.
    const Case cases[] = {
        {"delete ARGV", {{"hb_appId", "app"}, {"a", "b"}}, {{"hb_appId", "app"}}},
        {"ARGV = undefined", {{"hb_appId", "app"}, {"a", "b"}}, {{"hb_appId", "app"}}},
        {"ARGV = null", {{"a", "b"}}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        logged.clear();
        Outcome r = runScript(cases[i].code, cases[i].props);
        EXPECT_FALSE(r.ok) << "case " << i;
        EXPECT_EQ(r.err, "out of memory") << "case " << i;
        EXPECT_EQ(r.props, cases[i].want) << "case " << i;
        EXPECT_EQ(logged, std::vector<std::string>{"out of memory"}) << "case " << i;
    }
}

bool appMode(void* user)
{
    return *static_cast<bool*>(user);
}

TEST_F(JsProc, ApplicationModeForbidsPrint)
{
    // The context holds a pointer to this flag, so it must outlive the runs below, and changing it
    // later changes the mode without building a new context.
    bool inAppMode = true;
    qorhtml::ExtContext ext{};
    ext.version = qorhtml::kExtContextVersion;
    ext.user = &inAppMode;
    ext.isAppMode = appMode;

    // The error details travel through ARGV because print, the usual way out, is the very call
    // being refused.
    Outcome caught =
        runScript("try { print('x') } catch (e) { ARGV.msg = e.message; ARGV.name = e.name }", {}, &ext);
    EXPECT_TRUE(caught.ok);
    EXPECT_EQ(caught.out, "");
    EXPECT_EQ(caught.props, (Props{{"msg", "print() is not allowed"}, {"name", "Error"}}));

    Outcome uncaught = runScript("print('x')", {}, &ext);
    EXPECT_FALSE(uncaught.ok);
    EXPECT_EQ(uncaught.err, "JavaScript execution failed: Error: print() is not allowed");

    Outcome blocked = runScript("try { eval('1') } catch (e) { ARGV.msg = e.message }", {}, &ext);
    EXPECT_EQ(blocked.props["msg"], "eval() is not allowed");

    inAppMode = false;
    Outcome loose = runScript("print('shown')", {}, &ext);
    EXPECT_TRUE(loose.ok);
    EXPECT_EQ(loose.out, "shown");
}

// A native that throws through throw_error with the code and message of its arguments.
duk_ret_t throwCode(duk_context* ctx)
{
    // Control does not come back from throw_error, which is why no return statement follows. The
    // code is passed twice: first to choose the constructor, then as an argument of the format.
    js::throw_error(ctx, duk_get_int(ctx, 0), "code %d: %s\n", duk_get_int(ctx, 0),
                    duk_safe_to_string(ctx, 1));
}

TEST(JsErrors, HostCodesChooseTheConstructorsOfTheirNumbers)
{
    struct Case {
        int code;
        const char* name;
    };
    // Codes 101 to 106 select the six specific constructors. 100 and 107 sit just outside that
    // range and, like the other codes, give a plain Error.
    const Case cases[] = {{101, "EvalError"},   {102, "RangeError"}, {103, "ReferenceError"},
                          {104, "SyntaxError"}, {105, "TypeError"},  {106, "URIError"},
                          {1, "Error"},         {8, "Error"},        {100, "Error"},
                          {107, "Error"},       {1000, "Error"}};
    duk_context* ctx = duk_create_heap_default();
    ASSERT_NE(ctx, nullptr);
    // With a fixed count of 2, Duktape pads or trims the arguments, so stack indices 0 and 1 exist
    // in every call.
    duk_push_c_function(ctx, throwCode, 2);
    duk_put_global_string(ctx, "throwCode");
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string code = "try { throwCode(" + std::to_string(cases[i].code) +
                           ", 'x') } catch (e) { e.name + '|' + e.error + '|' + e.message + '|' + "
                           "(e instanceof Error) }";
        // The script's value is that of the last expression in the catch block, left on top of the
        // stack. For code 101 it reads "EvalError|101|code 101: x\n|true".
        ASSERT_EQ(duk_peval_string(ctx, code.c_str()), 0) << "case " << i;
        std::string want = std::string(cases[i].name) + "|" + std::to_string(cases[i].code) + "|code " +
                           std::to_string(cases[i].code) + ": x\n|true";
        EXPECT_EQ(duk_get_string(ctx, -1), want) << "case " << i;
        // Each evaluation leaves one value behind; popping it keeps the stack level across the
        // rows.
        duk_pop(ctx);
    }
    duk_destroy_heap(ctx);
}

// EXPECT_DEATH runs the block in a child process, so the test itself survives the stop, and the
// message is matched against the child's standard error. The heap gets the same js:: allocators
// and handler that are under test, with the record as their user data.
TEST(JsFatal, AFatalEngineErrorLogsAndStops)
{
    // Anything after a fatal error would run on an engine in an undefined state.
    EXPECT_DEATH(
        {
            js::RunRecord record;
            record.heapLimit = js::kHeapLimitBytes;
            record.limitMs = js::kCpuLimitMs;
            duk_context* ctx =
                duk_create_heap(js::heapAlloc, js::heapRealloc, js::heapFree, &record, js::heapFatal);
            duk_fatal(ctx, "boom");
        },
        "JavaScript fatal error: boom");
}

} // namespace
