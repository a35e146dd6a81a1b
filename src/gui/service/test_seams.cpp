/*
 * Routes thread creation through one atomic function pointer, which can be swapped while other
 * threads are starting theirs.
 */
#include "gui/service/test_seams.h"

#include <atomic>

namespace qorgui::seams {

namespace {

int systemThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    // A local handle lets callers pass a null thread and leaves *thread untouched on failure.
    pthread_t handle;
    const int rc = pthread_create(&handle, nullptr, body, arg);
    if (rc != 0)
        return rc;
    if (detached)
        pthread_detach(handle);
    if (thread)
        *thread = handle;
    return 0;
}

std::atomic<ThreadStarter> gStarter{systemThread};

} // namespace

ThreadStarter setThreadStarter(ThreadStarter starter)
{
    // Null becomes systemThread, so startThread always has a function to call.
    return gStarter.exchange(starter ? starter : systemThread);
}

int startThread(pthread_t* thread, void* (*body)(void*), void* arg, bool detached)
{
    return gStarter.load()(thread, body, arg, detached);
}

} // namespace qorgui::seams
