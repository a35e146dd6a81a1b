#pragma once

#include <pthread.h>

namespace qoripc {

// Sends a wake-up to the select thread when it runs; with wait, returns only
// after the thread has completed one more pass over its channels.
void wakeSelectThread(bool wait);

// Starts a joinable thread with the library's stack-size setting;
// 0 or the error number of the failing thread call.
int startThread(pthread_t* thread, void* (*function)(void*), void* argument);

// Stack size for threads the library starts; 0 or less keeps the platform default.
void setThreadStackSize(long bytes);
long threadStackSize();

} // namespace qoripc
