// Jobs, queries, asynchronous completions, waits, settings, template runs and a dialog's printing
// hooks from several threads at once (run under ThreadSanitizer too): every call ends with one of
// its codes, every callback runs once, and the printer is free at the end.
#include "prt/client/client_test_support.h"
#include "prt/client/fake_printer.h"
#include "prt/client/prt.h"
#include "prt/client/terminal_print_hooks.h"
#include "service/display_properties.h"
#include "service/hooks.h"
#include "service/properties.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 12;

struct Completions {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<int> results; // what the callbacks collected
};

Completions& completions()
{
    static Completions c;
    return c;
}

void onCompletion(void*)
{
    const int result = qorprt::prtWaitResult(-1);
    Completions& c = completions();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.calls;
    c.results.push_back(result);
    c.changed.notify_all();
}

TEST(PrtRaceTest, JobsQueriesCompletionsAndSettingsAtOnce)
{
    qortest::freshPrinterClient();
    {
        Completions& c = completions();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.calls = 0;
        c.results.clear();
    }
    auto fake = qortest::FakePrinter::onUnixPath();
    ASSERT_TRUE(fake->ready());
    qortest::setPrinter(fake->lpd());
    ASSERT_EQ(qorprt::prtSetPropertyString(0, qortest::printFixtures().c_str()), 0);

    std::mutex failures;
    std::vector<std::string> unexpected;
    auto expectOneOf = [&](const char* what, int got, std::set<int> allowed) {
        if (!allowed.count(got)) {
            std::lock_guard<std::mutex> lock(failures);
            unexpected.push_back(std::string(what) + " gave " + std::to_string(got));
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            expectOneOf("async job",
                        qorprt::prtPrintHTMLAsync({{"n", std::to_string(i)}}, "<p><?var n?></p>", 0,
                                                  onCompletion, nullptr),
                        {0, -1});
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            expectOneOf("job", qorprt::prtPrintURL({{"amount", "1"}}, "receipt.html", 0), {0, -1});
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            int width = 0;
            const int result = qorprt::prtGetPropertyInt(3, &width);
            expectOneOf("query", result, {0, -1});
            if (result == 0)
                expectOneOf("width", width, {384});
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i)
            expectOneOf("wait", qorprt::prtWaitResult(0), {0, -41});
    });
    threads.emplace_back([&] {
        // the process-wide settings change while jobs read them
        for (int i = 0; i < kRounds; ++i) {
            expectOneOf("set", qorprt::prtSetPropertyString(6, ("usb" + std::to_string(i)).c_str()), {0});
            std::string html;
            expectOneOf("render 0", qorprt::prtHTML2HTML({{"a", "b"}}, "<?var a?>", html, 0), {0});
        }
    });
    threads.emplace_back([&] {
        // a thread of its own settings, as the print hooks of a dialog use them
        qorprt::prtThreadProperties(1);
        for (int i = 0; i < kRounds; ++i) {
            expectOneOf("own set", qorprt::prtSetPropertyString(2, "mono"), {0});
            std::string html;
            expectOneOf("own render 0", qorprt::prtURL2HTML({}, "receipt.html", html, 0), {0});
        }
        qorprt::prtThreadProperties(0);
    });
    threads.emplace_back([&] {
        // a dialog's printing hooks, each call on a private printer context of its own
        auto properties = std::make_shared<qorgui::UIProperties>(*qorgui::getProperties(0));
        properties->print_dir = qortest::printFixtures() + "/sub";
        qorgui::HookContext context(nullptr, properties, 0);
        for (int i = 0; i < kRounds; ++i) {
            expectOneOf("hook print", qorgui::printURLHook(&context, "slip.html", {}, false), {0, -1});
            std::string html;
            expectOneOf("hook html", qorgui::getHTMLURLHook(&context, "slip.html", {}, html), {0, -1});
        }
    });
    for (std::thread& t : threads)
        t.join();

    // every asynchronous start calls back once, on its completion thread or at once
    {
        Completions& c = completions();
        std::unique_lock<std::mutex> lock(c.mutex);
        EXPECT_TRUE(c.changed.wait_for(lock, std::chrono::seconds(60), [&] { return c.calls == kRounds; }))
            << c.calls << " callbacks";
        for (int result : c.results)
            expectOneOf("callback's wait", result, {0});
    }
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    qorprt::prtWaitResult(-1);
    int width = 0;
    EXPECT_EQ(qorprt::prtGetPropertyInt(3, &width), 0);
    EXPECT_EQ(width, 384);
    std::string resources;
    EXPECT_EQ(qorprt::prtGetPropertyString(0, resources), 0);
    EXPECT_EQ(resources, qortest::printFixtures()); // the hooks left the process-wide settings alone
}

} // namespace
