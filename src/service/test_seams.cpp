/*
 * Holds the current thread starter, sleep function and two time bounds in atomics, so that one
 * thread can replace them while others read. Each setter returns the previous value, which a
 * caller can pass back to undo the change. The reading functions load the current value on every
 * call, so a replacement takes effect from the next call.
 */
#include "service/test_seams.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace qorgui::seams {

namespace {

constexpr int kCancelWaitMs = 10000;
constexpr int kConnectTimeoutMs = 5000;

int systemThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    pthread_t handle;
    const int rc = pthread_create(&handle, nullptr, body, arg);
    if (rc != 0)
        return rc;
    // Works on the local handle because the caller may pass a null thread pointer.
    if (detached)
        pthread_detach(handle);
    if (thread)
        *thread = handle;
    return 0;
}

void systemSleep(int ms)
{
    // Zero and negative times return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::atomic<ThreadStarter> gStarter{systemThread};
std::atomic<SleepFunction> gSleep{systemSleep};
std::atomic<int> gCancelWaitMs{kCancelWaitMs};
std::atomic<int> gConnectTimeoutMs{kConnectTimeoutMs};

} // namespace

ThreadStarter setThreadStarter(ThreadStarter starter)
{
    // Null becomes the system starter, so startThread never calls through a null pointer.
    return gStarter.exchange(starter ? starter : systemThread);
}

int startThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    return gStarter.load()(thread, body, arg, detached);
}

SleepFunction setSleep(SleepFunction sleep)
{
    return gSleep.exchange(sleep ? sleep : systemSleep);
}

void sleepMs(int ms)
{
    gSleep.load()(ms);
}

int setCancelWaitMs(int ms)
{
    return gCancelWaitMs.exchange(ms);
}

int cancelWaitMs()
{
    return gCancelWaitMs.load();
}

int setConnectTimeoutMs(int ms)
{
    return gConnectTimeoutMs.exchange(ms);
}

int connectTimeoutMs()
{
    return gConnectTimeoutMs.load();
}

void restoreDefaults()
{
    gStarter = systemThread;
    gSleep = systemSleep;
    gCancelWaitMs = kCancelWaitMs;
    gConnectTimeoutMs = kConnectTimeoutMs;
}

} // namespace qorgui::seams
