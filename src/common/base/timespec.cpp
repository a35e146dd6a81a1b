/*
 * Does saturating arithmetic on second-and-nanosecond times, reads the system clocks and starts
 * detached threads. The two-argument constructor is the common path: clock readings and the
 * results of both operators pass through it to be normalised, and carries go through carrySeconds
 * so that overflow stops at an end of the range. The thread functions report failure by returning
 * an error number.
 */
#include "common/base/timespec.h"

#include <cerrno>
#include <ctime>
#include <new>

namespace qorhtml {

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

TimeSpec readClock(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return TimeSpec();
    return TimeSpec(ts.tv_sec, ts.tv_nsec);
}

// The ends of the range: a time beyond them saturates rather than wrapping.
TimeSpec latest()
{
    TimeSpec t;
    t.sec = INT64_MAX;
    t.nsec = 999999999;
    return t;
}

TimeSpec earliest()
{
    TimeSpec t;
    t.sec = INT64_MIN;
    return t;
}

// Adds whole seconds to t.sec, saturating at the ends of the range.
void carrySeconds(TimeSpec& t, int64_t seconds)
{
    // On overflow the builtin leaves a wrapped sum in t.sec, so the whole value is replaced; the
    // sign of the addend tells which end was passed.
    if (__builtin_add_overflow(t.sec, seconds, &t.sec))
        t = seconds > 0 ? latest() : earliest();
}

} // namespace

TimeSpec::TimeSpec(int64_t s, int64_t ns)
{
    // carry whole seconds first so that nsec fits its field
    sec = s;
    // The remainder takes the sign of ns, so it may be negative here: (0, -250000000) carries no
    // seconds and normalize turns it into {-1, 750000000}.
    nsec = static_cast<int32_t>(ns % kNanosPerSecond);
    carrySeconds(*this, ns / kNanosPerSecond);
    normalize();
}

void TimeSpec::normalize()
{
    if (nsec > 999999999) {
        const int32_t carry = nsec / kNanosPerSecond;
        nsec %= kNanosPerSecond;
        carrySeconds(*this, carry);
    } else if (nsec < 0) {
        int32_t carry = nsec / kNanosPerSecond;
        nsec %= kNanosPerSecond;
        // Division truncates toward zero, so a negative remainder borrows one more second:
        // -1500000000 gives carry -2 and nsec 500000000, while -1000000000 gives carry -1 and nsec
        // 0.
        if (nsec != 0) {
            carry -= 1;
            nsec += kNanosPerSecond;
        }
        carrySeconds(*this, carry);
    }
}

TimeSpec TimeSpec::operator-(const TimeSpec& other) const
{
    int64_t s = 0;
    // Subtracting a negative number can only overflow upwards, hence the test on other.sec.
    if (__builtin_sub_overflow(sec, other.sec, &s))
        return other.sec < 0 ? latest() : earliest();
    // The constructor does the borrowing: {1, 0} - {0, 750000000} passes (1, -750000000) and
    // becomes {0, 250000000}.
    return TimeSpec(s, int64_t(nsec) - other.nsec);
}

TimeSpec TimeSpec::operator+(const TimeSpec& other) const
{
    int64_t s = 0;
    if (__builtin_add_overflow(sec, other.sec, &s))
        return other.sec > 0 ? latest() : earliest();
    return TimeSpec(s, int64_t(nsec) + other.nsec);
}

TimeSpec realtimeNow()
{
    return readClock(CLOCK_REALTIME);
}

TimeSpec monotonicNow()
{
    return readClock(CLOCK_MONOTONIC);
}

void defaultDisplayInfo(int* width, int* height, int* depth)
{
    if (width)
        *width = 240;
    if (height)
        *height = 320;
    if (depth)
        *depth = 24;
}

} // namespace qorhtml

namespace {

struct PlainJob {
    void (*func)(void*);
    void* arg;
};

void* runPlainJob(void* p)
{
    // Copied and freed before the call, so the job is released even if func ends the thread
    // without returning.
    PlainJob job = *static_cast<PlainJob*>(p);
    delete static_cast<PlainJob*>(p);
    job.func(job.arg);
    return nullptr;
}

} // namespace

int create_detached_thread(pthread_t* thread, void* (*func)(void*), void* arg)
{
    pthread_attr_t attr;
    int rc = pthread_attr_init(&attr);
    if (rc != 0)
        return rc;
    rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (rc != 0) {
        pthread_attr_destroy(&attr);
        return rc;
    }
    // pthread_create needs somewhere to store the handle even when the caller does not want it.
    pthread_t local;
    rc = pthread_create(thread ? thread : &local, &attr, func, arg);
    pthread_attr_destroy(&attr);
    return rc;
}

int create_detached_thread(void (*func)(void*), void* arg)
{
    auto* job = new (std::nothrow) PlainJob{func, arg};
    if (!job)
        return ENOMEM;
    const int rc = create_detached_thread(nullptr, runPlainJob, job);
    // Only a failed start leaves the job here; after success the new thread deletes it. arg itself
    // is not released in either case.
    if (rc != 0)
        delete job;
    return rc;
}
