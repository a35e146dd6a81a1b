#pragma once

#include <condition_variable>
#include <mutex>

namespace qoripc {

// Many shared holders or one exclusive holder; waiting writers do not block new readers.
struct RWLock {
    std::mutex mutex;
    std::condition_variable cond;
    int count = 0; // readers when above 0, -1 while a writer holds it

    // Holds the lock in one mode until unlock or destruction.
    class Guard {
    public:
        explicit Guard(RWLock& lock) : lock_(lock) {}
        ~Guard() { unlock(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        // Mode 0 shared, 1 exclusive; any other mode does nothing.
        void lock(int mode);
        void unlock();

    private:
        RWLock& lock_;
        int held_ = -1;
    };
};

} // namespace qoripc
