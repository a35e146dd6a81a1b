#include "js_run.h"
#include "script/js_runtime.h"
#include "script/jsproc.h"
#include "template/ext_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace {

using Props = qortest::JsProps;
using Outcome = qortest::JsOutcome;
using qortest::runScript;

// Lowered limits for the duration of one test.
class JsLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        js::setCpuLimitMs(kTestCpuMs);
        js::setHeapLimit(kTestHeap);
    }
    void TearDown() override
    {
        js::setCpuLimitMs(0);
        js::setHeapLimit(0);
    }
    static constexpr uint32_t kTestCpuMs = 150;
    static constexpr size_t kTestHeap = size_t(16) << 20;
    static constexpr size_t kRunawayHeap = size_t(2) << 20;
    static constexpr uint32_t kRunawayCpuMs = 60000;
};

TEST_F(JsLimits, EndlessProgramsStopAtTheCpuLimit)
{
    const char* const cases[] = {
        "while (true) {}",
        "for (;;) { try { while (true) {} } catch (e) {} }",
        "for (;;) { try { for (;;) {} } catch (e) { continue; } finally { continue; } }",
        "function f() { try { for (;;) {} } catch (e) { return f(); } } f()",
        "var s = 0; for (;;) { try { s++; } catch (e) { s--; } }",
        "[1, 2, 3].forEach(function again() { for (;;) { try { [0].map(again) } catch (e) {} } })",
        // Built-ins walking a huge sparse array run without bytecode in between.
        "Array(4294967295).join('')",
        "Array(2147483647).indexOf(1)",
        "Array(4294967295).forEach(function () {})",
        "for (;;) { try { Array(2147483647).lastIndexOf(1) } catch (e) {} }",
        // Regular expressions run in their own executor: a backtracking match, caught or not, and a
        // quadratic search over a long string.
        "/^(a+)+$/.test(Array(40).join('a') + 'b')",
        "for (;;) { try { /^(a+)+$/.test(Array(40).join('a') + 'b') } catch (e) {} }",
        "/a*b/.test(Array(200001).join('a'))",
        "for (;;) { try { Array(200001).join('a').replace(/a*b/g, '') } catch (e) {} }",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Outcome r = runScript(std::string("ARGV.kept = 'yes'; ") + cases[i], {{"hb_appId", "app"}});
        EXPECT_FALSE(r.ok) << "case " << i;
        EXPECT_EQ(r.err, "JavaScript execution failed: RangeError: execution timeout") << "case " << i;
        // After the limit the properties still come back.
        EXPECT_EQ(r.props["kept"], "yes") << "case " << i;
        EXPECT_EQ(r.props["hb_appId"], "app") << "case " << i;
    }
}

TEST_F(JsLimits, OrdinaryRegularExpressionsRunToTheirEnd)
{
    // The expressions poll the clock as the endless ones do; the allowance is wide because under an
    // emulator on a busy machine this ordinary work alone can take longer than the fixture's limit.
    js::setCpuLimitMs(3000);
    Outcome r = runScript(
        "var s = Array(2001).join('ab'); print(/^(ab)+$/.test(s), ' ', "
        "s.replace(/b/g, 'c').length, ' ', /a*b/.test('aaab'), ' ', 'x1y22'.match(/\\d+/g).join())");
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "true 4000 true 1,22");
}

TEST_F(JsLimits, RunsAfterATimeOutStartWithAFreshAllowance)
{
    EXPECT_FALSE(runScript("while (true) {}").ok);
    Outcome next = runScript("var n = 0; for (var i = 0; i < 1000; i++) n += i; print(n)");
    EXPECT_TRUE(next.ok) << next.err;
    EXPECT_EQ(next.out, "499500");
}

TEST(JsClock, TheCheckComparesIn32BitArithmetic)
{
    struct Case {
        int64_t startOffset; // start stamp relative to the clock now
        uint32_t limit;
        bool expired;
    };
    const Case cases[] = {
        {0, 10000, false},
        {-5000, 10000, false},
        {-20000, 10000, true},
        {100000, 10000, true},         // a stamp "after" now wraps to a huge difference
        {-4294967296LL, 10000, false}, // a whole wrap earlier reads the same as now
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        js::RunRecord record;
        record.limitMs = cases[i].limit;
        record.startMs = uint32_t(int64_t(js::thread_cpu_ms()) + cases[i].startOffset);
        EXPECT_EQ(js::exec_timeout(&record), cases[i].expired) << "case " << i;
    }
}

TEST(JsClock, SleepingDoesNotCountButWorkDoes)
{
    js::RunRecord record;
    record.limitMs = 50;
    record.startMs = uint32_t(js::thread_cpu_ms());
    // Half a second asleep spends no CPU time of this thread.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(js::exec_timeout(&record));
    EXPECT_LT(js::thread_cpu_ms() - record.startMs, 50u);
    // Working spends it: the check trips well before the wall-clock deadline.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    volatile uint64_t sink = 0;
    while (!js::exec_timeout(&record) && std::chrono::steady_clock::now() < deadline)
        for (int i = 0; i < 100000; ++i)
            sink = sink + uint64_t(i);
    EXPECT_TRUE(js::exec_timeout(&record));
}

// A text hook that sleeps, standing for any wait of a script (a reply, a device).
std::string sleepingText(void*, const std::string&, const std::string& fallback)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return fallback;
}

TEST_F(JsLimits, TimeAScriptSpendsWaitingDoesNotCount)
{
    qorhtml::ExtContext ext{};
    ext.version = qorhtml::kExtContextVersion;
    ext.setLanguage = [](void*, const std::string&) { return 0; };
    ext.getLanguage = [](void*) { return std::string(); };
    ext.getText = sleepingText;
    // Four waits of 200 ms are far beyond the 150 ms allowance, in wall-clock time only.
    Props props;
    std::string out, err, exitText;
    bool ok = js::processScript(nullptr, "for (var i = 0; i < 4; i++) print(lang.getText('k', i));", props,
                                out, err, exitText, &ext);
    EXPECT_TRUE(ok) << err;
    EXPECT_EQ(out, "0123");
    // The same run working instead of waiting is stopped.
    ok = js::processScript(nullptr, "lang.getText('k', 'x'); for (;;) {}", props, out, err, exitText, &ext);
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "JavaScript execution failed: RangeError: execution timeout");
}

TEST_F(JsLimits, RunawayAllocationIsAScriptError)
{
    const char* const cases[] = {
        "var s = 'x'; for (;;) s += s;",
        "var a = []; for (var i = 0; ; i++) a.push('item' + i);",
        "var a = []; for (;;) a.push(new ArrayBuffer(1 << 20));",
        "'x'.repeat(1 << 28)",
        "var o = {}; for (var i = 0; ; i++) o['k' + i] = [i, i, i];",
    };
    // The heap limit, not the time limit, has to end these: a small heap that the slowest of them
    // (many small items) fills in a second or two even as an emulated debug build, and a CPU
    // allowance far beyond that on a busy machine.
    js::setHeapLimit(kRunawayHeap);
    js::setCpuLimitMs(kRunawayCpuMs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Outcome r = runScript(cases[i]);
        EXPECT_FALSE(r.ok) << "case " << i;
        EXPECT_EQ(r.err, "JavaScript execution failed: Error: alloc failed") << "case " << i;
    }
    // The process is intact and the next run has its whole heap again.
    Outcome next = runScript("var a = []; for (var i = 0; i < 10000; i++) a.push('x' + i); print(a.length)");
    EXPECT_TRUE(next.ok) << next.err;
    EXPECT_EQ(next.out, "10000");
}

TEST_F(JsLimits, PrintedOutputIsBounded)
{
    Outcome r = runScript("var s = 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx';"
                          "for (var i = 0; i < 14; i++) s += s; for (;;) print(s);");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err.rfind("JavaScript execution failed: RangeError: print() output exceeds", 0), 0u) << r.err;
    EXPECT_LE(r.out.size(), size_t(4) << 20);
}

TEST(JsHeap, AllocatorKeepsItsAccount)
{
    js::RunRecord record;
    record.heapLimit = 1000;
    void* a = js::heapAlloc(&record, 600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(record.heapUsed, 600u);
    EXPECT_EQ(js::heapAlloc(&record, 500), nullptr);
    EXPECT_EQ(record.heapUsed, 600u);
    void* b = js::heapRealloc(&record, a, 900);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(record.heapUsed, 900u);
    EXPECT_EQ(js::heapRealloc(&record, b, 1001), nullptr); // the old block stays valid
    EXPECT_EQ(record.heapUsed, 900u);
    b = js::heapRealloc(&record, b, 100);
    EXPECT_EQ(record.heapUsed, 100u);
    EXPECT_EQ(js::heapAlloc(&record, SIZE_MAX), nullptr);
    js::heapFree(&record, b);
    js::heapFree(&record, nullptr);
    EXPECT_EQ(record.heapUsed, 0u);
}

} // namespace
