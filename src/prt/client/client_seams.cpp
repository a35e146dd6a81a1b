/*
 * Keeps a process-wide replacement for the client's pauses, connection bound and thread start,
 * each in its own atomic that a setter swaps and the matching call reads. A null function pointer
 * selects the system's behaviour.
 */
#include "prt/client/client_seams.h"

#include "common/base/timespec.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace qorprt::seams {

namespace {

constexpr int kDefaultConnectTimeoutMs = 5000;

std::atomic<SleepFunction> gSleep{nullptr};
std::atomic<int> gConnectTimeoutMs{kDefaultConnectTimeoutMs};
std::atomic<ThreadStarter> gStarter{nullptr};

} // namespace

SleepFunction setSleep(SleepFunction sleep)
{
    return gSleep.exchange(sleep);
}

void sleepMs(int ms)
{
    // The pointer is loaded once into a local, so a setter storing null meanwhile cannot come
    // between the test and the call.
    if (SleepFunction sleep = gSleep.load())
        sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int setConnectTimeoutMs(int ms)
{
    return gConnectTimeoutMs.exchange(ms);
}

int connectTimeoutMs()
{
    return gConnectTimeoutMs.load();
}

ThreadStarter setThreadStarter(ThreadStarter starter)
{
    return gStarter.exchange(starter);
}

int startDetachedThread(void* (*body)(void*), void* arg)
{
    if (ThreadStarter starter = gStarter.load())
        return starter(body, arg);
    return create_detached_thread(nullptr, body, arg);
}

} // namespace qorprt::seams
