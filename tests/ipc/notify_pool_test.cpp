/*
 * Drives the callback threads by handing message texts straight to the dispatch, so no
 * notification server is needed. Callbacks park at a gate that counts them, which lets a test fill
 * the threads, queue more jobs behind them and then release everything. Registrations hold plain
 * pointers to the gates, so the tests unregister before a local gate goes out of scope. The cases
 * cover the limit on simultaneous callbacks, failed thread starts, and removals made from inside
 * callbacks.
 */
#include "ipc/json.h"
#include "ipc/notify.h"
#include "ipc/notify_private.h"
#include "support/loopback_socket.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using qoripc::JSObject;

namespace {

// Bounds how long a failing test hangs; a passing one continues as soon as its condition holds.
constexpr auto kDeadline = std::chrono::seconds(20);

// Callbacks that count how many run at once and wait until the gate opens.
struct Gate {
    // Guards the fields below, which callbacks and the test thread both use.
    std::mutex mutex;
    std::condition_variable cond;
    int running = 0;
    int maxRunning = 0;
    int done = 0;
    bool open = false;

    // The predicate runs with the mutex held, so it may read the fields directly but must not lock
    // the mutex itself. The result is false when the deadline passes first.
    template <typename Pred> bool waitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, kDeadline, pred);
    }
};

// Counts itself in, announces it, and blocks until the gate opens. With an open gate it passes
// straight through, so done alone tells that it ran.
void throughGate(void* user, const std::string&, const std::string&, const std::string&, const JSObject&, int)
{
    Gate& g = *static_cast<Gate*>(user);
    std::unique_lock<std::mutex> lock(g.mutex);
    ++g.running;
    g.maxRunning = std::max(g.maxRunning, g.running);
    g.cond.notify_all();
    // Waiting releases the mutex, which lets further callbacks enter and raise the count. Holding
    // it here would keep maxRunning at 1.
    g.cond.wait(lock, [&] { return g.open; });
    --g.running;
    ++g.done;
    g.cond.notify_all();
}

// Sender, parameter and flags are fixed, as the tests using this text look at which callbacks run
// and not at what they receive.
std::string notifyText(const std::string& to, const std::string& notification)
{
    JSObject msg;
    msg("type") = "notify";
    msg("from") = "s";
    msg("to") = to;
    msg("notification") = notification;
    msg("parameter") = 1;
    msg("flags") = 0;
    return msg.dump();
}

// These tests hand messages to the dispatch directly; the server address refuses at once.
class NotifyPoolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The socket stays bound without listening for as long as the suite runs, so no other
        // program can take the port and accept a connection.
        refusing = std::make_unique<qortest::LoopbackSocket>(qortest::LoopbackSocket::kNotListening);
        ASSERT_GE(refusing->port(), 0);
        ::setenv("NOTIFY_SERVER", ("127.0.0.1:" + std::to_string(refusing->port())).c_str(), 1);
    }
    static void TearDownTestSuite() { refusing.reset(); }
    // No callback thread of an earlier case is left, as in a process of its own: one that has not
    // ended yet would take the jobs a case means to find no thread.
    void SetUp() override
    {
        ASSERT_TRUE(qortest::waitFor([] { return qoripc::notifyCallbackThreads() == 0; }))
            << qoripc::notifyCallbackThreads() << " callback threads left";
    }

    static std::unique_ptr<qortest::LoopbackSocket> refusing;
};

std::unique_ptr<qortest::LoopbackSocket> NotifyPoolTest::refusing;

TEST_F(NotifyPoolTest, BurstRunsAtMostTheLimitAtOnce)
{
    Gate gate;
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "burst", throughGate, &gate, 0));
    constexpr int kBurst = 200;
    for (int i = 0; i < kBurst; ++i)
        qoripc::notifyDispatch(notifyText(i % 2 ? "*" : "app", "burst"));
    // The gate is closed, so the callbacks pile up until the limit is reached and the rest of the
    // 200 jobs have to queue.
    EXPECT_TRUE(gate.waitFor([&] { return gate.running == qoripc::kMaxCallbackThreads; }));
    {
        // Changing the flag under the mutex keeps a callback from testing it, missing the
        // notification and then sleeping on.
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.cond.notify_all();
    EXPECT_TRUE(gate.waitFor([&] { return gate.done == kBurst; }));
    // Removal waits for callbacks still running, so maxRunning can be read below without the mutex
    // and the gate may go out of scope.
    EXPECT_TRUE(qoripc::ipcUnregisterNotificationCB("app", "burst", throughGate, &gate));
    EXPECT_EQ(gate.maxRunning, qoripc::kMaxCallbackThreads);
}

TEST_F(NotifyPoolTest, JobWithoutAThreadIsReleased)
{
    Gate gate;
    // The gate is open from the start, so a callback that ran despite the failed thread starts
    // would show up in done.
    gate.open = true;
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "n", throughGate, &gate, 0));
    ASSERT_TRUE(qoripc::ipcRegisterUnicastError(throughGate, &gate));
    qoripc::notifyFailThreadStarts(true);
    qoripc::notifyDispatch(notifyText("app", "n"));
    qoripc::notifyDispatch(notifyText("*", "n"));
    EXPECT_EQ(qoripc::ipcNotify("peer", "n", JSObject(), 0, "me"), -1); // unicast error reported locally
    // the jobs' locks are free: removal does not wait for them
    auto removed = std::async(std::launch::async, [&] {
        // The two results are joined, so get() is true just when both registrations were still
        // there to be removed.
        return qoripc::ipcUnregisterNotificationCB("app", "n", throughGate, &gate) &&
               qoripc::ipcUnregisterUnicastError(throughGate, &gate);
    });
    ASSERT_EQ(removed.wait_for(kDeadline), std::future_status::ready);
    EXPECT_TRUE(removed.get());
    qoripc::notifyFailThreadStarts(false);
    // Three jobs were made, two deliveries and one unicast error, and none of them may have run.
    EXPECT_EQ(gate.done, 0);

    // One failed start must not disable the mechanism: with thread starts working again, a new
    // delivery gets through.
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "n", throughGate, &gate, 0));
    qoripc::notifyDispatch(notifyText("app", "n"));
    EXPECT_TRUE(gate.waitFor([&] { return gate.done == 1; }));
    EXPECT_TRUE(qoripc::ipcUnregisterNotificationCB("app", "n", throughGate, &gate));
}

// These gates are global because removeVictim registers its victims' callback with a null user
// pointer and countVictim has to find its counter without one.
Gate removers;
Gate victims;

void countVictim(void*, const std::string&, const std::string&, const std::string&, const JSObject&, int)
{
    std::lock_guard<std::mutex> lock(victims.mutex);
    ++victims.done;
    victims.cond.notify_all();
}

// Waits at the gate, then removes the registration named by the parameter.
void removeVictim(void* user, const std::string& from, const std::string& to, const std::string& notification,
                  const JSObject& parameter, int flags)
{
    // Blocking before the removal lets the test occupy the callback threads first and queue the
    // victims' jobs afterwards.
    throughGate(user, from, to, notification, parameter, flags);
    qoripc::ipcUnregisterNotificationCB("app", "v" + std::to_string(parameter.getInt()), countVictim,
                                        nullptr);
}

// Each callback thread ends up removing a registration whose own job is still queued, and removal
// waits for that job. If queued jobs could run only on a thread that had become free, the threads
// would wait for one another for good.
TEST_F(NotifyPoolTest, FullPoolStillRunsTheJobsARemovalWaitsFor)
{
    // The gates outlive the test, so they are reset here in case it runs more than once in a
    // process.
    for (Gate* gate : {&removers, &victims}) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->running = gate->maxRunning = gate->done = 0;
        gate->open = false;
    }
    constexpr int kThreads = qoripc::kMaxCallbackThreads;
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "remover", removeVictim, &removers, 0));
    for (int i = 0; i < kThreads; ++i)
        ASSERT_TRUE(
            qoripc::ipcRegisterNotificationCB("app", "v" + std::to_string(i), countVictim, nullptr, 0));
    JSObject msg;
    msg("type") = "notify";
    msg("to") = "app";
    msg("notification") = "remover";
    for (int i = 0; i < kThreads; ++i) {
        // The parameter carries the victim's number: 3 makes the callback remove "v3".
        msg("parameter") = i;
        qoripc::notifyDispatch(msg.dump());
    }
    // every callback thread now waits at the gate; the victims' jobs queue behind them
    ASSERT_TRUE(removers.waitFor([&] { return removers.running == kThreads; }));
    for (int i = 0; i < kThreads; ++i)
        qoripc::notifyDispatch(notifyText("app", "v" + std::to_string(i)));
    {
        std::lock_guard<std::mutex> lock(removers.mutex);
        removers.open = true;
    }
    removers.cond.notify_all();
    EXPECT_TRUE(victims.waitFor([&] { return victims.done == kThreads; }));
    // This removal also waits for the removers, so their counter is final when it is read.
    EXPECT_TRUE(qoripc::ipcUnregisterNotificationCB("app", "remover", removeVictim, &removers));
    EXPECT_EQ(removers.done, kThreads);
}

struct SelfRemoval {
    std::mutex mutex;
    std::condition_variable cond;
    int calls = 0;
    bool removed = false;
};

// The removal comes from inside the very callback it would normally wait for, so it must recognise
// its own thread or block forever. It is called before the mutex is taken, which keeps that lock
// out of the removal.
void removeMyself(void* user, const std::string&, const std::string&, const std::string&, const JSObject&,
                  int)
{
    SelfRemoval& s = *static_cast<SelfRemoval*>(user);
    const bool removed = qoripc::ipcUnregisterNotificationCB("app", "once", removeMyself, user);
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.calls;
    // Once true, the flag stays true, so a second call that finds nothing to remove cannot hide
    // the first result.
    s.removed = s.removed || removed;
    s.cond.notify_all();
}

TEST_F(NotifyPoolTest, CallbackRemovesItsOwnRegistration)
{
    SelfRemoval s;
    ASSERT_TRUE(qoripc::ipcRegisterNotificationCB("app", "once", removeMyself, &s, 0));
    qoripc::notifyDispatch(notifyText("app", "once"));
    std::unique_lock<std::mutex> lock(s.mutex);
    ASSERT_TRUE(s.cond.wait_for(lock, kDeadline, [&] { return s.calls == 1; }));
    EXPECT_TRUE(s.removed);
    // A callback that ran again by mistake would need this mutex, so it is released before the
    // second dispatch.
    lock.unlock();
    qoripc::notifyDispatch(notifyText("app", "once")); // nobody left: sent back, or dropped without a server
    EXPECT_FALSE(qoripc::ipcUnregisterNotificationCB("app", "once", removeMyself, &s));
}

} // namespace
