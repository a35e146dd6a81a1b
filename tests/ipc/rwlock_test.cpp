#include "ipc/rwlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

int countOf(qoripc::RWLock& lock)
{
    std::lock_guard<std::mutex> guard(lock.mutex);
    return lock.count;
}

TEST(RWLockTest, SharedHoldersOrOneWriter)
{
    qoripc::RWLock lock;
    qoripc::RWLock::Guard first(lock);
    qoripc::RWLock::Guard second(lock);
    first.lock(0);
    second.lock(0); // two readers at once
    EXPECT_EQ(countOf(lock), 2);

    std::atomic<bool> written{false};
    std::thread writer([&] {
        qoripc::RWLock::Guard guard(lock);
        guard.lock(1);
        written = true;
    }); // unlocked when the guard goes
    first.unlock();
    EXPECT_FALSE(written); // one reader is still in
    second.unlock();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(countOf(lock), 0);

    qoripc::RWLock::Guard odd(lock);
    odd.lock(2); // no such mode: nothing happens
    EXPECT_EQ(countOf(lock), 0);
}

TEST(RWLockTest, WaitingWriterDoesNotBlockNewReaders)
{
    qoripc::RWLock lock;
    qoripc::RWLock::Guard first(lock);
    first.lock(0);
    std::thread writer([&] {
        qoripc::RWLock::Guard guard(lock);
        guard.lock(1);
    });
    std::mutex mutex;
    std::condition_variable cond;
    bool in = false;
    std::thread reader([&] {
        qoripc::RWLock::Guard guard(lock);
        guard.lock(0); // shares with the first reader although a writer may wait
        std::lock_guard<std::mutex> done(mutex);
        in = true;
        cond.notify_all();
    });
    {
        std::unique_lock<std::mutex> wait(mutex);
        EXPECT_TRUE(cond.wait_for(wait, std::chrono::seconds(10), [&] { return in; }));
    }
    first.unlock(); // lets the writer in whatever happened
    reader.join();
    writer.join();
    EXPECT_EQ(countOf(lock), 0);
}

} // namespace
