#include "ipc/rwlock.h"

#include <gtest/gtest.h>

#include <atomic>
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
    second.lock(0);  // two readers at once
    EXPECT_EQ(countOf(lock), 2);

    std::atomic<bool> written{false};
    std::thread writer([&] {
        qoripc::RWLock::Guard guard(lock);
        guard.lock(1);
        written = true;
    });  // unlocked when the guard goes
    first.unlock();
    EXPECT_FALSE(written);  // one reader is still in
    second.unlock();
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(countOf(lock), 0);

    qoripc::RWLock::Guard odd(lock);
    odd.lock(2);  // no such mode: nothing happens
    EXPECT_EQ(countOf(lock), 0);
}

}  // namespace
