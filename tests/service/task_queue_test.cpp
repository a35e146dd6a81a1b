#include "service/task_queue.h"

#include "common/base/log.h"
#include "service/service_test_support.h"
#include "service/test_seams.h"
#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

using qorgui::TaskQueue;
using qortest::Gate;

namespace {

// A thread starter that counts starts, can fail a number of them, and holds new threads at a gate
// before they run their body.
struct Starter {
    std::atomic<int> starts{0};
    std::atomic<int> failuresLeft{0};
    Gate* gate = nullptr;
};
Starter gStarter;

struct Held {
    void* (*body)(void*);
    void* argument;
    Gate* gate;
};

void* heldBody(void* p)
{
    const Held held = *static_cast<Held*>(p);
    delete static_cast<Held*>(p);
    if (held.gate)
        held.gate->wait();
    return held.body(held.argument);
}

int countingStarter(pthread_t* thread, void* (*body)(void*), void* argument, bool detached)
{
    ++gStarter.starts;
    if (gStarter.failuresLeft > 0) {
        --gStarter.failuresLeft;
        return EAGAIN;
    }
    auto* held = new Held{body, argument, gStarter.gate};
    pthread_t handle;
    const int rc = pthread_create(&handle, nullptr, heldBody, held);
    if (rc != 0) {
        delete held;
        return rc;
    }
    if (detached)
        pthread_detach(handle);
    *thread = handle;
    return 0;
}

// What the jobs did, in order, with the thread and log channel each ran on.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<int> channels;
    Gate finished;

    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
        channels.push_back(qorhtml::dbgLogChannel());
    }
};

struct Job {
    Journal* journal;
    std::string name;
    TaskQueue* queue = nullptr; // set: the job posts "<name>+" on it
    bool last = false;          // the job opens the journal's finished gate
};

void runJob(void* argument)
{
    std::unique_ptr<Job> job(static_cast<Job*>(argument));
    job->journal->add(job->name);
    if (job->queue)
        job->queue->post(runJob, new Job{job->journal, job->name + "+", nullptr, true});
    job->journal->add(job->name + " end");
    if (job->last)
        job->journal->finished.open();
}

class TaskQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gStarter.starts = 0;
        gStarter.failuresLeft = 0;
        gStarter.gate = nullptr;
        previous_ = qorgui::seams::setThreadStarter(countingStarter);
    }
    void TearDown() override { qorgui::seams::setThreadStarter(previous_); }

    // Queues are never destroyed: their worker runs for the rest of the process.
    TaskQueue& newQueue() { return *new TaskQueue; }

private:
    qorgui::seams::ThreadStarter previous_ = nullptr;
};

TEST_F(TaskQueueTest, PostsFromTwoThreadsBeforeTheWorkerRunsKeepTheirOrderOnOneWorker)
{
    Gate hold;
    gStarter.gate = &hold;
    TaskQueue& queue = newQueue();
    Journal journal;
    std::thread first([&] { EXPECT_TRUE(queue.post(runJob, new Job{&journal, "a"})); });
    first.join();
    std::thread second([&] { EXPECT_TRUE(queue.post(runJob, new Job{&journal, "b", nullptr, true})); });
    second.join();
    EXPECT_EQ(gStarter.starts, 1);
    hold.open();
    ASSERT_TRUE(journal.finished.wait());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"a", "a end", "b", "b end"}));
    for (size_t i = 0; i < journal.threads.size(); ++i) {
        EXPECT_EQ(journal.threads[i], journal.threads[0]) << i;
        EXPECT_NE(journal.threads[i], std::this_thread::get_id()) << i;
        EXPECT_EQ(journal.channels[i], qorhtml::kLogChannelGuiClient) << i;
    }
    gStarter.gate = nullptr;
}

TEST_F(TaskQueueTest, AJobThatPostsAJobRunsItAfterItself)
{
    TaskQueue& queue = newQueue();
    Journal journal;
    ASSERT_TRUE(queue.post(runJob, new Job{&journal, "j", &queue}));
    ASSERT_TRUE(journal.finished.wait());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"j", "j end", "j+", "j+ end"}));
    EXPECT_EQ(journal.threads.front(), journal.threads.back());
}

TEST_F(TaskQueueTest, ANullFunctionIsIgnoredAndStartsNoWorker)
{
    TaskQueue queue; // without a worker it may go
    int untouched = 0;
    EXPECT_TRUE(queue.post(nullptr, &untouched));
    EXPECT_EQ(gStarter.starts, 0);
}

TEST_F(TaskQueueTest, AFailedStartQueuesNothingAndTheNextPostStartsTheWorker)
{
    TaskQueue& queue = newQueue();
    Journal journal;
    gStarter.failuresLeft = 1;
    auto* lost = new Job{&journal, "lost"};
    EXPECT_FALSE(queue.post(runJob, lost));
    delete lost; // not queued: still the caller's
    EXPECT_EQ(gStarter.starts, 1);
    EXPECT_TRUE(queue.post(runJob, new Job{&journal, "kept", nullptr, true}));
    EXPECT_EQ(gStarter.starts, 2);
    ASSERT_TRUE(journal.finished.wait());
    // a queued "lost" would have run first
    EXPECT_EQ(journal.events, (std::vector<std::string>{"kept", "kept end"}));
}

// The process-wide queue is one object, made by whoever asks first.
TEST_F(TaskQueueTest, TheProcessWideQueueIsOneObjectAcrossThreads)
{
    // its worker starts with the first job of the process
    if (!qortest::freshProcess())
        return;
    TaskQueue* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &TaskQueue::instance(); });
    for (auto& t : threads)
        t.join();
    for (TaskQueue* q : seen)
        EXPECT_EQ(q, &TaskQueue::instance());
    EXPECT_TRUE(qortest::drainTaskQueue());
    EXPECT_EQ(gStarter.starts, 1);
}

} // namespace
