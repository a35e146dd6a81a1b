/*
 * Checks time arithmetic, the clocks, the default display size and the starting of detached
 * threads. Time values are compared field by field in their normal form, where nsec lies in 0 to
 * 999999999 and the sign is carried by sec alone. The thread tests share a small counter object on
 * the test's stack, so each waits for its thread to report before that object goes out of scope.
 */
#include "common/base/timespec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

using namespace qorhtml;

namespace {

// The result is computed while the table is being built, so one row type serves construction,
// addition and subtraction alike.
struct Case {
    TimeSpec got;
    int64_t sec;
    int32_t nsec;
};

// Negative nanoseconds borrow from the seconds, rounding down: -2500000000 ns becomes -3 s plus
// 500000000 ns, not -2 s with a negative rest. An exact -1000000000 ns gives -1 s and 0 ns,
// without borrowing one second too many.
TEST(TimeSpec, Normalises)
{
    const Case cases[] = {
        {TimeSpec(1, 1500000000), 2, 500000000},
        {TimeSpec(1, -1), 0, 999999999},
        {TimeSpec(0, -1000000000), -1, 0},
        {TimeSpec(5, 0), 5, 0},
        {TimeSpec(0, -250000000), -1, 750000000},
        {TimeSpec(0, -2500000000LL), -3, 500000000},
        {TimeSpec(0, 999999999), 0, 999999999},
        {TimeSpec(3, 0) - TimeSpec(2, 100000000), 0, 900000000},
        {TimeSpec(0, 600000000) + TimeSpec(0, 600000000), 1, 200000000},
        {TimeSpec(1, 0) - TimeSpec(2, 500000000), -2, 500000000},
        // 64-bit seconds: past 2038 without wrapping
        {TimeSpec(2147483647, 0) + TimeSpec(1, 0), 2147483648LL, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].got.sec, cases[i].sec) << "case " << i;
        EXPECT_EQ(cases[i].got.nsec, cases[i].nsec) << "case " << i;
    }
}

// Sets the fields directly, bypassing the constructor, so normalize() meets raw values. With a
// 32-bit nsec the carry is at most 2 s up or 3 s down: INT32_MIN is -3 s plus 852516352 ns, which
// takes -1 s to -4 s.
TEST(TimeSpec, NormaliseInPlace)
{
    struct InPlace {
        int64_t sec;
        int32_t nsec;
        int64_t wantSec;
        int32_t wantNsec;
    };
    const InPlace cases[] = {
        {4, -1, 3, 999999999},
        {0, INT32_MAX, 2, 147483647},
        {-1, INT32_MIN, -4, 852516352},
        {7, 1000000000, 8, 0},
        {7, 0, 7, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        TimeSpec t;
        t.sec = cases[i].sec;
        t.nsec = cases[i].nsec;
        t.normalize();
        EXPECT_EQ(t.sec, cases[i].wantSec) << "case " << i;
        EXPECT_EQ(t.nsec, cases[i].wantNsec) << "case " << i;
    }
}

// Seconds at the ends of their type saturate instead of overflowing (UBSan in the
// sanitizer build turns an overflow into a failure).
TEST(TimeSpec, SaturatesAtTheEndsOfTheRange)
{
    const Case cases[] = {
        {TimeSpec(INT64_MAX, 999999999), INT64_MAX, 999999999},
        {TimeSpec(INT64_MAX, 1000000000), INT64_MAX, 999999999},
        {TimeSpec(INT64_MAX, INT64_MAX), INT64_MAX, 999999999},
        {TimeSpec(INT64_MAX - 1, 1500000000), INT64_MAX, 500000000}, // fits: no saturation
        {TimeSpec(INT64_MIN, 0), INT64_MIN, 0},
        {TimeSpec(INT64_MIN, -1), INT64_MIN, 0},
        {TimeSpec(INT64_MIN, INT64_MIN), INT64_MIN, 0},
        {TimeSpec(INT64_MIN + 1, -1), INT64_MIN, 999999999},
        {TimeSpec(INT64_MAX, 0) + TimeSpec(1, 0), INT64_MAX, 999999999},
        {TimeSpec(INT64_MAX, 600000000) + TimeSpec(0, 600000000), INT64_MAX, 999999999},
        {TimeSpec(INT64_MIN, 0) + TimeSpec(-1, 999999999), INT64_MIN, 0},
        {TimeSpec(INT64_MIN, 0) - TimeSpec(1, 0), INT64_MIN, 0},
        {TimeSpec(INT64_MAX, 0) - TimeSpec(INT64_MIN, 0), INT64_MAX, 999999999},
        {TimeSpec(INT64_MIN, 0) - TimeSpec(INT64_MAX, 0), INT64_MIN, 0},
        {TimeSpec(INT64_MAX, 0) - TimeSpec(INT64_MAX, 1), -1, 999999999},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].got.sec, cases[i].sec) << "case " << i;
        EXPECT_EQ(cases[i].got.nsec, cases[i].nsec) << "case " << i;
    }

    // The same limits hold when normalize() works on fields set by hand, where the carry out of
    // nsec would push sec past its end.
    TimeSpec up;
    up.sec = INT64_MAX;
    up.nsec = INT32_MAX;
    up.normalize();
    EXPECT_EQ(up.sec, INT64_MAX);
    EXPECT_EQ(up.nsec, 999999999);
    TimeSpec down;
    down.sec = INT64_MIN;
    down.nsec = INT32_MIN;
    down.normalize();
    EXPECT_EQ(down.sec, INT64_MIN);
    EXPECT_EQ(down.nsec, 0);
}

TEST(TimeSpec, ClocksGiveNormalisedValues)
{
    const TimeSpec a = monotonicNow();
    const TimeSpec b = monotonicNow();
    const TimeSpec wall = realtimeNow();
    // Checking sec is enough to catch a step backwards: a difference of -1 ns normalises to (-1,
    // 999999999), so its seconds are already negative.
    EXPECT_GE((b - a).sec, 0);
    EXPECT_GE(a.nsec, 0);
    EXPECT_LE(a.nsec, 999999999);
    EXPECT_GT(wall.sec, 1600000000); // some time after 2020
}

TEST(DefaultDisplayInfo, Fills240x320x24)
{
    int w = 0, h = 0, d = 0;
    defaultDisplayInfo(&w, &h, &d);
    EXPECT_EQ(w, 240);
    EXPECT_EQ(h, 320);
    EXPECT_EQ(d, 24);
    // Null pointers are accepted for values the caller does not want.
    defaultDisplayInfo(nullptr, &h, nullptr);
}

// Lets a test wait for a thread it cannot join. The mutex guards runs; detached is written before
// mark() takes the mutex, so a test that has returned from waitForRuns() sees it.
struct Done {
    std::mutex mutex;
    std::condition_variable cv;
    int runs = 0;
    bool detached = false;

    void mark()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++runs;
        // Notified with the mutex held: the waiter cannot return, and so destroy this object,
        // until the lock is released and cv is no longer in use here.
        cv.notify_all();
    }
    int waitForRuns(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition covers spurious wake-ups and a thread that finished before the wait began.
        cv.wait(lock, [&] { return runs >= count; });
        return runs;
    }
};

TEST(CreateDetachedThread, RunsTheFunctionOnce)
{
    Done done;
    pthread_t handle;
    ASSERT_EQ(create_detached_thread(
                  &handle,
                  [](void* p) -> void* {
                      auto* d = static_cast<Done*>(p);
                      pthread_attr_t attr;
                      // Starts as joinable, so a failed attribute query makes the test fail
                      // instead of passing by default.
                      int state = PTHREAD_CREATE_JOINABLE;
                      if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                          pthread_attr_getdetachstate(&attr, &state);
                          pthread_attr_destroy(&attr);
                      }
                      d->detached = state == PTHREAD_CREATE_DETACHED;
                      d->mark();
                      return nullptr;
                  },
                  &done),
              0);
    EXPECT_EQ(done.waitForRuns(1), 1);
    std::lock_guard<std::mutex> lock(done.mutex);
    EXPECT_TRUE(done.detached);
}

TEST(CreateDetachedThread, PlainFunctionOwnsItsArgument)
{
    Done done;
    struct Job {
        Done* done;
    };
    ASSERT_EQ(create_detached_thread(
                  [](void* p) {
                      auto* job = static_cast<Job*>(p);
                      // The pointer is copied out before the job is freed. Marking comes last
                      // because the test may return, ending the life of Done, as soon as it sees
                      // the run.
                      Done* d = job->done;
                      delete job;
                      d->mark();
                  },
                  new Job{&done}),
              0);
    EXPECT_EQ(done.waitForRuns(1), 1);
}

} // namespace
