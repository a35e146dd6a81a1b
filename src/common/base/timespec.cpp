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

}  // namespace

TimeSpec::TimeSpec(int64_t s, int64_t ns)
{
    // carry whole seconds first so that nsec fits its field
    s += ns / kNanosPerSecond;
    ns %= kNanosPerSecond;
    sec = s;
    nsec = static_cast<int32_t>(ns);
    normalize();
}

void TimeSpec::normalize()
{
    if (nsec > 999999999) {
        sec += nsec / kNanosPerSecond;
        nsec %= kNanosPerSecond;
    } else if (nsec < 0) {
        sec += nsec / kNanosPerSecond;
        nsec %= kNanosPerSecond;
        if (nsec != 0) {
            sec -= 1;
            nsec += kNanosPerSecond;
        }
    }
}

TimeSpec TimeSpec::operator-(const TimeSpec& other) const
{
    return TimeSpec(sec - other.sec, int64_t(nsec) - other.nsec);
}

TimeSpec TimeSpec::operator+(const TimeSpec& other) const
{
    return TimeSpec(sec + other.sec, int64_t(nsec) + other.nsec);
}

TimeSpec realtimeNow() { return readClock(CLOCK_REALTIME); }

TimeSpec monotonicNow() { return readClock(CLOCK_MONOTONIC); }

void defaultDisplayInfo(int* width, int* height, int* depth)
{
    if (width)
        *width = 240;
    if (height)
        *height = 320;
    if (depth)
        *depth = 24;
}

}  // namespace qorhtml

namespace {

struct PlainJob {
    void (*func)(void*);
    void* arg;
};

void* runPlainJob(void* p)
{
    PlainJob job = *static_cast<PlainJob*>(p);
    delete static_cast<PlainJob*>(p);
    job.func(job.arg);
    return nullptr;
}

}  // namespace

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
    if (rc != 0)
        delete job;
    return rc;
}
