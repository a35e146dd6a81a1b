/*
 * Exercises the process-wide table of script handlers by registering, replacing and removing
 * names, and by looking at what a substitution then makes of a text. The tests share that one
 * table, so those that add names take them out again, and the built-ins return by themselves once
 * the table has been emptied. The last tests bring in threads: a gate holds a substitution open
 * while another thread registers, and several threads expand while handlers come and go.
 */
#include "common/catalog.h"
#include "template/html_substitute.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Values = std::map<std::string, std::string>;

// Must name every built-in. If one were left out, resetRegistry would not empty the registry, and
// the built-ins it did remove would not come back.
const char* const kBuiltins[] = {"var",  "varhtml", "text",    "textvar", "barcodevar", "ifexist", "ifnexist",
                                 "iflt", "ifle",    "ifeq",    "ifge",    "ifgt",       "ifneq",   "ifz",
                                 "ifn",  "ifin",    "ifnotin", "foreach", "include"};

// Takes the text by value because the substitution works in place. The result and the error texts
// are dropped, so callers judge by the returned text alone. With callerData a plain string stands
// where the catalog normally goes, which suits only instructions whose handler reads it as a
// string.
std::string expand(std::string text, Values values = {}, void* callerData = nullptr)
{
    static qorhtml::Catalog none;
    std::string errors, exitText;
    qorhtml::htmlSubstitute(text, values, callerData ? callerData : &none, errors, exitText, nullptr);
    return text;
}

// Shows in the output which datum and which argument arrived: "<?probe a?>" registered with kOne
// gives "one:a". The datum has to be a zero-terminated string.
bool tagged(void* data, const std::string& args, Values&, std::string& out, std::string&, std::string&,
            const qorhtml::ExtContext*)
{
    out = std::string(static_cast<const char*>(data)) + ":" + args;
    return true;
}

// Writable arrays, because a handler takes its datum as void* and a string literal does not
// convert to that.
char kOne[] = "one";
char kTwo[] = "two";

// Removes the given names and every built-in: the next use fills the built-ins in again.
void resetRegistry(const std::vector<std::string>& extra)
{
    // A null handler removes the name. A name that is also a built-in, such as "text", is removed
    // twice, and the second removal does nothing.
    for (const std::string& name : extra)
        qorhtml::register_script_handler(name.c_str(), nullptr, nullptr);
    for (const char* name : kBuiltins)
        qorhtml::register_script_handler(name, nullptr, nullptr);
}

TEST(HandlerRegistryTest, RegisterReplaceRemove)
{
    // An instruction with an unknown name stays in the text as written, which is how these tests
    // recognise a missing handler.
    EXPECT_EQ(expand("<?probe a?>"), "<?probe a?>");
    qorhtml::register_script_handler("probe", tagged, kOne);
    EXPECT_EQ(expand("<?probe a?>"), "one:a");
    qorhtml::register_script_handler("probe", tagged, kTwo);
    EXPECT_EQ(expand("<?probe a?>"), "two:a");
    qorhtml::register_script_handler("probe", nullptr, nullptr);
    EXPECT_EQ(expand("<?probe a?>"), "<?probe a?>");
    qorhtml::register_script_handler("probe", nullptr, nullptr); // removing a missing name is harmless
    // The built-ins are untouched by adding and removing another name.
    EXPECT_EQ(expand("<?var x?>", {{"x", "X"}}), "X");
}

TEST(HandlerRegistryTest, NullAndEmptyNamesChangeNothing)
{
    qorhtml::register_script_handler(nullptr, tagged, kOne);
    qorhtml::register_script_handler("", tagged, kOne);
    // This instruction has an empty name. Had the registration above been accepted, the result
    // would be "one:a".
    EXPECT_EQ(expand("<? a?>"), "<? a?>");
    qorhtml::register_script_handler("", nullptr, nullptr);
    EXPECT_EQ(expand("<?var x?>", {{"x", "X"}}), "X");
}

// "text" and "textvar" hand their handler the caller's data, and replacing the handler keeps it
// so, whatever datum is registered. "var" does take the registered datum, hence "caller:k|one:k"
// from two registrations with kOne.
TEST(HandlerRegistryTest, ReplacedTextKeepsTheCallerData)
{
    char callerData[] = "caller";
    qorhtml::register_script_handler("text", tagged, kOne);
    qorhtml::register_script_handler("var", tagged, kOne);
    EXPECT_EQ(expand("<?text k?>|<?var k?>", {}, callerData), "caller:k|one:k");
    qorhtml::register_script_handler("textvar", tagged, kTwo);
    EXPECT_EQ(expand("<?textvar k?>", {}, callerData), "caller:k");
    // removed and added again, the entry is new and gets the registered datum
    qorhtml::register_script_handler("text", nullptr, nullptr);
    qorhtml::register_script_handler("text", tagged, kTwo);
    EXPECT_EQ(expand("<?text k?>", {}, callerData), "two:k");
    // Puts the real built-ins back for the tests that follow.
    resetRegistry({"text", "textvar", "var"});
}

TEST(HandlerRegistryTest, EmptiedRegistryGetsTheBuiltinsBack)
{
    qorhtml::register_script_handler("probe", tagged, kOne);
    resetRegistry({"probe"});
    EXPECT_EQ(expand("<?var x?><?probe?>", {{"x", "X"}}), "X<?probe?>");

    // A registration into the emptied registry fills the built-ins first.
    resetRegistry({});
    qorhtml::register_script_handler("probe", tagged, kOne);
    EXPECT_EQ(expand("<?var x?>|<?probe a?>", {{"x", "X"}}), "X|one:a");
    qorhtml::register_builtin_handlers(); // not empty: nothing changes
    EXPECT_EQ(expand("<?probe a?>"), "one:a");
    resetRegistry({"probe"});
    // Here the registry is empty, so the explicit call fills it, unlike the one above.
    qorhtml::register_builtin_handlers();
    EXPECT_EQ(expand("<?var x?>", {{"x", "X"}}), "X");
}

// A handler that tries to register: it would wait for its own substitution, so nothing happens.
bool registersInside(void*, const std::string& args, Values&, std::string& out, std::string&, std::string&,
                     const qorhtml::ExtContext*)
{
    // Three attempts in turn: adding a name, removing a built-in and filling the built-ins in.
    // Each must return at once without effect.
    qorhtml::register_script_handler(args.c_str(), tagged, kOne);
    qorhtml::register_script_handler("var", nullptr, nullptr);
    qorhtml::register_builtin_handlers();
    out = "done";
    return true;
}

TEST(HandlerRegistryTest, RegistrationFromInsideAHandlerIsIgnored)
{
    qorhtml::register_script_handler("selfreg", registersInside, nullptr);
    // The handler gets "inner" as its argument and tries to register that name. "<?inner x?>"
    // stays as written and "var" still gives V, so neither the addition nor the removal took
    // place.
    EXPECT_EQ(expand("<?selfreg inner?>|<?inner x?>|<?var v?>", {{"v", "V"}}), "done|<?inner x?>|V");
    // A fresh substitution shows that the registration was dropped, not put off until the handler
    // had ended.
    EXPECT_EQ(expand("<?inner x?>"), "<?inner x?>");
    qorhtml::register_script_handler("selfreg", nullptr, nullptr);
}

// Blocks inside a substitution until released, so that a registration meets a running substitution.
struct Gate {
    // Guards both flags. One condition variable serves both directions, so each change wakes all
    // waiters and each waiter checks its own flag.
    std::mutex mutex;
    std::condition_variable cond;
    bool entered = false;
    bool released = false;

    // Reports the arrival, then waits for release(). If that came earlier, the wait ends at once.
    // The limit of 30 seconds keeps a failing test from hanging.
    void enter()
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        cond.notify_all();
        cond.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    }
    // False when no handler arrived within the limit.
    bool waitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, std::chrono::seconds(30), [&] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cond.notify_all();
    }
};

// Handlers are plain functions and reach the gate through this pointer. It is set before the
// threads start and cleared after they are joined, so it needs no lock.
Gate* gate = nullptr;

bool gated(void*, const std::string&, Values&, std::string& out, std::string&, std::string&,
           const qorhtml::ExtContext*)
{
    gate->enter();
    out = "G";
    return true;
}

TEST(HandlerRegistryTest, RegistrationWaitsForRunningSubstitutions)
{
    Gate g;
    gate = &g;
    qorhtml::register_script_handler("gated", gated, nullptr);
    std::string result;
    // "late" occurs twice: directly in the first pass, and in the value of v, which only the
    // second pass scans.
    std::thread expander([&] {
        result = expand("<?gated ?>|<?late a?>|<?varhtml v?>", {{"v", "<?late b?>"}});
    });
    // From here on the substitution is known to be running, so the registration below really meets
    // it.
    ASSERT_TRUE(g.waitEntered());
    std::atomic<bool> registered{false};
    // Needs a thread of its own: the call waits for the running substitution, and this thread must
    // still open the gate.
    std::thread registrar([&] {
        qorhtml::register_script_handler("late", tagged, kOne);
        registered = true;
    });
    // Whenever the registration gets in, it is after the running substitution has ended: the later
    // passes of that substitution still do not know "late".
    g.release();
    expander.join();
    registrar.join();
    EXPECT_TRUE(registered);
    EXPECT_EQ(result, "G|<?late a?>|<?late b?>");
    EXPECT_EQ(expand("<?late c?>"), "one:c");
    qorhtml::register_script_handler("late", nullptr, nullptr);
    qorhtml::register_script_handler("gated", nullptr, nullptr);
    gate = nullptr;
}

// Nested shared holds while a writer waits: the inner substitution must not wait for the writer.
bool nestedWhileWriterWaits(void*, const std::string& args, Values& values, std::string& out, std::string&,
                            std::string&, const qorhtml::ExtContext* ctx)
{
    gate->enter();
    static qorhtml::Catalog none;
    std::string inner = "<?var x?>", errors, exitText;
    // Runs with the same values as the outer substitution, so x gives "X" and the handler writes
    // "[X]".
    qorhtml::htmlSubstitute(inner, values, &none, errors, exitText, ctx);
    out = "[" + inner + "]";
    return true;
}

TEST(HandlerRegistryTest, HandlerRegisteredWhileOthersExpand)
{
    // Several threads expand all the time while another registers, replaces and removes handlers.
    // Each result is one that some state of the registry gives; nothing waits for ever.
    Gate g;
    gate = &g;
    g.release(); // the nesting handler passes straight through
    qorhtml::register_script_handler("nested", nestedWhileWriterWaits, nullptr);
    // One entry for each state of "probe": missing, with kOne and with kTwo. "var" and "nested"
    // stay registered throughout.
    const std::set<std::string> allowed = {
        "X|[X]|<?probe p?>",
        "X|[X]|one:p",
        "X|[X]|two:p",
    };
    std::atomic<bool> stop{false};
    std::atomic<int> expansions{0};
    std::vector<std::string> wrong;
    std::mutex wrongMutex;
    std::vector<std::thread> expanders;
    for (int t = 0; t < 4; ++t) {
        expanders.emplace_back([&] {
            while (!stop) {
                const std::string r = expand("<?var x?>|<?nested ?>|<?probe p?>", {{"x", "X"}});
                ++expansions;
                if (!allowed.count(r)) {
                    std::lock_guard<std::mutex> lock(wrongMutex);
                    wrong.push_back(r);
                }
            }
        });
    }
    // Even rounds register kTwo, odd ones kOne, and every third round removes the name again.
    // Round 99 is one of those, so the loop ends without "probe". The names other0 to other6 are
    // added in the first seven rounds and replaced afterwards.
    for (int i = 0; i < 100; ++i) {
        qorhtml::register_script_handler("probe", tagged, i % 2 ? kOne : kTwo);
        if (i % 3 == 0)
            qorhtml::register_script_handler("probe", nullptr, nullptr);
        qorhtml::register_script_handler(("other" + std::to_string(i % 7)).c_str(), tagged, kOne);
    }
    // let the expanders see the final state at least once
    const int seen = expansions.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // At most four expansions, one per thread, were under way when the count was read, so of eight
    // more at least four began after the last change.
    while (expansions.load() < seen + 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    for (std::thread& t : expanders)
        t.join();
    EXPECT_GE(expansions.load(), seen + 8);
    // The message, and with it front(), is evaluated only when the check fails, that is when the
    // list has an element.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " unexpected results, first: " << wrong.front();
    for (int i = 0; i < 7; ++i)
        qorhtml::register_script_handler(("other" + std::to_string(i)).c_str(), nullptr, nullptr);
    qorhtml::register_script_handler("probe", nullptr, nullptr);
    qorhtml::register_script_handler("nested", nullptr, nullptr);
    gate = nullptr;
}

} // namespace
