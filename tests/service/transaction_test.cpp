/*
 * Checks the life of a transaction: how ids are given out, how the list finds, ages and drops
 * entries, and how notifications reach a callback. A notification becomes a job on the
 * process-wide task queue and runs on its worker, so the tests drain that queue before they read
 * what a callback recorded. That also keeps the recorder, a local of each test, alive while jobs
 * still point to it. Cases that depend on the first id or on the worker's first start ask for a
 * fresh process, because neither can be had twice in one.
 */
#include "service/transaction.h"

#include "common/base/log.h"
#include "service/service_test_support.h"
#include "service/task_queue.h"
#include "service/test_seams.h"
#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <thread>

using qorgui::UICBData;
using qorgui::UICBType;
using qorgui::UITransaction;
using qortest::Gate;

namespace {

// The list keeps a reference of its own, so a caller may ignore the returned one and the
// transaction stays findable. The single value "in" is what later checks compare against.
std::shared_ptr<UITransaction> make(int region, qorgui::UICB callback = nullptr, void* user = nullptr,
                                    int display = 0)
{
    return UITransaction::create(display, region, nullptr, {{"in", "1"}}, "/base", callback, user);
}

// What one callback saw.
struct Seen {
    void* user;
    UICBType type;
    int32_t txnId;
    int32_t result;
    std::map<std::string, std::string> values;
    std::thread::id thread;
    int channel;
};

// Filled on the worker and read by the test, hence the mutex. Its address is the callback's user
// pointer, so it must outlive every job posted with it.
struct Callbacks {
    std::mutex mutex;
    std::vector<Seen> seen;
    bool scribble = false; // the callback changes everything it is handed

    // Returns a copy, so the test can go through it without holding the lock the callback needs.
    std::vector<Seen> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
};

void recordingCallback(void* user, UICBType type, UICBData& data)
{
    auto* callbacks = static_cast<Callbacks*>(user);
    std::lock_guard<std::mutex> lock(callbacks->mutex);
    // Recorded before the changes below, so an entry shows what was handed over and not what the
    // callback made of it.
    callbacks->seen.push_back({user, type, data.txnId(), data.resultRef(), data.values(),
                               std::this_thread::get_id(), qorhtml::dbgLogChannel()});
    if (callbacks->scribble) {
        data.values()["in"] = "changed";
        data.values()["new"] = "x";
        data.url() = "changed.html";
        data.resultRef() = 99;
        data.errorList().push_back({1, "e"});
        data.scriptError() = "changed";
        data.statistics().draw_ns = 7;
    }
}

// Notifies under the transaction's mutex, as the reply code does.
bool notifyLocked(UITransaction& transaction, UICBType type)
{
    std::lock_guard<std::mutex> lock(transaction.mutex);
    return transaction.notify(type);
}

// A starter that refuses every thread, counting the attempts.
std::atomic<int> gRefused{0};
// Fails the way pthread_create does, with an error code as the return value. Without a worker the
// queue refuses the job, and notify returns false.
int refusingStarter(pthread_t*, void* (*)(void*), void*, bool)
{
    ++gRefused;
    return EAGAIN;
}

// Relies on ctest's fresh process per case: nothing has taken an id before.
TEST(TransactionIds, StartAtZeroAndWrapToZeroAfterTheLargestInt)
{
    // the first id of a process
    if (!qortest::freshProcess())
        return;
    EXPECT_EQ(make(1)->id, 0);
    EXPECT_EQ(UITransaction::nextId(), 1);
    // Starts two short of the wrap: the next four ids are INT_MAX - 1, INT_MAX, 0 and 1, so
    // negative numbers are skipped.
    qorgui::seams::setNextTransactionId(INT_MAX - 1);
    const int32_t want[] = {INT_MAX - 1, INT_MAX, 0, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(make(1)->id, want[i]) << i;
}

TEST(TransactionList, FindsByIdAndByLatestMessageIdAndRemoves)
{
    auto a = make(1);
    auto b = make(1);
    b->messageId = 40;
    EXPECT_EQ(a->messageId, -1);
    EXPECT_EQ(UITransaction::find(a->id), a);
    EXPECT_EQ(UITransaction::findByMessage(40), b);
    b->messageId = 41; // the next page: the earlier message id finds nothing any more
    EXPECT_EQ(UITransaction::findByMessage(40), nullptr);
    EXPECT_EQ(UITransaction::findByMessage(41), b);
    // Removing the same id twice, or one that was not given out, has no effect; the other
    // transaction must still be found afterwards.
    UITransaction::remove(b->id);
    UITransaction::remove(b->id);
    UITransaction::remove(-5);
    EXPECT_EQ(UITransaction::find(b->id), nullptr);
    EXPECT_EQ(UITransaction::find(a->id), a);
    EXPECT_EQ(b->messageId, 41); // still alive in this holder
    EXPECT_EQ(a->values.at("in"), "1");
    EXPECT_EQ(a->basedir, "/base");
    EXPECT_EQ(a->region, 1);
}

// Age counts the creations in the same region since the transaction finished. After ten it is 10
// and the transaction is still listed; the eleventh drops it. The test's own pointer keeps the
// object alive throughout, so the list is asked with find.
TEST(TransactionList, AFinishedUntakenTransactionAgesOutWithTheEleventhLaterCreationOfItsRegion)
{
    auto old = make(3);
    auto pending = make(3); // never finishes: never ages
    make(3);                // created before `old` finished: does not count
    old->done = true;
    for (int i = 0; i < 5; ++i)
        make(4); // other regions do not count
    for (int i = 1; i <= 10; ++i) {
        make(3);
        ASSERT_EQ(UITransaction::find(old->id), old) << "after " << i << " creations";
    }
    EXPECT_EQ(old->age, 10);
    make(3);
    EXPECT_EQ(UITransaction::find(old->id), nullptr);
    EXPECT_EQ(UITransaction::find(pending->id), pending);
    EXPECT_EQ(pending->age, 0);
}

// With nothing to call, notify reports success for each type. The refusing starter would count an
// attempt if a job were posted while the queue had no worker yet.
TEST(TransactionNotify, WithoutACallbackNothingIsMadeOrPosted)
{
    const auto previous = qorgui::seams::setThreadStarter(refusingStarter);
    auto transaction = make(1);
    for (int type = 0; type <= 4; ++type)
        EXPECT_TRUE(notifyLocked(*transaction, UICBType(type))) << type;
    EXPECT_EQ(gRefused, 0); // no job asked for a worker
    // Put back before the test ends, or later cases in this process could not start the worker.
    qorgui::seams::setThreadStarter(previous);
}

TEST(TransactionNotify, CallbacksRunInOrderOnTheWorkerWithChannelOneAndResultEndsTheListing)
{
    Callbacks callbacks;
    auto transaction = make(2, recordingCallback, &callbacks);
    transaction->result = -303;
    const UICBType types[] = {qorgui::UI_CB_STATISTICS, qorgui::UI_CB_ERROR_LIST, qorgui::UI_CB_UPDATE};
    for (UICBType type : types)
        EXPECT_TRUE(notifyLocked(*transaction, type));
    // The three jobs posted before may not have run yet. They must still report -303, which shows
    // that the data is copied when notify is called and not when the job runs.
    transaction->result = 7;
    transaction->done = true;
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_RESULT));
    ASSERT_TRUE(qortest::drainTaskQueue());

    const std::vector<Seen> seen = callbacks.all();
    ASSERT_EQ(seen.size(), 4u);
    const UICBType wantTypes[] = {qorgui::UI_CB_STATISTICS, qorgui::UI_CB_ERROR_LIST, qorgui::UI_CB_UPDATE,
                                  qorgui::UI_CB_RESULT};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].type, wantTypes[i]) << i;
        EXPECT_EQ(seen[i].user, &callbacks) << i;
        EXPECT_EQ(seen[i].txnId, transaction->id) << i;
        EXPECT_EQ(seen[i].result, i < 3 ? -303 : 7) << i;
        EXPECT_EQ(seen[i].thread, seen[0].thread) << i;
        EXPECT_NE(seen[i].thread, std::this_thread::get_id()) << i;
        EXPECT_EQ(seen[i].channel, qorhtml::kLogChannelGuiClient) << i;
    }
    // The result notification has taken the transaction off the list. A further one still returns
    // true but posts nothing, so the count stays at 4.
    EXPECT_EQ(UITransaction::find(transaction->id), nullptr);
    // an unlisted transaction posts nothing more
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_RESULT));
    ASSERT_TRUE(qortest::drainTaskQueue());
    EXPECT_EQ(callbacks.all().size(), 4u);
}

// The callback overwrites all it is given, and two notifications are needed to see the effect: the
// second must again get the value "1" and the result 0, not the "changed" and 99 left by the
// first.
TEST(TransactionNotify, WhatACallbackChangesStaysOutOfTheTransaction)
{
    Callbacks callbacks;
    callbacks.scribble = true;
    auto transaction = make(2, recordingCallback, &callbacks);
    transaction->url = "page.html";
    transaction->scriptError = "kept";
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_UPDATE));
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_UPDATE));
    ASSERT_TRUE(qortest::drainTaskQueue());
    const std::vector<Seen> seen = callbacks.all();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].values, (std::map<std::string, std::string>{{"in", "1"}})); // fresh copies each time
    EXPECT_EQ(seen[1].result, 0);
    EXPECT_EQ(transaction->values, (std::map<std::string, std::string>{{"in", "1"}}));
    EXPECT_EQ(transaction->url, "page.html");
    EXPECT_EQ(transaction->result, 0);
    EXPECT_TRUE(transaction->errorList.empty());
    EXPECT_EQ(transaction->scriptError, "kept");
    EXPECT_EQ(transaction->statistics.draw_ns, 0);
}

TEST(TransactionNotify, AJobThatCannotBeQueuedLosesOnlyThatCallback)
{
    // the queue's worker starts with the first job of the process
    if (!qortest::freshProcess())
        return;
    Callbacks callbacks;
    auto transaction = make(2, recordingCallback, &callbacks);
    // Works only while the worker has not been started, since a running one needs no new thread
    // and would take the job.
    const auto previous = qorgui::seams::setThreadStarter(refusingStarter);
    EXPECT_FALSE(notifyLocked(*transaction, qorgui::UI_CB_UPDATE));
    qorgui::seams::setThreadStarter(previous);
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_LOAD));
    ASSERT_TRUE(qortest::drainTaskQueue());
    const std::vector<Seen> seen = callbacks.all();
    // The update that was refused is not made up for later; the load posted after it is the one
    // callback that arrives, and the transaction is still listed.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, qorgui::UI_CB_LOAD);
    EXPECT_EQ(UITransaction::find(transaction->id), transaction);
}

// A queued job keeps its transaction alive after the list and every caller let it go (ASan).
TEST(TransactionNotify, AQueuedJobHoldsATransactionRemovedMeanwhile)
{
    // Blocks the worker, so that the update posted below is still waiting in the queue when the
    // transaction is let go.
    Gate hold;
    ASSERT_TRUE(
        qorgui::TaskQueue::instance().post([](void* gate) { static_cast<Gate*>(gate)->wait(); }, &hold));
    Callbacks callbacks;
    auto transaction = make(2, recordingCallback, &callbacks);
    // Copied now, because the pointer is reset before the recorded id is compared.
    const int32_t id = transaction->id;
    // Long enough to need heap storage, so a callback that read a destroyed transaction would
    // touch freed memory.
    transaction->values["big"] = std::string(1000, 'v');
    EXPECT_TRUE(notifyLocked(*transaction, qorgui::UI_CB_UPDATE));
    std::weak_ptr<UITransaction> watch = transaction;
    UITransaction::remove(id);
    transaction.reset();
    EXPECT_FALSE(watch.expired()); // the queued job holds it
    hold.open();
    // The drain's own job comes after the update, so once it has run the update is finished and
    // its reference is gone, which the next check needs.
    ASSERT_TRUE(qortest::drainTaskQueue());
    EXPECT_TRUE(watch.expired());
    const std::vector<Seen> seen = callbacks.all();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].txnId, id);
    EXPECT_EQ(seen[0].values.at("big").size(), 1000u);
}

// Of display 0, messages 10 and 14 qualify: the entry with -1 was not sent and 12 is done. Display
// 1 gives 11 and 13, the argument -1 stands for all displays, and a display without transactions
// gives an empty list.
TEST(TransactionList, PendingMessageIdsAreThoseSentAndNotDoneOfTheDisplay)
{
    struct Case {
        int display;
        int messageId;
        bool done;
    };
    const Case made[] = {{0, 10, false}, {1, 11, false}, {0, -1, false},
                         {0, 12, true},  {1, 13, false}, {0, 14, false}};
    for (const Case& c : made) {
        // The local pointer goes at the end of each round; the list alone keeps the transactions
        // for the queries below.
        auto t = make(5, nullptr, nullptr, c.display);
        t->messageId = c.messageId;
        t->done = c.done;
    }
    EXPECT_EQ(qorgui::pendingMessageIds(0), (std::vector<int32_t>{10, 14}));
    EXPECT_EQ(qorgui::pendingMessageIds(1), (std::vector<int32_t>{11, 13}));
    EXPECT_EQ(qorgui::pendingMessageIds(-1), (std::vector<int32_t>{10, 11, 13, 14}));
    EXPECT_TRUE(qorgui::pendingMessageIds(2).empty());
}

} // namespace
