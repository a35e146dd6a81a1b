#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qortest {

// How long a test waits for another thread before it fails.
constexpr std::chrono::seconds kThreadDeadline{20};
// The same in milliseconds, for the service's bounded waits (a reply that never comes fails with -13).
constexpr int kThreadDeadlineMs = int(std::chrono::milliseconds(kThreadDeadline).count());

// A one-way gate: threads wait until it opens (or the deadline passes).
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cond_.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cond_.wait_for(lock, kThreadDeadline, [this] { return open_; });
    }
    bool isOpen()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool open_ = false;
};

// Waits until every job posted to the service's task queue before this call has run; false at the
// deadline or when the queue refused the job.
bool drainTaskQueue();

// The service as a process starts it, as far as one process can have it again: no transactions,
// no display properties (the next use builds them from the working directory), no print hooks,
// the system's threads, sleep and bounds. A fixture's set-up calls it first. Transaction ids go on
// counting (an earlier case's job may still end one of its own), the task queue's worker, once
// started, stays, and what is read once per process stays read: a case about those runs in a fresh
// process (support/fresh_process.h).
void freshService();

} // namespace qortest
