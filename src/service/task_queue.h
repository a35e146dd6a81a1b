#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include <pthread.h>

namespace qorgui {

// First-in, first-out jobs served by one worker thread, started by the first post. Jobs never overlap
// and run in posting order; a job may post further jobs, which run after it.
class TaskQueue {
public:
    using Function = void (*)(void* argument);

    TaskQueue() = default;
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // The process-wide queue, made on first use and never destroyed.
    static TaskQueue& instance();

    // Queues function(argument), starting the worker first when there is none. A null function is
    // ignored (true). False, with nothing queued, when the worker cannot be started; the next post
    // tries again. The argument belongs to the job once queued.
    bool post(Function function, void* argument);

    // The worker's body: runs jobs for ever.
    void run();

private:
    struct Job {
        Function function;
        void* argument;
    };

    int state = 0; // 0 no worker yet, 1 worker running
    std::mutex mutex;
    std::condition_variable cond;
    pthread_t thread{};
    std::deque<Job> jobs;
};

} // namespace qorgui
