// Threads that create, notify, find and remove transactions and set display properties while others
// read them: the ThreadSanitizer tree runs this case for data races.
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/property_ids.h"
#include "service/recording_transport.h"
#include "service/service_test_support.h"
#include "service/transaction.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

using namespace qorgui;

namespace {

constexpr int kThreads = 3;
constexpr int kRounds = 150;

// Atomic and global: the callbacks count on the queue's worker, and the creators pass no user
// pointer through which a counter could reach them.
std::atomic<int> gResults{0};
std::atomic<int> gOthers{0};

void countingCallback(void*, UICBType type, UICBData& data)
{
    data.values()["seen"] = "1"; // the callback's own copy
    if (type == UI_CB_RESULT)
        ++gResults;
    else
        ++gOthers;
}

// Three creators do a fixed number of rounds while five other threads loop until told to stop. The
// counts are read after all have been joined and the queue has been drained.
TEST(ServiceRace, TransactionsAndPropertiesUnderConcurrentUse)
{
    qortest::freshService();
    gResults = 0;
    gOthers = 0;
    // Must come before the first use of the properties, which are built from the working directory
    // after freshService has dropped them.
    ASSERT_EQ(::chdir(qortest::sourcePath("tests/data/gui").c_str()), 0);
    setTransport(std::make_shared<qortest::RecordingTransport>(2));
    std::atomic<bool> stop{false};
    std::atomic<int> created{0};
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &created] {
            for (int i = 0; i < kRounds; ++i) {
                auto txn = UITransaction::create(t % 2, i % 4, getProperties(t % 2), {{"k", "v"}}, "/b",
                                                 countingCallback, nullptr);
                ++created;
                {
                    // The lookup thread reads the values under this same mutex, and notify expects
                    // its caller to hold it.
                    std::lock_guard<std::mutex> lock(txn->mutex);
                    txn->values["k"] = std::to_string(i);
                    EXPECT_TRUE(txn->notify(UI_CB_UPDATE));
                }
                {
                    std::lock_guard<std::mutex> lock(txn->mutex);
                    txn->result = i;
                    // Result and flag are both set before anyone is woken or notified, so a waiter
                    // that sees the flag also sees the result.
                    txn->done = true;
                    txn->cond.notify_all();
                    EXPECT_TRUE(txn->notify(UI_CB_RESULT));
                }
            }
        });
    // lookups by id and by message id, removals, and the transports' view of pending requests
    threads.emplace_back([&stop] {
        for (int n = 0; !stop; ++n) {
            if (auto txn = UITransaction::find(n % 500)) {
                std::lock_guard<std::mutex> lock(txn->mutex);
                (void)txn->values.size();
            }
            UITransaction::findByMessage(n % 50);
            pendingMessageIds(-1);
            // With n = 0, 7, 14 the ids are 0, 91, 182; as 91 and 500 share no factor, the
            // removals reach every id below 500 in turn.
            if (n % 7 == 0)
                UITransaction::remove((n * 13) % 500);
        }
    });
    threads.emplace_back([&stop] {
        for (int n = 0; !stop; ++n) {
            auto txn = UITransaction::create(1, 9, nullptr, {}, "", nullptr, nullptr);
            {
                // Lookups by message id read this field across the list, so the list lock guards
                // it, not the transaction's own mutex. The braces release it before the removal,
                // which works on the same list.
                auto list = UITransaction::lockList(); // a send with the list lock held
                txn->messageId = n % 50;
            }
            txn->done = n % 2 == 0;
            UITransaction::remove(txn->id);
        }
    });
    // writers and readers of the display properties
    threads.emplace_back([&stop] {
        for (int n = 0; !stop; ++n) {
            uiSetPropertyInt(n % 2, UI_PROP_DEFAULT_FONT_SIZE, n);
            uiSetPropertyString(n % 2, UI_PROP_CATALOG, std::string(n % 3 ? "en" : "fr"));
            // Each push is paired with a pop, so the region path does not grow with the number of
            // rounds.
            uiPushRegion(0, n % 5);
            uiPopRegion(0);
        }
    });
    threads.emplace_back([&stop] {
        uiThreadProperties(true);
        for (int n = 0; !stop; ++n)
            uiSetPropertyInt(0, UI_PROP_TIMEOUT, n);
        uiThreadProperties(false);
    });
    threads.emplace_back([&stop] {
        for (int n = 0; !stop; ++n) {
            // Reads what the writer above changes: font size, catalog and region path.
            const auto p = getProperties(n % 2);
            int size = 0;
            p->getInt(0, UI_PROP_DEFAULT_FONT_SIZE, size);
            (void)p->catalog.get2("hello", "?");
            (void)p->region_path.size();
        }
    });

    // The creators end by themselves and are joined first; stopping the others earlier would leave
    // the creators running without competition.
    for (int t = 0; t < kThreads; ++t)
        threads[size_t(t)].join();
    stop = true;
    for (size_t t = kThreads; t < threads.size(); ++t)
        threads[t].join();
    // Notifications run later on the worker, so the counters may still move until the queue is
    // empty.
    ASSERT_TRUE(qortest::drainTaskQueue());
    EXPECT_EQ(created, kThreads * kRounds);
    // a transaction removed by the lookup thread before its notification posts nothing
    EXPECT_LE(gResults, kThreads * kRounds);
    EXPECT_LE(gOthers, kThreads * kRounds);
    // Guards against a run in which every result was lost, which the upper bounds alone would
    // accept.
    EXPECT_GT(gResults, 0);
    setTransport(nullptr);
}

} // namespace
