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

} // namespace qortest
