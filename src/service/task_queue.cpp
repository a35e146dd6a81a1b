/*
 * Runs posted jobs one after another on a single thread. post appends to the deque and signals the
 * condition, and run takes jobs from the front. Both work under one mutex.
 */
#include "service/task_queue.h"

#include "common/base/log.h"
#include "service/test_seams.h"

namespace qorgui {

namespace {

void* workerBody(void* queue)
{
    static_cast<TaskQueue*>(queue)->run();
    return nullptr;
}

} // namespace

TaskQueue& TaskQueue::instance()
{
    // never destroyed: the worker and detached threads may still post while the process exits
    static TaskQueue* const queue = new TaskQueue;
    return *queue;
}

bool TaskQueue::post(Function function, void* argument)
{
    if (!function)
        return true;
    std::lock_guard<std::mutex> lock(mutex);
    if (state == 0) {
        // The new worker blocks on the mutex held here until the first job is queued.
        if (seams::startThread(&thread, workerBody, this, false) != 0)
            return false;
        state = 1;
    }
    jobs.push_back({function, argument});
    cond.notify_one();
    return true;
}

void TaskQueue::run()
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        while (!jobs.empty()) {
            const Job job = jobs.front();
            jobs.pop_front();
            // Released while the job runs, since a job that posts would otherwise deadlock on this
            // mutex.
            lock.unlock();
            job.function(job.argument);
            lock.lock();
        }
        cond.wait(lock);
    }
}

} // namespace qorgui
