// Dialogs from many threads at once: replies on the transport's thread and a test's, waits and
// cancels on others, callbacks that start further dialogs (ThreadSanitizer); and a transaction
// consumed by a wait while a continuation thread and a queued job still hold it (AddressSanitizer).
#include "service/dialog_fixture.h"
#include "service/dialog_requests.h"
#include "service/replies.h"
#include "service/service_test_support.h"
#include "service/task_queue.h"
#include "service/test_seams.h"
#include "service/transaction.h"
#include "service/waits.h"
#include "template/script_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>

using namespace qorgui;
using qortest::Gate;

namespace {

using Values = std::map<std::string, std::string>;
using DialogRace = qortest::DialogTest;

constexpr int kDialogsPerThread = 40;

// Counts the final callbacks; every fourth one starts a further dialog from the worker.
struct Finals {
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
};
Finals gFinals;

void finalCallback(void*, UICBType type, UICBData& data)
{
    if (type != UI_CB_RESULT)
        return;
    if (data.txnId() % 4 == 0) {
        ++gFinals.started;
        if (uiInvokeAsync(0, 50, {}, "<p>from a callback</p>", finalCallback, nullptr) < 0)
            ++gFinals.finished; // not started: nothing will come
    }
    ++gFinals.finished;
}

TEST_F(DialogRace, RepliesWaitsCancelsAndCallbacksOnManyThreads)
{
    seams::setCancelWaitMs(1);
    transport_->answerWith([](const qortest::RecordingTransport::Request& r) -> std::optional<std::string> {
        if (r.text.find("\"action\":\"form\"") == std::string::npos)
            return std::nullopt; // cancels are not answered
        return "{\"result\":" + std::to_string(r.messageId % 7) + ",\"value\":{\"m\":\"" +
               std::to_string(r.messageId) + "\"},\"statistics\":{\"draw\":{\"s\":1}}}";
    });

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) // dialogs with callbacks
        threads.emplace_back([] {
            for (int i = 0; i < kDialogsPerThread; ++i) {
                ++gFinals.started;
                if (uiInvokeAsync(0, 40, {{"i", std::to_string(i)}}, "<p>async</p>", finalCallback, nullptr) <
                    0)
                    ++gFinals.finished;
            }
        });
    std::atomic<int> waited{0};
    for (int t = 0; t < 2; ++t) // dialogs waited for, each thread in a region of its own
        threads.emplace_back([t, &waited] {
            for (int i = 0; i < kDialogsPerThread; ++i) {
                const int txn = uiInvokeAsync(0, 10 + t, {}, "<p>waited</p>", nullptr, nullptr);
                Values values;
                int r = i % 2 ? uiInvokeWait(txn, values, -1) : -13;
                while (r == -13)
                    r = uiInvokeWait(txn, values, 0);
                // a cancel may have taken the result first
                EXPECT_TRUE((r >= 0 && r < 7) || r == -12) << r;
                ++waited;
            }
        });
    threads.emplace_back([&stop] { // cancels of any dialog
        std::mt19937 random(1);
        while (!stop) {
            Values values;
            uiInvokeCancel(int(random() % (4 * kDialogsPerThread)), values);
        }
    });
    threads.emplace_back([&stop] { // updates from a second thread, for any message id
        std::mt19937 random(2);
        while (!stop)
            qortest::RecordingTransport::deliver(int(random() % (8 * kDialogsPerThread)),
                                                 "{\"result\":-303,\"value\":{\"u\":\"1\"}}");
    });

    for (size_t i = 0; i < 4; ++i)
        threads[i].join();
    EXPECT_EQ(waited.load(), 2 * kDialogsPerThread);
    const auto deadline = std::chrono::steady_clock::now() + qortest::kThreadDeadline;
    while (gFinals.finished.load() < gFinals.started.load() && std::chrono::steady_clock::now() < deadline)
        ASSERT_TRUE(qortest::drainTaskQueue());
    stop = true;
    for (size_t i = 4; i < threads.size(); ++i)
        threads[i].join();
    EXPECT_EQ(gFinals.finished.load(), gFinals.started.load());
    EXPECT_GE(gFinals.started.load(), 2 * kDialogsPerThread);
}

// Holds every detached thread at a gate before it runs its body.
Gate* gContinuationGate = nullptr;
struct HeldStart {
    void* (*body)(void*);
    void* arg;
};
void* heldBody(void* argument)
{
    std::unique_ptr<HeldStart> start(static_cast<HeldStart*>(argument));
    gContinuationGate->wait();
    return start->body(start->arg);
}
int holdDetached(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    if (!detached)
        return pthread_create(thread, nullptr, body, arg);
    pthread_t handle;
    const int rc = pthread_create(&handle, nullptr, heldBody, new HeldStart{body, arg});
    if (rc == 0)
        pthread_detach(handle);
    return rc;
}

bool plainScript(void*, const std::string&, Values&, std::string& out, std::string&, std::string&,
                 const qorhtml::ExtContext*)
{
    out = "js";
    return true;
}

TEST_F(DialogRace, AWaitConsumesATransactionThatAThreadAndAJobStillHold)
{
    Gate continuation;
    gContinuationGate = &continuation;
    seams::setThreadStarter(holdDetached);
    qorhtml::register_script_handler("js", plainScript, nullptr);
    // the worker is kept busy, so that a job queued for the transaction waits
    Gate worker;
    auto* held = new Gate*(&worker);
    ASSERT_TRUE(TaskQueue::instance().post(
        [](void* argument) {
            std::unique_ptr<Gate*> gate(static_cast<Gate**>(argument));
            (*gate)->wait();
        },
        held));

    const int txn = uiInvokeAsync(0, 1, {}, "<p>first</p>", nullptr, nullptr);
    ASSERT_GE(txn, 0);
    std::weak_ptr<UITransaction> watch = UITransaction::find(txn);
    const int message = request(0).messageId;
    qortest::RecordingTransport::deliver(message,
                                         "{\"result\":-200,\"url\":\"js_body.html\"}");       // held thread
    qortest::RecordingTransport::deliver(message, "{\"result\":-200,\"url\":\"ends.html\"}"); // queued job
    qortest::RecordingTransport::deliver(message, "0");
    Values values;
    EXPECT_EQ(uiInvokeWait(txn, values, 0), 0);
    EXPECT_EQ(UITransaction::find(txn), nullptr);
    EXPECT_FALSE(watch.expired()); // the thread and the job still hold it

    worker.open();
    continuation.open();
    ASSERT_TRUE(qortest::drainTaskQueue());
    const auto deadline = std::chrono::steady_clock::now() + qortest::kThreadDeadline;
    while (!watch.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(sent().size(), 1u); // the continuation found its transaction gone and sent nothing
    seams::setThreadStarter(nullptr);
}

} // namespace
